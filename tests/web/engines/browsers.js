// The three browser engines behind one small interface, for tests that ask each the same:
//   const b = await launch('chromium' | 'firefox' | 'webkit', {work, env});
//   await b.open(url); await b.run(fn, ...args); await b.keyDown('KeyZ'); await b.keyUp('KeyZ'); await b.close();
// Chromium and Firefox are driven by puppeteer-core (DevTools protocol, WebDriver BiDi), WebKit by
// WebKitWebDriver, which starts WebKitGTK's MiniBrowser, through plain W3C WebDriver over HTTP.
// Firefox and WebKit get a sound server of their own (a PulseAudio null sink): without one their
// audio context never starts. MiniBrowser needs an X display: an Xvfb of its own.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');

const {ChromiumFlags, sleep} = require('../lib');

const Programs = {
  chromium: '/usr/bin/chromium',
  firefox: '/usr/bin/firefox-esr',
  webDriver: '/usr/bin/WebKitWebDriver',
  miniBrowser: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
};

// Processes this module started, ended when the browser closes (and if the test dies first).
const started = [];
function spawnOwned(command, args, options) {
  const child = childProcess.spawn(command, args, options);
  started.push(child);
  return child;
}
function endOwned() {
  for (const child of started.splice(0)) if (child.exitCode === null && child.signalCode === null) child.kill();
}
process.on('exit', endOwned);

async function waitFor(what, test, ms) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(50)) if (await test()) return;
  throw new Error(what + ' did not happen within ' + ms / 1000 + ' s');
}

// A PulseAudio server with a null sink, on a socket in `dir`; its address for PULSE_SERVER.
async function startSoundServer(dir) {
  const runtime = path.join(dir, 'runtime');
  fs.mkdirSync(runtime, {recursive: true, mode: 0o700});
  const socket = path.join(dir, 'native');
  const log = fs.openSync(path.join(dir, 'pulse.log'), 'w');
  const server = spawnOwned('pulseaudio', ['--daemonize=no', '--exit-idle-time=-1', '-n', '--use-pid-file=no',
    '--load=module-null-sink sink_name=silence', '--load=module-native-protocol-unix auth-anonymous=1 socket=' + socket],
  {env: Object.assign({}, process.env, {XDG_RUNTIME_DIR: runtime, HOME: dir}), stdio: ['ignore', log, log]});
  await waitFor('the sound server', () => fs.existsSync(socket) || server.exitCode !== null, 15000);
  if (!fs.existsSync(socket)) throw new Error('pulseaudio did not start: ' + fs.readFileSync(path.join(dir, 'pulse.log')));
  return 'unix:' + socket;
}

// An Xvfb display of its own (the server picks a free display number and says which).
async function startDisplay() {
  const xvfb = spawnOwned('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'],
                          {stdio: ['ignore', 'ignore', 'pipe', 'pipe']});
  let said = '';
  xvfb.stdio[3].on('data', d => { said += d; });
  await waitFor('Xvfb', () => /\n/.test(said) || xvfb.exitCode !== null, 30000);
  if (!/\n/.test(said)) throw new Error('Xvfb did not start');
  return ':' + said.trim();
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const port = server.address().port;
      server.close(() => resolve(port));
    });
  });
}

// ---- puppeteer-core: Chromium and Firefox ----------------------------------------------------------
async function launchPuppeteer(engine, options) {
  const puppeteer = require('puppeteer-core');
  const launchOptions = engine === 'firefox'
    ? {browser: 'firefox', executablePath: Programs.firefox, headless: true, env: options.env,
       userDataDir: path.join(options.work, 'firefox-profile')}
    : {executablePath: Programs.chromium, headless: true, args: ChromiumFlags, env: options.env,
       userDataDir: path.join(options.work, 'chromium-profile')};
  const browser = await puppeteer.launch(launchOptions);
  let page = null;
  return {
    async open(url) {
      page = await browser.newPage();
      await page.setViewport({width: 1000, height: 700});
      await page.goto(url);
    },
    run: (fn, ...args) => page.evaluate(fn, ...args),
    keyDown: code => page.keyboard.down(code),
    keyUp: code => page.keyboard.up(code),
    async close() {
      await browser.close();
      endOwned();
    },
  };
}

// ---- W3C WebDriver over HTTP: WebKit ----------------------------------------------------------------
function request(port, method, route, body) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? null : Buffer.from(JSON.stringify(body));
    const r = http.request({host: '127.0.0.1', port: port, method: method, path: route,
      headers: data ? {'Content-Type': 'application/json', 'Content-Length': data.length} : {}}, response => {
      const chunks = [];
      response.on('data', c => chunks.push(c));
      response.on('end', () => {
        let answer = null;
        try {
          answer = JSON.parse(Buffer.concat(chunks).toString() || '{}');
        } catch (e) {
          return reject(new Error(method + ' ' + route + ': not JSON'));
        }
        if (response.statusCode >= 400) {
          const v = answer.value || {};
          return reject(new Error(method + ' ' + route + ': ' + (v.error || response.statusCode) + ' ' + (v.message || '')));
        }
        resolve(answer.value);
      });
    });
    r.on('error', reject);
    if (data) r.write(data);
    r.end();
  });
}

// WebDriver's names of the keys the tests press (KeyboardEvent.code in, key value out).
const WebDriverKeys = {ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Escape: '\uE00C', Enter: '\uE007'};
function webDriverKey(code) {
  if (WebDriverKeys[code]) return WebDriverKeys[code];
  const letter = /^Key([A-Z])$/.exec(code);
  if (!letter) throw new Error('no WebDriver key for ' + code);
  return letter[1].toLowerCase();
}

async function launchWebKit(options) {
  const display = await startDisplay();
  const port = await freePort();
  const log = fs.openSync(path.join(options.work, 'webdriver.log'), 'w');
  const driver = spawnOwned(Programs.webDriver, ['--port=' + port],
                            {env: Object.assign({}, options.env, {DISPLAY: display}), stdio: ['ignore', log, log]});
  await waitFor('WebKitWebDriver', () => request(port, 'GET', '/status').then(v => v && v.ready, () => driver.exitCode !== null),
                30000);
  const session = await request(port, 'POST', '/session', {capabilities: {alwaysMatch: {
    'webkitgtk:browserOptions': {binary: Programs.miniBrowser, args: ['--automation']}}}});
  const base = '/session/' + session.sessionId;
  const keys = (type, code) => request(port, 'POST', base + '/actions',
                                       {actions: [{type: 'key', id: 'keyboard', actions: [{type: type, value: webDriverKey(code)}]}]});
  return {
    open: url => request(port, 'POST', base + '/url', {url: url}),
    run: (fn, ...args) => request(port, 'POST', base + '/execute/sync', {
      script: 'return (' + fn.toString() + ').apply(null, arguments);', args: args}),
    keyDown: code => keys('keyDown', code),
    keyUp: code => keys('keyUp', code),
    async close() {
      await request(port, 'DELETE', base).catch(() => {});
      endOwned();
    },
  };
}

async function launch(engine, options) {
  const env = Object.assign({}, process.env);
  if (engine === 'firefox' || engine === 'webkit') env.PULSE_SERVER = await startSoundServer(path.join(options.work, 'sound'));
  const withEnv = Object.assign({}, options, {env: env});
  if (engine === 'chromium' || engine === 'firefox') return launchPuppeteer(engine, withEnv);
  if (engine === 'webkit') return launchWebKit(withEnv);
  throw new Error('unknown engine ' + engine);
}

module.exports = {launch, sleep, endOwned};
