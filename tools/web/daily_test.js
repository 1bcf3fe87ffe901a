// The daily challenge in the browser build: the page plays today's battle through touch at the
// raised speed and goes back to the menu, which sends the run; the service's workers (the
// desktop build's engine) replay the browser's record. The caller reads the service's answer
// in its log; the record itself is left in OUT_DIR/browser-run.txt for the replays to compare.
//
//   node tools/web/daily_test.js URL OUT_DIR
const path = require('path');
const fs = require('fs');
const { execFileSync } = require('child_process');
const { chromium } = require(process.env.PLAYWRIGHT_CORE || 'playwright-core');

const [url, out] = process.argv.slice(2);
if (!url || !out) { console.error('usage: daily_test.js URL OUT_DIR'); process.exit(2); }

function browserPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('which', [name]).toString().trim(); } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

let failures = 0;
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures++;
}

(async () => {
  const browser = await chromium.launch({
    executablePath: browserPath(),
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox',
           '--disable-background-networking', '--no-first-run', '--disable-quic'],
  });
  const context = await browser.newContext({
    viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  const state = () => page.evaluate(() => JSON.parse(Module.ccall('dezhban_state', 'string', [], [])));
  const query = (kind, name) =>
    page.evaluate(([k, n]) => Module.ccall('dezhban_query', 'number', ['string', 'string'], [k, n]), [kind, name]);
  const locate = name =>
    page.evaluate(n => Module.ccall('dezhban_locate', 'string', ['string'], [n]), name);
  async function until(test, seconds) {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      try { if (await test()) return true; } catch (e) { /* still starting */ }
      await page.waitForTimeout(100);
    }
    return false;
  }
  async function tap(name) {
    const at = await locate(name);
    if (!at) return false;
    const [x, y] = at.split(',').map(Number);
    await page.touchscreen.tap(x, y);
    await page.waitForTimeout(120);
    return true;
  }

  await page.goto(url);
  check(await until(async () => (await state()).scene === 0 && (await state()).time > 2, 60), 'the menu');
  check((await query('load', 'Daily')) === 1, "today's battle loads");
  check(await until(async () => (await state()).scene > 0 && !!(await locate('Btn_Speed')), 20), 'the battle starts');
  await page.waitForTimeout(500);
  await tap('Btn_Speed');
  // A player's taps: cards and tiles in turn, until the battle shows its end.
  const plan = [['Soldier_arrowman', 'tile_3_1'], ['Soldier_swordman', 'tile_2_3'], ['Soldier_swordman', 'tile_4_3'],
                ['Soldier_arrowman', 'tile_1_1'], ['Soldier_arrowman', 'tile_5_1'], ['Soldier_spearman', 'tile_3_3'],
                ['Soldier_arrowman', 'tile_2_1'], ['Soldier_arrowman', 'tile_4_1']];
  let step = 0;
  const ended = await until(async () => {
    if (await locate('PanelVictory') || await locate('PanelGameOver')) return true;
    const [card, tile] = plan[step++ % plan.length];
    await tap(card);
    await tap(tile);
    await page.waitForTimeout(1500);
    return false;
  }, 240);
  check(ended, 'the battle ends');
  await page.screenshot({ path: path.join(out, 'browser-daily.png') });
  // The menu sends the run at its start.
  await query('load', 'Menu');
  await until(async () => (await state()).scene === 0 && (await state()).time > 0, 20);
  // Kept in the player's own store, which is the engine's again once the battle is left.
  const record = await page.evaluate(() => Module.ccall('dezhban_daily_record', 'string', [], []));
  check(record.length > 0, 'the run is kept');
  fs.writeFileSync(path.join(out, 'browser-run.txt'), record + '\n');
  await page.waitForTimeout(8000);
  await browser.close();
  process.exit(failures ? 1 : 0);
})().catch(e => { console.log('FAIL ' + e.message); process.exit(1); });
