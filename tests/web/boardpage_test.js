// The page with a board (Debian's Chromium, headless, through puppeteer-core, against the native
// mimi-board serving the web build's site): a game played by keys on a board seed to its game over is
// submitted under a name that is markup if taken as such, refused first for an invisible name, shown on
// the board as that very text, and watched from the board to the same score. Served by a plain static
// server, the page shows nothing of the board.
//   node boardpage_test.js SITE_DIR NATIVE_BUILD [CHROMIUM]      (puppeteer-core found through NODE_PATH)
// Exits 77 (skipped) when the native build has no mimi-board.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const readline = require('readline');
const {check, launch, waitFor, watchProblems, tap, sleep, workFolder, runTest} = require('./lib');

const [siteDir, nativeBuild, chromium = '/usr/bin/chromium'] = process.argv.slice(2);
if (!siteDir || !nativeBuild) {
  console.error('usage: node boardpage_test.js SITE_DIR NATIVE_BUILD [CHROMIUM]');
  process.exit(2);
}
const boardProgram = path.resolve(nativeBuild, 'mimi-board');
if (!fs.existsSync(boardProgram)) {
  console.log('skipped: no mimi-board in ' + nativeBuild);
  process.exit(77);
}
const {serveSite} = require('../../tools/web/serve_site');

const work = workFolder('boardpage');

// The board on a free port, with a database of its own; generous replay limits for a busy machine.
function startBoard() {
  const board = childProcess.spawn(boardProgram, [
    '--port', '0', '--database', path.join(work, 'board.sqlite'), '--site', path.resolve(siteDir),
    '--resources', path.resolve(nativeBuild, 'Resource'), '--verify-timeout', '300', '--verify-cpu', '120',
    '--queue-seconds', '120',
  ], {stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve, reject) => {
    const lines = readline.createInterface({input: board.stdout});
    lines.once('line', line => {
      const m = /listening on (http:\/\/\S+?\/?)$/.exec(line.trim());
      if (m) resolve({process: board, url: m[1].endsWith('/') ? m[1] : m[1] + '/'});
      else reject(new Error('mimi-board said: ' + line));
    });
    board.once('exit', status => reject(new Error('mimi-board ended with ' + status)));
  });
}

// A page whose requests are counted by path; console errors and failed requests are problems, except
// the browser's note of an error status from an address in `expected` (the look for a board on a
// static host, a refusal the test asks for).
async function openPage(browser, url, problems, expected = []) {
  const page = await browser.newPage();
  await page.setViewport({width: 1200, height: 700});
  page.requested = {};
  watchProblems(page, problems, {expected});
  page.on('response', r => {
    const where = new URL(r.url()).pathname;
    page.requested[where] = (page.requested[where] || []).concat([r.status()]);
  });
  await page.goto(url, {waitUntil: 'domcontentloaded', timeout: 120000});
  return page;
}

const running = () => !!window.Module && !!Module.mimiWeb && Module.mimiWeb.stats().frames > 40;

// Toki from the title: running and acting a little, then left to the drops until the game over; C
// (on its release) goes back to the title, where the page has the game.
async function playGame(page) {
  await tap(page, 'KeyZ');
  if (!await waitFor(page, () => MimiRuns.events().trim().endsWith('-> GamePlay'), 'the game starts')) return null;
  await page.keyboard.down('ArrowRight');
  for (let i = 0; i < 6; ++i) await tap(page, i % 2 ? 'KeyX' : 'KeyZ');
  await page.keyboard.up('ArrowRight');
  for (const end = Date.now() + 180000; Date.now() < end;) {
    await tap(page, 'KeyC');
    const game = await page.evaluate(() => MimiRuns.lastGame());
    if (game) {
      check(/ lives 0 /.test(game.summary), 'played to its game over', game.summary);
      return game;
    }
    await sleep(900);
  }
  check(false, 'the game ended within three minutes');
  return null;
}

const text = (page, selector) => page.$eval(selector, e => e.textContent);

