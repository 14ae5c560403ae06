// Keeps one build of the game for offline play: every file of the build (the music in the encoding the
// page plays) in a cache named after the build's contents, filled whole, each file checked against the
// build's own digest, before this worker takes over. Pages and everything they fetch come from that one
// cache, so a page never mixes two builds. A new build installs beside the old one while a page plays
// and takes over at the next visit, once no page of the old build is left open; the old cache goes. Build and Files are written when the
// site is assembled: Files lists [path, SHA-256] pairs.
'use strict';
var Build = '@MIMI_BUILD@';
var Files = @MIMI_FILES@;
var CacheName = 'mimi-' + Build;

function scoped(path) {
  return new URL(path, self.registration.scope).href;
}

function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function (b) {
    return (b < 16 ? '0' : '') + b.toString(16);
  }).join('');
}

// One file, fetched past the browser's cache unless it is unchanged there, stored only as built.
function keep(cache, file) {
  var url = scoped(file[0]);
  return fetch(new Request(url, {cache: 'no-cache'})).then(function (response) {
    if (!response.ok) throw new Error(file[0] + ': ' + response.status);
    return response.arrayBuffer().then(function (bytes) {
      return crypto.subtle.digest('SHA-256', bytes).then(function (digest) {
        if (hex(digest) !== file[1]) throw new Error(file[0] + ' is not the one of build ' + Build);
        return cache.put(url, new Response(bytes, {headers: response.headers}));
      });
    });
  });
}

self.addEventListener('install', function (event) {
  var music = new URL(self.location.href).searchParams.get('music') === 'fallback' ? Files.fallback : Files.opus;
  var wanted = Files.core.concat(music);
  event.waitUntil(caches.open(CacheName).then(function (cache) {
    var next = 0;
    function worker() {
      if (next >= wanted.length) return Promise.resolve();
      return keep(cache, wanted[next++]).then(worker);
    }
    return Promise.all([worker(), worker(), worker()]);
  }).catch(function (e) {
    return caches.delete(CacheName).then(function () {
      throw e;
    });
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.lastIndexOf('mimi-', 0) === 0 && name !== CacheName;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }).then(function () {
    return self.clients.claim();
  }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || request.url.lastIndexOf(self.registration.scope, 0) !== 0) return;
  var navigation = request.mode === 'navigate';
  var key = navigation ? scoped('index.html') : request.url.split('#')[0];
  event.respondWith(caches.open(CacheName).then(function (cache) {
    return cache.match(key, {ignoreSearch: navigation});
  }).then(function (stored) {
    return stored || fetch(request);
  }));
});
