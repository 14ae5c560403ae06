// The game's files for the page: files.json lists them, each is fetched gzipped and unpacked, and
// written into the program's file system before it starts, where the game looks for them.
var MimiFiles = (function () {
  'use strict';

  function gunzip(bytes) {
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Response(stream).arrayBuffer().then(function (b) {
      return new Uint8Array(b);
    });
  }

  // A file stored gzipped; null when the server does not have it (the game then reports it as on
  // the desktop). A server that unpacks .gz files itself is fine too.
  function fetchFile(url) {
    return fetch(url + '.gz').then(function (response) {
      if (!response.ok) return null;
      return response.arrayBuffer().then(function (b) {
        var bytes = new Uint8Array(b);
        return bytes[0] === 0x1f && bytes[1] === 0x8b ? gunzip(bytes) : bytes;
      });
    });
  }

  // Fetches files.json and every file it lists, from the folder `base` ('' or ending in '/').
  function load(base) {
    return fetch(base + 'files.json')
      .then(function (response) {
        if (!response.ok) throw new Error('files.json: ' + response.status);
        return response.json();
      })
      .then(function (manifest) {
        return Promise.all(manifest.resources.map(function (path) {
          return fetchFile(base + path);
        })).then(function (files) {
          return {manifest: manifest, files: files};
        });
      });
  }

  // Into the program's file system, under the same paths; the missing ones stay missing.
  function write(FS, manifest, files) {
    manifest.resources.forEach(function (path, i) {
      if (!files[i]) return;
      var folders = path.split('/').slice(0, -1);
      for (var k = 1; k <= folders.length; ++k) {
        var folder = '/' + folders.slice(0, k).join('/');
        if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
      }
      FS.writeFile('/' + path, files[i]);
    });
  }

  return {load: load, write: write};
})();