let browser = null, board = null, site = null;
runTest(work, async () => {
  board = await startBoard();
  browser = await launch(chromium, work, 'profile');
  const problems = [];
  let page = await openPage(browser, board.url, problems, ['/api/runs']);
  await waitFor(page, running, 'the page runs');
  await waitFor(page, () => document.body.dataset.board === 'yes' && !document.getElementById('board').hidden,
                'the board\'s part of the panel shows');
  // The game asks for its seed when it begins: one must be ready by then.
  for (const end = Date.now() + 60000; Date.now() < end && !(page.requested['/api/seed'] || []).includes(201);)
    await sleep(150);
  check((page.requested['/api/seed'] || []).includes(201), 'the board issued a seed before the game',
        JSON.stringify(page.requested['/api/seed']));
  await tap(page, 'KeyZ'); // the logo skipped
  await waitFor(page, () => MimiRuns.events().trim().endsWith('-> Title'), 'Z reaches the title');
  const game = await playGame(page);
  if (!game) throw new Error('no game to go on with');
  const boardVersion = await page.evaluate(async () => (await (await fetch('/api/board')).json()).gameVersion);
  check(game.version === boardVersion, 'the page and the board are the same version', game.version);
  await waitFor(page, () => !document.getElementById('board-submit').hidden, 'the game over offers to submit it');
  check((await text(page, '#board-game')).startsWith('Toki: ' + game.score.toLocaleString('en') + ' points'),
        'the form names the game', await text(page, '#board-game'));

  // An invisible name: the board's refusal is shown, and the form stays for another name.
  await page.$eval('#board-name', e => {
    e.value = '\u200b';
  });
  await page.click('#board-send');
  await waitFor(page, () => /^Not taken: ./.test(document.getElementById('board-answer').textContent) &&
                              !document.getElementById('board-send').disabled,
                'an invisible name is refused with the board\'s reason, and may be changed', 60);

  // Typed in the field, the name's keys do not reach the game (Z would start one from the title).
  const name = '<b>&"\'x</b>';
  await page.$eval('#board-name', e => {
    e.value = '';
  });
  const framesBefore = await page.evaluate(() => MimiRuns.events());
  await page.type('#board-name', name);
  check(await page.$eval('#board-name', e => e.value) === name, 'the name is typed into the field');
  await sleep(500); // a key that did reach the game would have shown in its log by now
  check(await page.evaluate(() => MimiRuns.events()) === framesBefore, 'typing the name plays nothing');
  await page.click('#board-send');
  await waitFor(page, () => /^On the board: .*number 1 for Toki\.$/.test(document.getElementById('board-answer')
                                                                         .textContent),
                'the run is accepted, first for Toki', 420);
  const answer = await text(page, '#board-answer');
  check(answer.includes(game.score.toLocaleString('en') + ' points'), 'the answer gives the replay\'s score', answer);
  await waitFor(page, n => {
    const names = document.querySelectorAll('#board-top ol[data-character="0"] .name');
    return names.length === 1 && names[0].textContent === n;
  }, 'the board lists the run under its name as that very text', 30, name);
  check(await page.evaluate(() => !document.querySelector('#board b, #runs b')), 'the name made no markup');
  check(await page.evaluate(() => localStorage.getItem('mimi.board.name')) === name, 'the name is remembered');

  // Watched from the board: the page starts again with its recording and replays it to the same end.
  await page.evaluate(() => document.querySelector('#board-top ol[data-character="0"] button').click());
  await waitFor(page, () => MimiRuns.mode() === 'watch' && !document.getElementById('runs-invite').hidden,
                'Watch starts the page again on the run', 60);
  await tap(page, 'Space');
  if (await waitFor(page, () => !!MimiRuns.watchResult, 'the run replays to its end', 300)) {
    const got = await page.evaluate(() => MimiRuns.watchResult.summary);
    check(got && got.score === game.score && got.time === game.time && got.hits === game.hits,
          'watched from the board, it reaches the same score, hits and play time', JSON.stringify(got));
  }
  check(problems.length === 0, 'no console or page error with the board', problems.join('; '));
  await page.close();

  // A static host: nothing of the board, no seed asked for, the game plays.
  site = await serveSite(siteDir);
  const staticProblems = [];
  page = await openPage(browser, site.url, staticProblems);
  await waitFor(page, running, 'a static host: the page runs');
  await waitFor(page, () => document.body.dataset.board === 'none', 'a static host: the page finds no board');
  // The site's own file answers there: no error status, so nothing in the browser's console.
  check(String(page.requested['/api/board']) === '200', 'a static host: the page looked for a board and was told none',
        JSON.stringify(page.requested['/api/board']));
  check(await page.evaluate(() => document.getElementById('board').hidden &&
                                  !document.getElementById('board').offsetParent),
        'a static host: no board in the panel');
  check(!page.requested['/api/seed'], 'a static host: no seed asked for');
  check(staticProblems.length === 0, 'a static host: no console or page error', staticProblems.join('; '));
}, async () => {
  if (browser) await browser.close();
  if (site) await site.close();
  if (board) board.process.kill('SIGTERM');
});
