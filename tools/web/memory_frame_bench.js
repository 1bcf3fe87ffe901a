// The browser build's memory and frame rate, one build beside another in the same run (a
// benchmark, not a test). Each build is served from its own loopback origin by a small static
// server here, with the cross-origin isolation headers that let the page measure its own memory.
//
// Memory, at device scale 3 and 1, a fresh browser for each sequence: the game page on the menu
// (3 s of its clock), then level 1 after 10 s of battle (the tutorial paged through, a soldier
// placed), and the crowded battle page (400 enemies) after 10 s. For each: the WebAssembly
// memory's size, how far into it anything was ever written (the heap's high-water mark: fresh
// memory is zero and the heap only grows upward), the JavaScript heap (CDP Performance.getMetrics,
// and performance.measureUserAgentSpecificMemory), and the renderer's and the GPU process's
// resident memory, now and at their peak, from /proc.
//
// Frame rate, at device scale 3 with the processor slowed 4 times: a blank page, then the crowded
// battle page at 200, 400, 800 and 1,600 enemies, frames counted over 5 s once the page has
// settled its drawing ratio (10 s). The builds take turns, the first build first in odd runs.
//
// The same crowds at 400, 800 and 1,600 enemies once more with as many pixels for every build:
// device scale 2, with the drawing ratio of a page that steps it held at its start (2). With
// --only profile (not in the default set), where the page's main thread spends that crowd's time.
//
//   node tools/web/memory_frame_bench.js [--runs N] [--only memory|frames|held|profile] LABEL=BUILD_WEB_DIR...
//
// BUILD_WEB_DIR is a tree's build-web/: its packaged site/ (or, in a tree without one,
// src/app/dezhban.html) and bench/web/dezhban_crowd.html.
const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { chromium } = require(process.env.PLAYWRIGHT_CORE || 'playwright-core');

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json', '.conf': 'text/plain' };

function args() {
  const out = { runs: 3, only: '', builds: [] };
  const a = process.argv.slice(2);
  for (let i = 0; i < a.length; i++) {
    if (a[i] === '--runs') out.runs = Number(a[++i]);
    else if (a[i] === '--only') out.only = a[++i];
    else if (a[i].includes('=')) {
      const [label, dir] = a[i].split('=');
      out.builds.push({ label, dir: path.resolve(dir) });
    } else {
      console.error('usage: memory_frame_bench.js [--runs N] [--only memory|frames|held|profile] LABEL=BUILD_WEB_DIR...');
      process.exit(2);
    }
  }
  if (!out.builds.length || !(out.runs > 0)) { console.error('no build given'); process.exit(2); }
  return out;
}

// Serves `root` on a loopback port; resolves to the port.
function serve(root) {
  const server = http.createServer((req, res) => {
    let file = path.join(root, path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)));
    if (req.url.split('?')[0].endsWith('/')) file = path.join(file, 'index.html');
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                         'Cross-Origin-Opener-Policy': 'same-origin',
                         'Cross-Origin-Embedder-Policy': 'require-corp', 'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise(done => server.listen(0, '127.0.0.1', () => done({ server, port: server.address().port })));
}

async function pages(build) {
  const { server, port } = await serve(build.dir);
  build.server = server;
  const base = 'http://127.0.0.1:' + port + '/';
  build.game = fs.existsSync(path.join(build.dir, 'site/index.html')) ? base + 'site/' : base + 'src/app/dezhban.html';
  build.crowd = base + 'bench/web/dezhban_crowd.html';
}

function launch() {
  const executablePath = process.env.CHROMIUM || execFileSync('which', ['chromium']).toString().trim();
  return chromium.launch({ executablePath, args: [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
    '--enable-blink-features=ForceEagerMeasureMemory'] });
}

function procKb(pid, file, key) {
  try {
    const m = new RegExp('^' + key + ':\\s+(\\d+) kB', 'm').exec(fs.readFileSync('/proc/' + pid + '/' + file, 'utf8'));
    return m ? Number(m[1]) : 0;
  } catch (e) { return 0; }
}

