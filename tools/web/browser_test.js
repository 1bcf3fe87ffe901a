// The browser build played as a player on a phone would: a phone-sized page with touch, served
// from loopback by the web host. It waits for the menu, types a name through the page's input
// element, changes a setting, starts level 1, pages through the tutorial, places a soldier by
// taps and one by dragging its card, watches the battle run, pauses it by hiding the page,
// leaves it by the pause panel's exit, reloads the page and finds the setting kept, then reloads
// it again with the network cut (the service worker's copy). Then pages without IndexedDB, with
// one that throws, with a full quota, and one held upright. Any error in the browser's console fails it. It writes screenshots and
// timings to OUT. Given a second packaged site and the served one, it deploys the second over
// the first before the reload, as a host's update does, and follows the new version's arrival
// through the service worker.
//
//   node tools/web/browser_test.js URL OUT_DIR [NEXT_SITE SITE]
const path = require('path');
const fs = require('fs');
const { execFileSync } = require('child_process');
const { chromium } = require(process.env.PLAYWRIGHT_CORE || 'playwright-core');

const [url, out, nextSite, site] = process.argv.slice(2);
if (!url || !out) { console.error('usage: browser_test.js URL OUT_DIR [NEXT_SITE SITE]'); process.exit(2); }
fs.mkdirSync(out, { recursive: true });

function browserPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('which', [name]).toString().trim(); } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

// Errors and warnings fail the run. While the test has cut the network, the browser's own notice
// of each request that failed for it (a running page's calls to the service) is expected.
let offline = false;
function reported(message) {
  if (message.type() !== 'error' && message.type() !== 'warning') return false;
  if (offline && /net::ERR_INTERNET_DISCONNECTED/.test(message.text())) return false;
  return true;
}

let failures = 0, passes = 0;
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (ok) passes++; else failures++;
}

