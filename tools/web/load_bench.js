// The page's load as a phone on mobile data meets it (a benchmark, not a test): Chromium's own
// network and processor throttling (1.6 Mbps down, 750 kbps up, 150 ms round trip, the
// processor 4 times slower), a phone held sideways at device scale 3. It prints the time to the
// menu taking taps on a first visit, a return visit and an offline visit (the service worker's
// copy), and the bytes sent over the network for each.
//
//   node tools/web/load_bench.js URL [RUNS]        (tools/web/load_bench.sh serves and runs it)
const { execFileSync } = require('child_process');
const { chromium } = require(process.env.PLAYWRIGHT_CORE || 'playwright-core');

const url = process.argv[2];
const runs = Number(process.argv[3] || 3);
if (!url) { console.error('usage: load_bench.js URL [RUNS]'); process.exit(2); }

const link = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8,
               uploadThroughput: 750e3 / 8 };

async function throttle(page, context) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', link);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  // Bytes on the wire, headers included, of every response the page itself received.
  const sent = { bytes: 0, requests: 0 };
  cdp.on('Network.loadingFinished', e => { sent.bytes += e.encodedDataLength; sent.requests++; });
  return sent;
}

// From navigation to the menu's first frames: the loading screen gone and the menu's clock
// running, so that a tap is taken.
async function visit(page, reload) {
  const start = Date.now();
  if (reload) await page.reload(); else await page.goto(url);
  await page.waitForFunction(() => document.getElementById('loading').classList.contains('gone') &&
      typeof Module !== 'undefined' &&
      JSON.parse(Module.ccall('dezhban_state', 'string', [], [])).time > 0,
      null, { timeout: 180000, polling: 50 });
  return Date.now() - start;
}

// Where a visit's time went: the files' arrival, the code compiled, the game's start and its
// first frame, in seconds from navigation.
async function milestones(page) {
  const at = await page.evaluate(() => {
    const at = {};
    for (const r of performance.getEntriesByType('resource')) {
      const m = /\/(dezhban)[.][0-9a-f]+[.](js|wasm|data)$/.exec(r.name);
      if (m) at[m[2]] = r.responseEnd;
    }
    for (const m of performance.getEntriesByType('mark'))
      if (m.name.startsWith('dezhban-')) at[m.name.slice(8)] = m.startTime;
    const nav = performance.getEntriesByType('navigation')[0];
    at.page = nav ? nav.responseEnd : 0;
    return at;
  });
  return ['page', 'js', 'wasm', 'data', 'code-ready', 'main', 'scene-built', 'started', 'first-frame']
      .map(k => k + ' ' + (at[k] === undefined ? '-' : (at[k] / 1000).toFixed(2))).join(', ');
}

(async () => {
  const executablePath = process.env.CHROMIUM || execFileSync('which', ['chromium']).toString().trim();
  const browser = await chromium.launch({ executablePath, args: [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'] });
  const rows = [];
  for (let run = 0; run < runs; run++) {
    const context = await browser.newContext({ viewport: { width: 844, height: 390 },
      deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    let sent = await throttle(page, context);
    const first = await visit(page, false);
    const firstBytes = sent.bytes;
    console.log('  first visit: ' + await milestones(page));
    // The rest of the game arrives in the background and the worker keeps its copy.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(async () => {  // the worker's copy is stored all at once
      for (const key of await caches.keys())
        if ((await (await caches.open(key)).keys()).length > 0) return true;
      return false;
    }, null, { timeout: 180000, polling: 500 });
    await page.waitForFunction(() => performance.getEntriesByType('resource')
        .some(r => r.name.includes('dezhban-later') && r.name.endsWith('.data') && r.responseEnd > 0),
        null, { timeout: 180000, polling: 500 });
    const wholeBytes = sent.bytes;
    sent.bytes = 0;
    const back = await visit(page, true);
    const backBytes = sent.bytes;
    console.log('  return visit: ' + await milestones(page));
    await context.setOffline(true);
    const offline = await visit(page, true);
    console.log('  offline visit: ' + await milestones(page));
    rows.push({ first, firstBytes, wholeBytes, back, backBytes, offline });
    console.log(`run ${run + 1}: first visit ${(first / 1000).toFixed(1)} s (${(firstBytes / 1e6).toFixed(2)} MB ` +
                `before the menu, ${(wholeBytes / 1e6).toFixed(2)} MB with the rest), return visit ` +
                `${(back / 1000).toFixed(1)} s (${(backBytes / 1e3).toFixed(1)} kB), offline ${(offline / 1000).toFixed(1)} s`);
    await context.close();
  }
  const median = key => rows.map(r => r[key]).sort((a, b) => a - b)[Math.floor(rows.length / 2)];
  console.log(`median of ${runs}: first visit ${(median('first') / 1000).toFixed(1)} s, return ` +
              `${(median('back') / 1000).toFixed(1)} s, offline ${(median('offline') / 1000).toFixed(1)} s; ` +
              `${(median('firstBytes') / 1e6).toFixed(2)} MB first, ${(median('wholeBytes') / 1e6).toFixed(2)} MB in all`);
  await browser.close();
})().catch(e => { console.log('load benchmark failed: ' + e.message); process.exit(1); });
