// The page at four phone sizes, sideways and upright, for docs/screens/: the menu when held
// sideways, the request to turn the phone when held upright.
//
//   node tools/web/phone_screens.js URL OUT_DIR
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require(process.env.PLAYWRIGHT_CORE || 'playwright-core');

const [url, out] = process.argv.slice(2);
(async () => {
  const executablePath = process.env.CHROMIUM || execFileSync('which', ['chromium']).toString().trim();
  const browser = await chromium.launch({ executablePath, args: [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run', '--disable-quic'] });
  for (const [width, height] of [[844, 390], [915, 412], [390, 844], [412, 915]]) {
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 1,
                                               isMobile: true, hasTouch: true });
    const page = await context.newPage();
    await page.goto(url);
    if (height > width) {  // held upright the game waits, behind its request, to be turned
      await page.waitForFunction(() => getComputedStyle(document.getElementById('turn')).display === 'flex');
      await page.waitForTimeout(1000);
    } else {
      await page.waitForFunction(() => document.getElementById('loading').classList.contains('gone') &&
          JSON.parse(Module.ccall('dezhban_state', 'string', [], [])).time > 3, null, { timeout: 60000 });
    }
    const file = path.join(out, `phone_${width}x${height}.png`);
    await page.screenshot({ path: file });
    console.log(file);
    await context.close();
  }
  await browser.close();
})().catch(e => { console.log('phone screens failed: ' + e.message); process.exit(1); });