// Resident memory of the browser's renderer and GPU processes, in MB, now and at their peak.
async function processMemory(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  await cdp.detach();
  const sum = (type, file, key) => processInfo.filter(p => p.type === type)
      .reduce((s, p) => s + procKb(p.id, file, key), 0) / 1024;
  return { renderer: sum('renderer', 'status', 'VmRSS'), rendererPeak: sum('renderer', 'status', 'VmHWM'),
           rendererPrivate: sum('renderer', 'smaps_rollup', 'Private_Dirty') + sum('renderer', 'smaps_rollup', 'Private_Clean'),
           gpu: sum('GPU', 'status', 'VmRSS'), gpuPeak: sum('GPU', 'status', 'VmHWM') };
}

async function sample(browser, page, cdp) {
  const inPage = await page.evaluate(async () => {
    const memory = typeof wasmMemory !== 'undefined' ? wasmMemory.buffer : HEAP8.buffer;
    const words = new Uint32Array(memory);
    let top = words.length - 1;
    while (top >= 0 && words[top] === 0) top--;
    let agent = -1;
    if (self.crossOriginIsolated && performance.measureUserAgentSpecificMemory)
      agent = (await performance.measureUserAgentSpecificMemory()).bytes;
    const canvas = Module.canvas || document.querySelector('canvas');
    return { wasm: memory.byteLength, written: (top + 1) * 4, agent,
             canvas: canvas.width + 'x' + canvas.height };
  });
  const { metrics } = await cdp.send('Performance.getMetrics');
  const metric = name => (metrics.find(m => m.name === name) || { value: 0 }).value;
  const mb = b => b / 1048576;
  return { wasm: mb(inPage.wasm), written: mb(inPage.written), jsUsed: mb(metric('JSHeapUsedSize')),
           jsTotal: mb(metric('JSHeapTotalSize')), agent: inPage.agent < 0 ? NaN : mb(inPage.agent),
           canvas: inPage.canvas, ...(await processMemory(browser)) };
}

function describe(s) {
  const f = x => Number.isNaN(x) ? '-' : x.toFixed(1);
  return `wasm memory ${f(s.wasm)} MiB, written to ${f(s.written)} MiB; JS heap ${f(s.jsUsed)}/${f(s.jsTotal)} MiB, ` +
         `page's own measure ${f(s.agent)} MiB; renderer ${f(s.renderer)} MiB (peak ${f(s.rendererPeak)}, ` +
         `private ${f(s.rendererPrivate)}), GPU process ${f(s.gpu)} MiB (peak ${f(s.gpuPeak)}); canvas ${s.canvas}`;
}

async function until(page, what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (await test().catch(() => false)) return;
    await page.waitForTimeout(100);
  }
  throw new Error('timed out: ' + what);
}

// The game page: the menu, then level 1 after 10 s of its battle.
async function gameMemory(build, scale) {
  const browser = await launch();
  try {
    const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: scale,
                                               isMobile: true, hasTouch: true });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const state = () => page.evaluate(() => JSON.parse(Module.ccall('dezhban_state', 'string', [], [])));
    const tap = async name => {
      const at = await page.evaluate(n => Module.ccall('dezhban_locate', 'string', ['string'], [n]), name);
      if (!at) return false;
      const [x, y] = at.split(',').map(Number);
      await page.touchscreen.tap(x, y);
      await page.waitForTimeout(300);
      return true;
    };
    await page.goto(build.game);
    await until(page, 'the menu', async () => (await state()).scene === 0 && (await state()).time >= 3, 120);
    const menu = await sample(browser, page, cdp);
    await tap('btn_name_close');
    await tap('btn_start');
    await until(page, 'level 1', async () => (await state()).scene === 1, 30);
    for (let i = 0; i < 12; i++) {
      await page.waitForTimeout(700);
      if (!(await tap('Btn_nextTutrials'))) break;
    }
    const start = (await state()).time;
    await page.waitForTimeout(1500);
    await tap('Soldier_swordman');
    await tap('tile_3_4');
    await until(page, '10 s of battle', async () => (await state()).time >= start + 10, 60);
    const level = await sample(browser, page, cdp);
    return { menu, level };
  } finally {
    await browser.close();
  }
}

// Frames per second of the page over `seconds`, counted by its frame callbacks.
function rate(page, seconds) {
  return page.evaluate(s => new Promise(done => {
    let frames = 0;
    const start = performance.now();
    function tick(now) {
      frames++;
      if (now - start < s * 1000) requestAnimationFrame(tick); else done(frames * 1000 / (now - start));
    }
    requestAnimationFrame(tick);
  }), seconds);
}

