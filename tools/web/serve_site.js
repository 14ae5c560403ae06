// A plain static server for the site on 127.0.0.1, as any static host serves it (no compression of its
// own). It counts the bytes it sends and names what it answered 404 to; for the tests' failures,
// `missing` paths answer 404, `cut` paths break off halfway through their body and `damaged` paths come
// with their bytes spoilt (past the first ten, so a gzip header still looks right);
// `intercept(name, request, response)`, if given, may answer a request itself (returns true then). As a
// program it serves a folder:
//   node serve_site.js DIR [PORT]        (port 8000 by default; 0 picks a free one)
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const Types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
  '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.png': 'image/png', '.ogg': 'audio/ogg',
  '.opus': 'audio/ogg', '.txt': 'text/plain; charset=utf-8', '.m4a': 'audio/mp4',
  '.webmanifest': 'application/manifest+json', '.gz': 'application/gzip',
};

function serveSite(folder, options = {}) {
  const root = path.resolve(folder);
  const port = options.port || 0;
  const missing = new Set(options.missing || []);
  const cut = new Set(options.cut || []);
  const damaged = new Set(options.damaged || []);
  const site = {bytes: 0, requests: 0, notFound: []};
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
    if (name === '' || name.endsWith('/')) name += 'index.html';
    if (options.intercept && options.intercept(name, request, response)) return;
    const file = path.join(root, name);
    if (missing.has(name) || !file.startsWith(root + path.sep) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      site.notFound.push(name);
      response.writeHead(404, {'Content-Type': 'text/plain'});
      response.end('not found');
      return;
    }
    const body = fs.readFileSync(file);
    if (damaged.has(name))
      for (let i = 10; i < body.length; ++i) body[i] ^= 0x5a;
    site.bytes += body.length;
    site.requests++;
    response.writeHead(200, {'Content-Type': Types[path.extname(file)] || 'application/octet-stream',
                             'Content-Length': body.length, 'Cache-Control': 'no-store'});
    if (cut.has(name)) {
      response.write(body.subarray(0, body.length >> 1), () => response.destroy());
      return;
    }
    response.end(body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      site.url = 'http://127.0.0.1:' + server.address().port + '/';
      site.close = () => server.close();
      resolve(site);
    });
  });
}

module.exports = {serveSite};

if (require.main === module) {
  const [root, port = '8000'] = process.argv.slice(2);
  if (!root) {
    console.error('usage: node serve_site.js DIR [PORT]');
    process.exit(2);
  }
  serveSite(root, {port: Number(port)}).then(site => {
    console.log('The game is served on ' + site.url + ' (Ctrl+C stops)');
  }, error => {
    console.error('Cannot serve on 127.0.0.1:' + port + ': ' + error.message);
    process.exit(1);
  });
}