(async () => {
  const browser = await chromium.launch({
    executablePath: browserPath(),
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--no-first-run', '--disable-quic'],
  });
  const context = await browser.newContext({
    viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  });  // a phone held sideways
  const page = await context.newPage();
  const errors = [];
  page.on('console', m => { if (reported(m)) errors.push(m.type() + ': ' + m.text()); });
  page.on('pageerror', e => errors.push(e.message));

  const state = () => page.evaluate(() => JSON.parse(Module.ccall('dezhban_state', 'string', [], [])));
  const query = (kind, name) =>
    page.evaluate(([k, n]) => Module.ccall('dezhban_query', 'number', ['string', 'string'], [k, n]), [kind, name]);
  const locate = name =>
    page.evaluate(n => Module.ccall('dezhban_locate', 'string', ['string'], [n]), name);
  async function until(what, test, seconds) {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      try { if (await test()) return true; } catch (e) { /* the module may still be starting */ }
      await new Promise(r => setTimeout(r, 100));
    }
    check(false, what + ' (waited ' + seconds + ' s)');
    return false;
  }
  // As until, and a line in the report when it comes.
  async function expect(what, test, seconds) {
    if (await until(what, test, seconds)) check(true, what);
  }
  async function tap(name) {
    const at = await locate(name);
    if (!at) { check(false, 'tap ' + name + ': not shown'); return false; }
    const [x, y] = at.split(',').map(Number);
    await page.touchscreen.tap(x, y);
    await page.waitForTimeout(150);
    return true;
  }
  async function gameTime() { return (await state()).time; }
  const cdp = await context.newCDPSession(page);
  async function touchDrag(from, to) {
    const point = (p) => [{ x: p[0], y: p[1] }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
    for (let i = 1; i <= 10; i++) {
      await page.waitForTimeout(20);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints:
        point([from[0] + (to[0] - from[0]) * i / 10, from[1] + (to[1] - from[1]) * i / 10]) });
    }
    await page.waitForTimeout(50);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.waitForTimeout(150);
  }
  // What the page sees when its tab goes to the background and comes back.
  async function setHidden(hidden) {
    await page.evaluate(h => {
      Object.defineProperty(document, 'hidden', { value: h, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
  }

  const started = Date.now();
  await page.goto(url);
  await until('the page loads', () => page.evaluate(() =>
    document.getElementById('loading').classList.contains('gone')), 30);
  const loaded = Date.now() - started;
  await until('the first frame is drawn', async () => (await gameTime()) > 0, 30);
  const firstFrame = Date.now() - started;
  await until('the menu settles', async () => (await state()).scene === 0 && (await gameTime()) > 2, 30);
  const menu = Date.now() - started;
  // At three seconds of game time, for a side-by-side look with the desktop build's picture.
  await until('three seconds of the menu', async () => (await gameTime()) >= 3, 10);
  await page.screenshot({ path: path.join(out, 'browser-menu.png') });

  // Against a service, a new player is asked for a name: typed on the keyboard, confirmed by touch.
  await page.waitForTimeout(1500);
  if (await locate('btn_name_ok')) {
    // As on a phone: the tap on the field puts a real input element over it, whose focus
    // opens the keyboard; what is typed there is what the game's field holds.
    await tap('name_field');
    await page.waitForTimeout(200);
    check(await page.evaluate(() => document.activeElement && document.activeElement.id === 'field' &&
                              getComputedStyle(document.activeElement).display !== 'none'),
          'the name field puts a focused input element over itself');
    // Persian, as a phone's keyboard gives it, reaches the game's own field.
    await page.keyboard.type('رستم', { delay: 40 });
    await page.waitForTimeout(200);
    const persian = await query('text', 'name_text');
    check(persian === Buffer.byteLength('رستم'), 'Persian typed there shows in the game\'s field (' + persian + ' bytes)');
    await page.screenshot({ path: path.join(out, 'browser-name.png') });
    await page.evaluate(() => { document.getElementById('field').select(); });
    await page.keyboard.type('Rostam', { delay: 40 });
    await page.waitForTimeout(200);
    check((await page.evaluate(() => document.getElementById('field').value)) === 'Rostam' &&
          (await query('text', 'name_text')) === 6, 'the name is typed into the input element and the field');
    await tap('btn_name_ok');
    await until('the name panel closes once the service takes the name',
                async () => !(await locate('btn_name_ok')), 10);
    check(true, 'a name given through the browser');
  }

  const music = await query('stored', 'Music');
  await tap('btn_setting');
  await page.waitForTimeout(800);
  await tap('ToogleMusic');
  await page.waitForTimeout(300);
  const musicAfter = await query('stored', 'Music');
  check(musicAfter !== music, 'the music setting changes by touch (' + music + ' -> ' + musicAfter + ')');
  await tap('btn_setting_close');
  await page.waitForTimeout(600);
  // The taps opened the sound: its mix goes out through the page's AudioWorklet and is not silent.
  const output = await page.evaluate(() => soundOutput);
  check(output.worklet && output.blocks > 0 && output.loud > 0,
        'the sound plays through an AudioWorklet (' + JSON.stringify(output) + ')');

  await tap('btn_start');
  await until('the start button loads level 1', async () => (await state()).scene === 1, 20);
  let pages = 0;
  for (; pages < 12; pages++) {
    await page.waitForTimeout(700);
    if (!(await locate('Btn_nextTutrials'))) break;
    await tap('Btn_nextTutrials');
  }
  check(pages > 0 && !(await locate('Paneltuturial')), 'the tutorial pages through (' + pages + ' pages)');

  await until('iron for a soldier', async () => (await query('children', 'tile_3_4')) === 0, 5);
  await page.waitForTimeout(1500);
  await tap('Soldier_swordman');
  await tap('tile_3_4');
  await until('a soldier stands on the tile', async () => (await query('children', 'tile_3_4')) > 0, 5);
  const t0 = await gameTime();
  // The game draws one frame per frame callback of the page: count them.
  const frameRate = ms => page.evaluate(ms => new Promise(done => {
    let frames = 0;
    const start = performance.now();
    function tick(now) {
      frames++;
      if (now - start < ms) requestAnimationFrame(tick); else done(frames * 1000 / (now - start));
    }
    requestAnimationFrame(tick);
  }), ms);
  const fps = await frameRate(2000);
  const t1 = await gameTime();
  check(t1 - t0 > 1, 'the battle runs (' + (t1 - t0).toFixed(2) + ' s of game time in 2 s, ' +
        fps.toFixed(1) + ' frames per second)');
  await page.screenshot({ path: path.join(out, 'browser-battle.png') });

  // Slow frames step the drawing ratio down; fast ones step it up again (towards its cap, the
  // device's 2 here). The frames are made slow as a slow phone's are, whatever this machine's
  // speed: 40 ms of the page's own work in each. A new span starts the page's measure afresh.
  await page.evaluate(() => {
    Module.drawRatioWindow = 500;
    window.ratioSteps = [];
    Module.drawRatioChanged = (value, fps) => window.ratioSteps.push(value + ' at ' + fps.toFixed(0) + ' fps');
  });
  const startRatio = await page.evaluate(() => Module.drawRatio);
  await page.evaluate(() => {
    window.slowFrames = true;
    requestAnimationFrame(function spin() {
      const until = performance.now() + 40;
      while (performance.now() < until) { /* a slow phone's frame */ }
      if (window.slowFrames) requestAnimationFrame(spin);
    });
  });
  if (startRatio > 1) {
    await expect('slow frames step the drawing ratio down (from ' + startRatio + ')', () => page.evaluate(
      s => window.ratioSteps.some(step => parseFloat(step) < s), startRatio), 15);
  } else {
    console.log('skip the ratio\'s step down: this machine had it at 1 already');
  }
  await page.waitForTimeout(1000);
  await page.evaluate(() => { window.slowFrames = false; });
  const [slowSteps, lowest] = await page.evaluate(() => [window.ratioSteps.length, Module.drawRatio]);
  const lowRate = await frameRate(1500);
  if (lowRate >= 53 && lowest < 2) {
    await expect('fast frames (' + lowRate.toFixed(0) + ' per second) step it up again (from ' + lowest + ')',
                 () => page.evaluate(([n, low]) => window.ratioSteps.length > n && Module.drawRatio > low,
                                     [slowSteps, lowest]), 12);
  } else {
    console.log('skip the ratio\'s step up: ' + (lowest >= 2 ? 'it never came down' :
                'this machine draws the battle at ' + lowRate.toFixed(1) + ' frames per second, too few to count as fast'));
  }
  console.log('     the drawing ratio stepped to ' + (await page.evaluate(() => window.ratioSteps.join(', '))));
  await page.evaluate(() => { Module.drawRatioWindow = 0; });

  // A card carried onto a tile by touch places there too.
  await until('iron for a second soldier', async () => (await query('children', 'tile_2_3')) === 0, 2);
  await page.waitForTimeout(5000);  // the swordsman's cool-down
  const card = (await locate('Soldier_swordman')).split(',').map(Number);
  const target = (await locate('tile_2_3')).split(',').map(Number);
  await touchDrag(card, target);
  await expect('a card dragged onto a tile places a soldier',
               async () => (await query('children', 'tile_2_3')) > 0, 3);

  // Hiding the page pauses the battle behind its panel and silences it.
  await setHidden(true);
  await page.waitForTimeout(300);
  const sound = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ?
                                          Module.SDL2.audioContext.state : 'none');
  const hiddenSound = await sound();
  check(hiddenSound !== 'running', 'a hidden page is silent (sound ' + hiddenSound + ')');
  await setHidden(false);
  await page.waitForTimeout(1200);  // the panel's opening animation, on game time
  const paused = await gameTime();
  await page.waitForTimeout(1000);
  check(!!(await locate('Btn_exit')) && (await gameTime()) === paused,
        'a hidden page comes back paused behind the pause panel');
  await page.screenshot({ path: path.join(out, 'browser-paused.png') });
  // The pause panel's exit returns to the menu: a page cannot close itself.
  await tap('Btn_exit');
  await expect('the pause panel\'s exit returns to the menu', async () => (await state()).scene === 0, 10);

  await page.waitForTimeout(500);  // the store's last write reaches the browser's storage
  // The version the player has: its worker in charge and its files all kept.
  const caches = () => page.evaluate(async () => {
    const out = {};
    for (const key of await caches.keys()) out[key] = (await (await caches.open(key)).keys()).length;
    return out;
  });
  const script = () => page.evaluate(() => [...document.scripts].map(s => s.src).find(s => /dezhban\.[0-9a-f]+\.js$/.test(s)));
  let before = {}, oldScript = '';
  if (nextSite) {
    await until('the first version\'s worker keeps its files', async () =>
      Object.keys(before = await caches()).length === 1 && Object.values(before)[0] > 5, 30);
    oldScript = await script();
    // A new version deployed over the old, as a host's update does.
    for (const name of fs.readdirSync(nextSite))
      fs.copyFileSync(path.join(nextSite, name), path.join(site, name));
  }
  await page.reload();
  await until('the page loads again', () => page.evaluate(() =>
    document.getElementById('loading').classList.contains('gone')), 30);
  await until('the menu comes back', async () => (await state()).scene === 0 && (await gameTime()) > 0.5, 30);
  check((await query('stored', 'Music')) === musicAfter, 'the setting is kept across a reload');
  if (nextSite) {
    const newScript = await script();
    check(newScript && newScript !== oldScript, 'after the update the reload runs the new version (' +
          path.basename(oldScript) + ' -> ' + path.basename(newScript || '') + ')');
    // The old version's copy goes only once the new one's is whole: watched as it happens.
    const oldKey = Object.keys(before)[0], whole = Number(fs.readFileSync(path.join(nextSite, 'sw.js'), 'utf8')
      .match(/const FILES = (\[[^\]]*\])/).slice(1).map(JSON.parse)[0].length);
    let seen = [], early = false;
    await until('the new version\'s worker takes over with its files', async () => {
      const now = await caches();
      seen.push(JSON.stringify(now));
      const fresh = Object.keys(now).find(k => k !== oldKey);
      if (!(oldKey in now) && (!fresh || now[fresh] < whole)) early = true;
      return !(oldKey in now) && fresh && now[fresh] === whole &&
             await page.evaluate(() => !!navigator.serviceWorker.controller &&
                                       navigator.serviceWorker.controller.state === 'activated');
    }, 30);
    check(!early && !(oldKey in await caches()), 'the old copy is dropped only once the new one is whole (' +
          [...new Set(seen)].join(' -> ') + ')');
  }

  // With the network cut, the service worker's copy starts the game.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForTimeout(500);
  offline = true;
  await context.setOffline(true);
  await page.reload();
  await until('the page loads offline', () => page.evaluate(() =>
    document.getElementById('loading').classList.contains('gone')), 30);
  await until('the menu comes back offline', async () => (await state()).scene === 0 && (await gameTime()) > 0.5, 30);
  check((await query('stored', 'Music')) === musicAfter, 'offline, the game starts with its progress');
  if (nextSite) check((await script()) !== oldScript, 'offline, the new version is the one that starts');
  await context.setOffline(false);
  await page.waitForTimeout(300);
  offline = false;

  await page.close();

  // A browser without IndexedDB, and one whose IndexedDB throws when opened: the game plays,
  // and says in its notice panel that progress cannot be kept.
  const broken = {
    'without IndexedDB': () => { Object.defineProperty(window, 'indexedDB', { value: undefined }); },
    'with an IndexedDB that throws': () => {
      IDBFactory.prototype.open = function () { throw new DOMException('refused', 'SecurityError'); };
    },
  };
  for (const [what, breakIt] of Object.entries(broken)) {
    const bare = await browser.newContext({
      viewport: { width: 915, height: 412 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    });
    await bare.addInitScript(breakIt);
    // The second package is held back, so that the sound heard is the first package's own.
    let release = () => {};
    const held = new Promise(r => { release = r; });
    await bare.route(/dezhban-later\./, async r => { await held; await r.continue(); });
    const plain = await bare.newPage();
    plain.on('console', m => { if (reported(m)) errors.push(m.type() + ': ' + m.text()); });
    plain.on('pageerror', e => errors.push(e.message));
    await plain.goto(url);
    const plainState = () => plain.evaluate(() => JSON.parse(Module.ccall('dezhban_state', 'string', [], [])));
    const plainLocate = n => plain.evaluate(n => Module.ccall('dezhban_locate', 'string', ['string'], [n]), n);
    await expect(what + ' the menu shows', async () => (await plainState()).scene === 0 &&
                 (await plainState()).time > 1, 30);
    check(!!(await plainLocate('btn_notice_ok')), what + ' the notice panel tells the player');
    if (what === 'without IndexedDB') {
      await plain.screenshot({ path: path.join(out, 'browser-no-storage.png') });
      // The settings open with a click (against a service, the name panel is closed first).
      for (const name of ['btn_notice_ok', 'btn_name_close', 'btn_setting']) {
        await plain.waitForTimeout(name === 'btn_name_close' ? 1500 : 0);
        const at = await plainLocate(name);
        if (!at) continue;
        const [x, y] = at.split(',').map(Number);
        await plain.touchscreen.tap(x, y);
        await plain.waitForTimeout(600);
      }
      await until('the settings\' click is heard', () => plain.evaluate(() => soundOutput.loud > 0), 5);
      check(await plain.evaluate(() => soundOutput.loud > 0 && !later.arrived),
            'the interface sounds before the second package has come');
    }
    release();
    await bare.close();
  }

  // A full quota: the game plays on, says so, and what the browser held before is still there.
  const crowded = await browser.newContext({
    viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  });
  await crowded.addInitScript(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (window.storageFull) throw new DOMException('the quota is spent', 'QuotaExceededError');
      return put.apply(this, args);
    };
  });
  const full = await crowded.newPage();
  full.on('console', m => { if (reported(m)) errors.push(m.type() + ': ' + m.text()); });
  full.on('pageerror', e => errors.push(e.message));
  const fullEval = (f, a) => full.evaluate(f, a);
  const fullState = () => fullEval(() => JSON.parse(Module.ccall('dezhban_state', 'string', [], [])));
  const fullQuery = (k, n) => fullEval(([k, n]) => Module.ccall('dezhban_query', 'number', ['string', 'string'], [k, n]), [k, n]);
  const fullTap = async n => {
    const at = await fullEval(n => Module.ccall('dezhban_locate', 'string', ['string'], [n]), n);
    if (!at) return false;
    const [x, y] = at.split(',').map(Number);
    await full.touchscreen.tap(x, y);
    await full.waitForTimeout(400);
    return true;
  };
  await full.goto(url);
  await until('the menu shows before the quota fills', async () => (await fullState()).scene === 0 &&
              (await fullState()).time > 2, 30);
  await full.waitForTimeout(800);  // the menu's first values reach the browser's storage
  const kept = await fullQuery('stored', 'Music');
  await fullEval(() => { window.storageFull = true; });
  await full.waitForTimeout(1500);  // against a service, a new player is asked for a name first
  await fullTap('btn_name_close');
  await fullTap('btn_setting');
  await full.waitForTimeout(600);
  await fullTap('ToogleMusic');
  await expect('with the quota full the notice panel tells the player',
               async () => !!(await fullEval(() => Module.ccall('dezhban_locate', 'string', ['string'], ['btn_notice_ok']))), 5);
  check((await fullQuery('stored', 'Music')) !== kept, 'with the quota full the game plays on (the setting changes)');
  await fullEval(() => { window.storageFull = false; });
  await full.screenshot({ path: path.join(out, 'browser-storage-full.png') });
  await full.reload();
  await until('the page loads after the quota', async () => (await fullState()).scene === 0 &&
              (await fullState()).time > 0.5, 30);
  check((await fullQuery('stored', 'Music')) === kept, 'what was kept before the quota filled is still there');
  await crowded.close();

  // Held upright, a phone is asked to turn.
  const upright = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  const tall = await upright.newPage();
  tall.on('console', m => { if (reported(m)) errors.push(m.type() + ': ' + m.text()); });
  tall.on('pageerror', e => errors.push(e.message));
  await tall.goto(url);
  await tall.waitForTimeout(1000);
  check(await tall.evaluate(() => getComputedStyle(document.getElementById('turn')).display === 'flex'),
        'held upright, the page asks for the phone to be turned');
  await tall.screenshot({ path: path.join(out, 'browser-portrait.png') });
  // Its files came, but the game waits to be turned; turned, it starts.
  await tall.waitForTimeout(1000);
  check(await tall.evaluate(() => typeof Module !== 'undefined' && !Module.calledRun &&
                                  fraction.code === 1), 'held upright, the code is here and the game waits to be turned');
  await tall.setViewportSize({ width: 844, height: 390 });
  await expect('turned, the game starts', () => tall.evaluate(() => Module.calledRun &&
    document.getElementById('loading').classList.contains('gone') &&
    JSON.parse(Module.ccall('dezhban_state', 'string', [], [])).time > 0.5), 20);
  await upright.close();

  check(errors.length === 0, 'no errors or warnings in the console' + (errors.length ? ': ' + errors.join(' | ') : ''));
  fs.writeFileSync(path.join(out, 'browser-timings.json'),
                   JSON.stringify({ loaded_ms: loaded, first_frame_ms: firstFrame, menu_ms: menu,
                                   battle_fps: Math.round(fps * 10) / 10 }, null, 1));
  console.log('page loaded in ' + loaded + ' ms, first frame at ' + firstFrame + ' ms, menu at ' + menu + ' ms');
  await browser.close();
  console.log(passes + ' passed, ' + failures + ' failed');
  process.exit(failures ? 1 : 0);
})().catch(e => { console.log('FAIL ' + e.message); console.log('0 passed, 1 failed'); process.exit(1); });
