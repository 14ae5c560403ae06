// Best runs in a real browser (Debian's Chromium, headless, through puppeteer-core): a game played by
// keys to its game over with each character is kept, survives a reload, and its link, opened in a new
// page, replays to the same score and the same event log as the desktop's mimi-trace and the real
// game's --replay give for the downloaded .rec. Broken, cut, oversized, bomb, foreign and other-version
// links each say what they are and leave the kept runs alone; with storage switched off the game plays.
//   node bestruns_test.js SITE_DIR NATIVE_BUILD [CHROMIUM]      (puppeteer-core found through NODE_PATH)
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {serveSite} = require('../../tools/web/serve_site');
const {check, launch, waitFor, watchProblems, tap, sleep, workFolder, runTest} = require('./lib');

const [siteDir, nativeBuild, chromium = '/usr/bin/chromium'] = process.argv.slice(2);
if (!siteDir || !nativeBuild) {
  console.error('usage: node bestruns_test.js SITE_DIR NATIVE_BUILD [CHROMIUM]');
  process.exit(2);
}
const work = workFolder('bestruns');

async function openPage(browser, url, problems, beforeLoad) {
  const page = await browser.newPage();
  await page.setViewport({width: 1200, height: 700});
  // The page looks for a board (board.js); a static host answers 404, as it should.
  watchProblems(page, problems, {requests: false});
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(url, {waitUntil: 'domcontentloaded', timeout: 120000});
  return page;
}

const running = () => !!window.Module && !!Module.mimiWeb && Module.mimiWeb.stats().frames > 40;
const scene = () => (MimiRuns.events().trim().split('\n').pop() || '').replace(/^\d+ (-> )?/, '');

// From the title, the menu item `down` steps below the first, played by keys: running and acting for
// a few seconds, then left alone until the drops have burst its three lives; C (on its release) goes
// back to the title, where the page has the game.
async function playGame(page, down, what) {
  const before = await page.evaluate(() => (MimiRuns.lastGame() ? MimiRuns.lastGame().date : null));
  for (let i = 0; i < down; ++i) await tap(page, 'ArrowDown');
  await tap(page, 'KeyZ');
  if (!await waitFor(page, () => MimiRuns.events().trim().endsWith('-> GamePlay'), what + ': the game starts'))
    return null;
  await page.keyboard.down('ArrowRight');
  for (let i = 0; i < 6; ++i) await tap(page, i % 2 ? 'KeyX' : 'KeyZ');
  await page.keyboard.up('ArrowRight');
  await tap(page, 'ArrowLeft');
  await tap(page, 'KeyX');
  // The game over shows until C; pressed every second, it ends the game as soon as it may.
  for (const end = Date.now() + 120000; Date.now() < end;) {
    await tap(page, 'KeyC');
    const game = await page.evaluate(() => MimiRuns.lastGame());
    if (game && game.date !== before) {
      check(/ lives 0 /.test(game.summary) && game.recording.startsWith('mimi-recording 1\n'),
            what + ': played to its game over and recorded', game.summary);
      return game;
    }
    await sleep(900);
  }
  check(false, what + ': the game ended within two minutes');
  return null;
}

// The event log a recording gives natively: mimi-trace --input, and the real game's --replay (SDL's
// dummy drivers, free-running frames) with keys pressed meanwhile that must not count.
function nativeEvents(recFile) {
  const traced = path.join(work, 'traced.events');
  const trace = childProcess.spawnSync(path.join(nativeBuild, 'mimi-trace'),
                                       ['--input', recFile, '--events', traced], {cwd: nativeBuild, timeout: 120000,
                                                                                  maxBuffer: 1 << 30});
  const game = fs.mkdtempSync(path.join(work, 'game-'));
  fs.copyFileSync(path.join(nativeBuild, 'mimi'), path.join(game, 'mimi'));
  fs.chmodSync(path.join(game, 'mimi'), 0o755);
  fs.symlinkSync(path.resolve(nativeBuild, 'Resource'), path.join(game, 'Resource'));
  fs.writeFileSync(path.join(game, 'Mimi.ini'), '[Draw]\nHardware=0\nFpsControl=2\n');
  fs.writeFileSync(path.join(game, 'noise.keys'), '30 S\n60 Left Z\n200 C\n201\n');
  const end = +/^end (\d+)$/m.exec(fs.readFileSync(recFile, 'utf8'))[1];
  const replayed = path.join(game, 'replayed.events');
  const replay = childProcess.spawnSync('./mimi', ['--replay', recFile, '--events', replayed], {
    cwd: game, timeout: 300000,
    env: Object.assign({}, process.env, {
      SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy', LD_PRELOAD: path.resolve(nativeBuild, 'libsdl_drive.so'),
      SDL_DRIVE_SCRIPT: path.join(game, 'noise.keys'), SDL_DRIVE_FRAMES: String(end + 10),
    }),
  });
  return {
    traced: trace.status === 0 ? fs.readFileSync(traced, 'utf8') : 'mimi-trace failed: ' + trace.stderr,
    replayed: replay.status === 0 ? fs.readFileSync(replayed, 'utf8') : 'mimi --replay failed: ' + replay.stderr,
  };
}