// With `hold`, a page that steps its drawing ratio by its frame rate keeps the one it starts
// with (its span of judgement made longer than the run).
async function crowdPage(browser, build, scale, enemies, throttle, hold = false) {
  const page = await browser.newPage({ viewport: { width: 844, height: 390 }, deviceScaleFactor: scale });
  if (hold) {
    await page.addInitScript(() => setInterval(() => {
      if (window.Module) window.Module.drawRatioWindow = 1e9;
    }, 50));
  }
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  if (throttle) await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
  await page.goto(build.crowd + '?enemies=' + enemies);
  await until(page, 'the crowd', () => page.evaluate(() => typeof Module !== 'undefined' && Module.calledRun &&
      Module.ccall('dezhban_crowd_enemies', 'number', [], []) > 0), 180);
  await page.waitForTimeout(10000);
  return { page, cdp };
}

async function crowdMemory(build, scale) {
  const browser = await launch();
  try {
    const { page, cdp } = await crowdPage(browser, build, scale, 400, 0);
    return await sample(browser, page, cdp);
  } finally {
    await browser.close();
  }
}

async function blankRate(throttle) {
  const browser = await launch();
  try {
    const page = await browser.newPage({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3 });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    await page.setContent('<body></body>');
    await page.waitForTimeout(1000);
    return await rate(page, 5);
  } finally {
    await browser.close();
  }
}

async function crowdRate(build, enemies, scale = 3, hold = false) {
  const browser = await launch();
  try {
    const { page, cdp } = await crowdPage(browser, build, scale, enemies, 4, hold);
    const fps = await rate(page, 5);
    const on = await page.evaluate(() => Module.ccall('dezhban_crowd_enemies', 'number', [], []));
    const s = await sample(browser, page, cdp);
    return { fps, on, canvas: s.canvas, wasm: s.wasm, written: s.written, renderer: s.renderer };
  } finally {
    await browser.close();
  }
}

// Where the page's main thread spends 5 s of the crowded battle (device scale 2, the ratio
// held, the processor slowed 4 times): the game's WebAssembly code, the browser's own calls
// (WebGL above all), the page's JavaScript (the SDL and WebGL glue), the garbage collector,
// idle time and the rest ("(program)": the browser's own work between them), from Chromium's
// sampling profiler.
async function crowdProfile(build, enemies) {
  const browser = await launch();
  try {
    const { page, cdp } = await crowdPage(browser, build, 2, enemies, 4, true);
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 500 });
    await cdp.send('Profiler.start');
    await page.waitForTimeout(5000);
    const { profile } = await cdp.send('Profiler.stop');
    const kind = {};
    for (const n of profile.nodes) {
      const f = n.callFrame;
      kind[n.id] = f.url.endsWith('.wasm') || f.url.startsWith('wasm://') ? 'wasm'
          : f.url ? 'js'
          : f.functionName === '(idle)' ? 'idle'
          : f.functionName === '(garbage collector)' ? 'gc'
          : f.functionName.startsWith('(') ? 'other' : 'webgl';  // the browser's own calls
    }
    const time = { wasm: 0, webgl: 0, js: 0, gc: 0, idle: 0, other: 0 };
    profile.samples.forEach((id, i) => { time[kind[id]] += profile.timeDeltas[i] || 0; });
    const all = Object.values(time).reduce((a, b) => a + b, 0) || 1;
    const share = {};
    for (const k of Object.keys(time)) share[k] = 100 * time[k] / all;
    return share;
  } finally {
    await browser.close();
  }
}

const median = xs => {
  const v = xs.filter(x => !Number.isNaN(x)).sort((a, b) => a - b);
  if (!v.length) return NaN;
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};

