// The browser build's costs in headless Chromium: the time from opening the page to the end of
// the player's start-up (the first visit downloads the content; the later ones find it in the
// browser's storage), and, once the first boot is over and the first scene runs with nobody
// touching it, the CPU the page's process uses (its main thread and workers) and how much of the
// time its main thread is busy (running or waiting inside a task, for instance for the GPU
// process).
//
//   node bench/WebPlayerBench.mjs BUILD_WEB_DIR [SECONDS]
//
// playwright-core is taken from BUILD_WEB_DIR/node, as for tests/host/WebPlayerTest.mjs. Chromium
// draws WebGL with SwiftShader here, in its GPU process; that work is not counted in the page.
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const webDir = process.argv[2];
const seconds = Number(process.argv[3] || 5);
if (!webDir) {
  console.error('usage: node bench/WebPlayerBench.mjs BUILD_WEB_DIR [SECONDS]');
  process.exit(2);
}
const here = path.dirname(fileURLToPath(import.meta.url));
const { serveFolder } = await import(path.join(here, '..', 'host', 'web', 'serve.mjs'));
const { chromium } = createRequire(path.join(path.resolve(webDir), 'node', 'package.json'))('playwright-core');

const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader',
  '--autoplay-policy=no-user-gesture-required'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({
  executablePath: process.env.RINTO_CHROMIUM || '/usr/bin/chromium', headless: true, args,
});
const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
const system = await browser.newBrowserCDPSession();
// CPU seconds of every renderer process (one page runs here).
const rendererCpu = async () => (await system.send('SystemInfo.getProcessInfo')).processInfo
  .filter((p) => p.type === 'renderer').reduce((sum, p) => sum + p.cpuTime, 0);
const { server, base } = await serveFolder(webDir, 0, true);

const runs = [];
for (let run = 0; run < 3; ++run) {
  const page = await context.newPage();
  const started = Date.now();
  await page.goto(base + 'index.html?args=' + encodeURIComponent(process.env.RINTO_BENCH_ARGS || ''));
  await page.waitForFunction(() => window.rinto && window.rinto.log.some((l) => l.includes('initialize completed')),
    null, { timeout: 120000, polling: 10 });
  const initialized = Date.now() - started;
  runs.push(initialized);
  if (run < 2) {
    await page.close();
    continue;
  }
  // Past the first boot, which finds everything installed, into the first scene.
  await page.waitForTimeout(8000);
  const session = await context.newCDPSession(page);
  await session.send('Performance.enable');
  const metric = async (name) => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
  const busyBefore = await metric('TaskDuration');
  const clockBefore = await metric('Timestamp');
  const cpuBefore = await rendererCpu();
  await page.waitForTimeout(seconds * 1000);
  const cpu = (await rendererCpu()) - cpuBefore;
  const busy = (await metric('TaskDuration')) - busyBefore;
  const clock = (await metric('Timestamp')) - clockBefore;
  const frames = await page.evaluate(() => new Promise((resolve) => {
    let count = 0;
    const start = performance.now();
    const step = () => (++count === 60 ? resolve(60000 / (performance.now() - start)) : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }));
  console.log(`while the first scene runs (${clock.toFixed(1)} s): page process ${(cpu / clock).toFixed(3)} cores, ` +
    `main thread busy ${(100 * busy / clock).toFixed(0)} % of the time, ${frames.toFixed(1)} frames a second`);
  await page.close();
}
console.log(`open to start-up complete: ${runs[0]} ms on the first visit, then ${runs.slice(1).join(' and ')} ms`);
await browser.close();
server.close();