// The page's run of a link: waits for the key the page asks for, then for the recording's end.
async function watchLink(browser, link, what) {
  const problems = [];
  const page = await openPage(browser, link, problems);
  await waitFor(page, () => !document.getElementById('runs-invite').hidden, what + ': the page asks for a key');
  const label = await page.$eval('#runs-invite-text', e => e.textContent);
  await tap(page, 'Space');
  const ended = await waitFor(page, () => !!MimiRuns.watchResult, what + ': replays to the recording\'s end', 180);
  const result = ended ? await page.evaluate(() => MimiRuns.watchResult) : null;
  const after = await page.$eval('#runs-after-text', e => e.textContent);
  check(problems.length === 0, what + ': no console or page error', problems.join('; '));
  await page.close();
  return {label, result, after};
}

// A link's data for a text as it is (the first byte 0: text follows; backends/web/site/runlink.js).
function pack(text) {
  return zlib.deflateRawSync(Buffer.concat([Buffer.from([0]), Buffer.from(text)])).toString('base64url');
}

let browser = null, site = null;
runTest(work, async () => {
  site = await serveSite(siteDir);
  browser = await launch(chromium, work, 'profile');
  const problems = [];
  let page = await openPage(browser, site.url, problems);
  await waitFor(page, running, 'the page runs');
  await tap(page, 'KeyZ'); // the logo skipped
  await waitFor(page, () => MimiRuns.events().trim().endsWith('-> Title'), 'Z reaches the title');
  const games = [await playGame(page, 0, 'Toki'), await playGame(page, 1, 'Sylphie')];
  if (!games[0] || !games[1]) throw new Error('no games to go on with');
  const kept = await page.evaluate(() => MimiRuns.kept());
  check(kept.best[0] && kept.best[0].score === games[0].score && kept.best[0].character === 0 &&
        kept.best[1] && kept.best[1].score === games[1].score && kept.best[1].character === 1,
        'each character\'s game is kept as its best', JSON.stringify(kept, (k, v) => k === 'recording' ? '…' : v));
  // The panel lies beside the picture, never over it.
  const boxes = await page.evaluate(() => [document.getElementById('runs').getBoundingClientRect().toJSON(),
                                           Module.canvas.getBoundingClientRect().toJSON()]);
  check(boxes[0].width > 0 && boxes[1].right <= boxes[0].left + 0.5, 'the runs panel is beside the game\'s picture',
        JSON.stringify(boxes));

  await page.reload();
  await waitFor(page, running, 'the page runs again after a reload');
  const rows = await page.$$eval('#runs-best .run .what', items => items.map(i => i.textContent));
  check(rows.length === 2 && rows[0].startsWith('Toki: ' + games[0].score.toLocaleString('en') + ' points') &&
        rows[1].startsWith('Sylphie: ' + games[1].score.toLocaleString('en') + ' points'),
        'a reload shows both kept runs', JSON.stringify(rows));
  check(problems.length === 0, 'no console or page error while playing', problems.join('; '));

  // Toki's run watched through its link; each run's downloaded .rec natively, held against the page's
  // replay (Toki) or against the game as it was played (Sylphie: a second replay in the page would
  // only cost the test another minute).
  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads);
  const recFiles = [];
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  for (const c of [0, 1]) {
    const name = ['Toki', 'Sylphie'][c];
    const run = kept.best[c];
    const link = await page.evaluate(r => MimiRuns.shareLink(r), run);
    check(link.length < 8000, name + '\'s link is short (' + link.length + ' characters)');
    let pageEvents = null;
    if (c === 0) {
      const watched = await watchLink(browser, link, name + '\'s link');
      check(watched.label.startsWith(name + ': ' + run.score.toLocaleString('en') + ' points'),
            name + '\'s link is labelled with its character and score', watched.label);
      if (!watched.result) continue;
      check(watched.result.summary && watched.result.summary.line === run.summary,
            name + '\'s link replays to the same score, hits, lives and play time', watched.result.summary &&
            watched.result.summary.line + ' against ' + run.summary);
      check(watched.after.startsWith('That was ' + name), 'and says whose run it was', watched.after);
      pageEvents = watched.result.events;
    }

    await page.$$eval('#runs-best .run', (items, i) => items[i].querySelector('.actions button:last-child').click(), c);
    let recFile = null;
    for (const end = Date.now() + 10000; !recFile && Date.now() < end; await sleep(200)) {
      recFile = fs.readdirSync(downloads).find(f => f.startsWith('mimi-' + name.toLowerCase()) && f.endsWith('.rec'));
    }
    if (!check(!!recFile, name + '\'s run downloads as a .rec')) continue;
    recFile = path.join(downloads, recFile);
    recFiles[c] = recFile;
    const native = nativeEvents(recFile);
    if (pageEvents === null) {
      check(native.traced.includes(' ' + run.summary + '\n'),
            name + ': mimi-trace --input on the .rec ends the game as it was played', native.traced);
      pageEvents = native.traced;
    } else {
      check(native.traced === pageEvents, name + ': mimi-trace --input on the .rec logs what the page did',
            native.traced + '\n--- page:\n' + pageEvents);
    }
    const played = pageEvents.trim().split('\n').slice(0, -1).join('\n');
    check(native.replayed.startsWith(played + '\n'),
          name + ': the real game\'s --replay of the .rec logs the same', native.replayed);
  }

  // Untrusted links: each says what it is, plays nothing and leaves the kept runs alone.
  const recording = kept.best[0].recording;
  const keptBefore = await page.evaluate(() => localStorage.getItem('mimi.runs.1'));
  const good = await page.evaluate(r => MimiRuns.shareLink(r), kept.best[0]);
  const data = good.slice(good.indexOf('#run=') + 5);
  // A bomb: 20 MiB of one line again and again, packed into some 20 KB.
  const bomb = pack('0\n'.repeat(10 << 20));
  const cases = [
    {what: 'a broken link', data: 'not*a*recording', says: 'damaged'},
    {what: 'a cut link', data: data.slice(0, (data.length >> 3) << 2), says: 'cut off'},
    {what: 'an oversized link', data: 'A'.repeat((256 << 10) + 4), says: 'too long'},
    {what: 'a decompression bomb', data: bomb, says: 'more than 16 MiB'},
    {what: 'text that is no recording', data: pack('hello, world\n'), says: 'not a recording'},
    {what: 'another format', data: pack(recording.replace('mimi-recording 1', 'mimi-recording 2')),
     says: 'format 2'},
    {what: 'a recording cut in a line', data: pack(recording.slice(0, recording.length - 3)), says: 'cut off'},
  ];
  for (const c of cases) {
    const p = await openPage(browser, site.url + '#run=' + c.data, []);
    const shown = await waitFor(p, () => !document.getElementById('runs-message').hidden,
                                c.what + ': the page says so');
    const text = shown ? await p.$eval('#runs-message-text', e => e.textContent) : '';
    check(text.includes(c.says), c.what + ': "' + c.says + '"', text);
    await sleep(500);
    const frames = await p.evaluate(() => (window.Module && Module.mimiWeb ? Module.mimiWeb.stats().frames : 0));
    const store = await p.evaluate(() => localStorage.getItem('mimi.runs.1'));
    check(frames === 0 && store === keptBefore, c.what + ': nothing played, the kept runs as they were',
          'frames ' + frames);
    await p.close();
  }
  // A .rec opened with the file picker is watched; a file dropped on the page that is no recording
  // is refused.
  if (recFiles[0]) {
    const p = await openPage(browser, site.url, []);
    await waitFor(p, running, 'the page runs before a .rec is opened');
    await (await p.$('#runs-file')).uploadFile(recFiles[0]);
    await waitFor(p, () => !!window.MimiRuns && MimiRuns.mode() === 'watch' &&
                  !document.getElementById('runs-invite').hidden, 'a .rec opened with the file picker is offered');
    const label = await p.$eval('#runs-invite-text', e => e.textContent);
    check(label.startsWith('Toki: ' + kept.best[0].score.toLocaleString('en') + ' points'),
          'labelled as the kept run', label);
    await p.goto(site.url, {waitUntil: 'domcontentloaded', timeout: 120000});
    await waitFor(p, running, 'the page runs before a file is dropped');
    await p.evaluate(() => {
      const files = new DataTransfer();
      files.items.add(new File(['just some notes\n'], 'notes.rec'));
      window.dispatchEvent(new DragEvent('drop', {dataTransfer: files, cancelable: true}));
    });
    await waitFor(p, () => !!window.MimiRuns && !document.getElementById('runs-message').hidden,
                  'a dropped file that is no recording is refused');
    const text = await p.$eval('#runs-message-text', e => e.textContent);
    check(text.includes('line 1') && (await p.evaluate(() => localStorage.getItem('mimi.runs.1'))) === keptBefore,
          'naming its line, the kept runs as they were', text);
    await p.close();
  }

  // Another version: played, with a word about it. The recording's small screen is taken, the
  // address's music switched off stays off.
  const foreign = recording.replace(/^game .*$/m, 'game 0.0.1').replace('setting Window SmallWindow 0',
                                                                         'setting Window SmallWindow 1');
  const other = await openPage(browser, site.url + '?Bgm=0#run=' + pack(foreign), []);
  await waitFor(other, () => !document.getElementById('runs-invite').hidden, 'another version\'s link is offered');
  // The program checks the version as it starts, which may come a few tasks after the invite.
  await waitFor(other, () => document.getElementById('runs-invite-warning').textContent.includes('version 0.0.1'),
                'with a warning naming the version', 10);
  await tap(other, 'Space');
  await waitFor(other, () => Module.mimiWeb.stats().frames > 60, 'and it plays');
  const shown = await other.evaluate(() => [Module.canvas.width, Module.canvas.height, Module.mimiWeb.stats().music]);
  check(shown[0] === 512 && shown[1] === 384 && shown[2] === null,
        'on the recording\'s small screen, without the music the address switched off', JSON.stringify(shown));
  await tap(other, 'Escape');
  await waitFor(other, () => MimiRuns.mode() === 'play' && !location.hash, 'Escape stops watching: a fresh title');
  check(await other.evaluate(() => localStorage.getItem('mimi.runs.1')) === keptBefore,
        'the kept runs as they were after the other version\'s link');
  await other.close();
  await page.close();

  // Storage switched off: the game plays all the same.
  const offProblems = [];
  page = await openPage(browser, site.url, offProblems, () => {
    Object.defineProperty(window, 'localStorage', {get() {
      throw new DOMException('The user denied storage', 'SecurityError');
    }});
  });
  await waitFor(page, running, 'storage off: the page runs');
  await tap(page, 'KeyZ');
  await waitFor(page, () => MimiRuns.events().trim().endsWith('-> Title'), 'storage off: the title');
  await tap(page, 'KeyZ');
  await waitFor(page, () => MimiRuns.events().trim().endsWith('-> GamePlay'), 'storage off: a game starts');
  const at = await page.evaluate(() => Module.mimiWeb.stats().frames);
  await waitFor(page, f => Module.mimiWeb.stats().frames > f + 120, 'storage off: and goes on', 20, at);
  check(!(await page.evaluate(() => MimiRuns.storageWorks())) && !(await page.$eval('#runs-storage', e => e.hidden)),
        'storage off: the page says quietly that runs are not kept');
  check(offProblems.length === 0, 'storage off: no console or page error', offProblems.join('; '));
}, async () => {
  if (browser) await browser.close();
  if (site) site.close();
});
