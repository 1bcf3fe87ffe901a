// Frames per second of the crowded battle page (bench/web) in headless Chromium: 45 soldiers
// against N enemies, half of them archers, drawn at a phone's size and device scale 3, beside
// the rate of a blank page in the same browser (the most this machine's headless Chromium
// gives). The page settles its drawing ratio in its first seconds, so those are not counted.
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
  const page = await browser.newPage({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3 });
  const rate = seconds => page.evaluate(s => new Promise(done => {
    let frames = 0; const start = performance.now();
    function tick(now) { frames++; if (now - start < s * 1000) requestAnimationFrame(tick); else done(frames * 1000 / (now - start)); }
    requestAnimationFrame(tick);
  }), seconds);
  await page.setContent('<body></body>');
  console.log('blank page: ' + (await rate(3)).toFixed(1) + ' frames per second');
  for (const enemies of [200, 400]) {
    await page.goto(url + '?enemies=' + enemies);
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun &&
        Module.ccall('dezhban_crowd_enemies', 'number', [], []) > 0, null, { timeout: 120000 });
    await page.waitForTimeout(7000);
    const fps = await rate(3);
    const on = await page.evaluate(() => Module.ccall('dezhban_crowd_enemies', 'number', [], []));
    const canvas = await page.evaluate(() => Module.canvas.width + 'x' + Module.canvas.height);
    console.log('crowded battle, ' + on + ' enemies on the field: ' + fps.toFixed(1) +
                ' frames per second, drawn at ' + canvas);
  }
  await browser.close();
})().catch(e => { console.log('crowd test failed: ' + e.message); process.exit(1); });
