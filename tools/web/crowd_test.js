// Frames per second of the crowded battle page (bench/web) in headless Chromium: 45 soldiers
// against N enemies, half of them archers, drawn at a phone's size.
//
//   node tools/web/crowd_test.js URL_OF_dezhban_crowd.html
const { execFileSync } = require('child_process');
const { chromium } = require(process.env.PLAYWRIGHT_CORE || 'playwright-core');

(async () => {
  const url = process.argv[2];
  const executablePath = process.env.CHROMIUM || execFileSync('which', ['chromium']).toString().trim();
  const browser = await chromium.launch({ executablePath, args: [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'] });
  const page = await browser.newPage({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 2 });
  for (const enemies of [200, 400]) {
    await page.goto(url + '?enemies=' + enemies);
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun &&
        Module.ccall('dezhban_crowd_enemies', 'number', [], []) > 0, null, { timeout: 120000 });
    const fps = await page.evaluate(() => new Promise(done => {
      let frames = 0; const start = performance.now();
      function tick(now) { frames++; if (now - start < 3000) requestAnimationFrame(tick); else done(frames * 1000 / (now - start)); }
      requestAnimationFrame(tick);
    }));
    const on = await page.evaluate(() => Module.ccall('dezhban_crowd_enemies', 'number', [], []));
    console.log('crowded battle, ' + on + ' enemies on the field: ' + fps.toFixed(1) + ' frames per second');
  }
  await browser.close();
})().catch(e => { console.log('crowd test failed: ' + e.message); process.exit(1); });