(async () => {
  const opt = args();
  for (const b of opt.builds) await pages(b);
  const rows = {};  // "what|label" -> list of samples
  const keep = (what, label, s) => (rows[what + '|' + label] = rows[what + '|' + label] || []).push(s);
  for (let run = 1; run <= opt.runs; run++) {
    const order = run % 2 ? opt.builds : [...opt.builds].reverse();
    if (!opt.only || opt.only === 'memory') {
      for (const scale of [3, 1]) {
        for (const b of order) {
          const g = await gameMemory(b, scale);
          keep('menu, scale ' + scale, b.label, g.menu);
          keep('level 1 after 10 s, scale ' + scale, b.label, g.level);
          console.log(`run ${run}, ${b.label}, scale ${scale}, menu: ${describe(g.menu)}`);
          console.log(`run ${run}, ${b.label}, scale ${scale}, level 1 after 10 s: ${describe(g.level)}`);
        }
        for (const b of order) {
          const c = await crowdMemory(b, scale);
          keep('crowd of 400, scale ' + scale, b.label, c);
          console.log(`run ${run}, ${b.label}, scale ${scale}, crowd of 400 after 10 s: ${describe(c)}`);
        }
      }
    }
    if (!opt.only || opt.only === 'frames') {
      const blank = await blankRate(4);
      keep('blank page, processor / 4', 'page', { fps: blank });
      console.log(`run ${run}, blank page, processor slowed 4 times: ${blank.toFixed(1)} frames per second`);
      for (const enemies of [200, 400, 800, 1600]) {
        for (const b of order) {
          const c = await crowdRate(b, enemies);
          keep('crowd of ' + enemies + ', scale 3, processor / 4', b.label, c);
          console.log(`run ${run}, ${b.label}, crowd of ${enemies} (${c.on} on the field), scale 3, processor ` +
                      `slowed 4 times: ${c.fps.toFixed(1)} frames per second, drawn at ${c.canvas}; wasm memory ` +
                      `${c.wasm.toFixed(1)} MiB, written to ${c.written.toFixed(1)} MiB, renderer ${c.renderer.toFixed(1)} MiB`);
        }
      }
    }
    if (opt.only === 'profile') {
      for (const enemies of [400, 1600]) {
        for (const b of order) {
          const p = await crowdProfile(b, enemies);
          console.log(`run ${run}, ${b.label}, crowd of ${enemies}, scale 2, ratio held, processor slowed 4 times, ` +
                      'main thread: ' + Object.entries(p).map(([k, v]) => k + ' ' + v.toFixed(1) + ' %').join(', '));
        }
      }
    }
    // The same pixels for every build: device scale 2, the ratio held where the page starts it.
    if (!opt.only || opt.only === 'held') {
      for (const enemies of [400, 800, 1600]) {
        for (const b of order) {
          const c = await crowdRate(b, enemies, 2, true);
          keep('crowd of ' + enemies + ', scale 2 held, processor / 4', b.label, c);
          console.log(`run ${run}, ${b.label}, crowd of ${enemies} (${c.on} on the field), scale 2, ratio held, ` +
                      `processor slowed 4 times: ${c.fps.toFixed(1)} frames per second, drawn at ${c.canvas}`);
        }
      }
    }
  }
  console.log(`\nmedians of ${opt.runs} runs:`);
  for (const [key, list] of Object.entries(rows)) {
    const [what, label] = key.split('|');
    const m = k => median(list.map(s => s[k]));
    if (list[0].fps !== undefined) {
      console.log(`${what}, ${label}: ${m('fps').toFixed(1)} frames per second (` +
                  list.map(s => s.fps.toFixed(1)).join(', ') + ')' +
                  (list[0].canvas ? ', drawn at ' + list.map(s => s.canvas).join(', ') : ''));
    } else {
      console.log(`${what}, ${label}: wasm memory ${m('wasm').toFixed(1)} MiB, written to ${m('written').toFixed(1)} ` +
                  `MiB, JS heap ${m('jsUsed').toFixed(1)} MiB, page's own measure ${m('agent').toFixed(1)} MiB, ` +
                  `renderer ${m('renderer').toFixed(1)} MiB (peak ${m('rendererPeak').toFixed(1)}, private ` +
                  `${m('rendererPrivate').toFixed(1)}), GPU process ` +
                  `${m('gpu').toFixed(1)} MiB (peak ${m('gpuPeak').toFixed(1)})`);
    }
  }
  for (const b of opt.builds) b.server.close();
})().catch(e => { console.log('memory and frame benchmark failed: ' + e.message); process.exit(1); });
