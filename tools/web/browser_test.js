// The browser build played as a player on a phone would: a phone-sized page with touch, served
// from loopback. It waits for the menu, changes a setting, starts level 1, pages through the
// tutorial, places a soldier, watches the battle run, reloads the page and finds the setting
// kept. Any error in the browser's console fails it. It writes screenshots and timings to OUT.
//
//   node tools/web/browser_test.js URL OUT_DIR
const path = require('path');
const fs = require('fs');
const { execFileSync } = require('child_process');
const { chromium } = require(process.env.PLAYWRIGHT_CORE || 'playwright-core');

const [url, out] = process.argv.slice(2);
if (!url || !out) { console.error('usage: browser_test.js URL OUT_DIR'); process.exit(2); }
fs.mkdirSync(out, { recursive: true });

function browserPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('which', [name]).toString().trim(); } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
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
           '--no-first-run', '--disable-quic', '--autoplay-policy=no-user-gesture-required'],
  });
  const context = await browser.newContext({
    viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  });  // a phone held sideways
  const page = await context.newPage();
  const errors = [];
  page.on('console', m => { if (m.type() === 'error') errors.push(m.text()); });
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
      await page.waitForTimeout(100);
    }
    check(false, what + ' (waited ' + seconds + ' s)');
    return false;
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
    await tap('name_field');
    await page.keyboard.type('Rostam', { delay: 40 });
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
  const fps = await page.evaluate(() => new Promise(done => {
    let frames = 0;
    const start = performance.now();
    function tick(now) {
      frames++;
      if (now - start < 2000) requestAnimationFrame(tick); else done(frames * 1000 / (now - start));
    }
    requestAnimationFrame(tick);
  }));
  const t1 = await gameTime();
  check(t1 - t0 > 1, 'the battle runs (' + (t1 - t0).toFixed(2) + ' s of game time in 2 s, ' +
        fps.toFixed(1) + ' frames per second)');
  await page.screenshot({ path: path.join(out, 'browser-battle.png') });

  await page.waitForTimeout(500);  // the store's last write reaches the browser's storage
  await page.reload();
  await until('the page loads again', () => page.evaluate(() =>
    document.getElementById('loading').classList.contains('gone')), 30);
  await until('the menu comes back', async () => (await state()).scene === 0 && (await gameTime()) > 0.5, 30);
  check((await query('stored', 'Music')) === musicAfter, 'the setting is kept across a reload');

  check(errors.length === 0, 'no errors in the console' + (errors.length ? ': ' + errors.join(' | ') : ''));
  fs.writeFileSync(path.join(out, 'browser-timings.json'),
                   JSON.stringify({ loaded_ms: loaded, first_frame_ms: firstFrame, menu_ms: menu,
                                   battle_fps: Math.round(fps * 10) / 10 }, null, 1));
  console.log('page loaded in ' + loaded + ' ms, first frame at ' + firstFrame + ' ms, menu at ' + menu + ' ms');
  await browser.close();
  console.log(passes + ' passed, ' + failures + ' failed');
  process.exit(failures ? 1 : 0);
})().catch(e => { console.log('FAIL ' + e.message); console.log('0 passed, 1 failed'); process.exit(1); });
