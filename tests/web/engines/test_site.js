// The site as the engine tests and the engine benchmark serve it: the page with page_hooks.js in front
// of its own scripts, and files of the test's own under __test/ (name -> Buffer). With hideWebGL the
// page finds no WebGL and draws on a 2D canvas.
'use strict';
const fs = require('fs');
const path = require('path');
const {serveSite} = require('../../../tools/web/serve_site');

const Types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript'};

function serveWithHooks(siteDir, extras = {}, {hideWebGL = false} = {}) {
  const hooks = Buffer.concat([Buffer.from(hideWebGL ? 'window.mimiTestHideWebGL = true;\n' : ''),
                               fs.readFileSync(path.join(__dirname, 'page_hooks.js'))]);
  return serveSite(siteDir, {
    intercept(name, request, response) {
      let body = null;
      if (name === 'index.html') {
        const page = fs.readFileSync(path.join(siteDir, 'index.html'), 'utf8');
        body = Buffer.from(page.replace('<head>', '<head>\n<script src="__test/hooks.js"></script>'));
      } else if (name === '__test/hooks.js') {
        body = hooks;
      } else if (name.startsWith('__test/') && extras[name.slice(7)]) {
        body = extras[name.slice(7)];
      } else {
        return false;
      }
      response.writeHead(200, {'Content-Type': Types[path.extname(name)] || 'application/octet-stream',
                               'Content-Length': body.length, 'Cache-Control': 'no-store'});
      response.end(body);
      return true;
    },
  });
}

module.exports = {serveWithHooks};
