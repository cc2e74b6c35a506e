// The browser build in headless Chromium (Debian's, WebGL on SwiftShader): the page served with
// and without cross-origin isolation, the player's start-up and first scene on the screen,
// input reaching it, the end of a run, and files kept across a reload.
//
//   node tests/host/WebPlayerTest.mjs BUILD_WEB_DIR [SCREENSHOT_DIR]
//
// playwright-core is taken from BUILD_WEB_DIR/node (scripts/test.sh installs it there).
// Prints one line per case and "N passed, N failed"; exits 0 with a "skipped:" line when
// Chromium cannot start here.
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const webDir = process.argv[2];
if (!webDir) {
  console.error('usage: node WebPlayerTest.mjs BUILD_WEB_DIR [SCREENSHOT_DIR]');
  process.exit(2);
}
const shotDir = process.argv[3] || path.join(webDir, 'test-screenshots');
const here = path.dirname(fileURLToPath(import.meta.url));
const { serveFolder } = await import(path.join(here, '..', '..', 'host', 'web', 'serve.mjs'));
const { chromium } = createRequire(path.join(path.resolve(webDir), 'node', 'package.json'))('playwright-core');

// RGBA rows of an 8-bit RGBA or RGB PNG, enough for the player's and Chromium's screenshots.
function decodePng(bytes) {
  let offset = 8;
  let width = 0, height = 0, channels = 4;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('ascii', offset + 4, offset + 8);
    const chunk = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      channels = chunk[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(chunk);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 4; ++k) {
        out[(y * width + x) * 4 + k] = k < channels ? line[x * channels + k] : 255;
      }
    }
    previous = line;
  }
  return { width, height, pixel: (x, y) => [...out.subarray((y * width + x) * 4, (y * width + x) * 4 + 3)] };
}

const results = [];
async function check(name, body) {
  try {
    await body();
    results.push(true);
    console.log(`[ OK ] ${name}`);
  } catch (error) {
    results.push(false);
    console.log(`[FAIL] ${name}: ${error.message}`);
  }
}
function expect(condition, message) {
  if (!condition) throw new Error(message);
}

const userData = mkdtempSync(path.join(tmpdir(), 'rinto-chromium-'));
const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader',
  '--autoplay-policy=no-user-gesture-required'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
let context;
try {
  context = await chromium.launchPersistentContext(userData, {
    executablePath: process.env.RINTO_CHROMIUM || '/usr/bin/chromium', headless: true, args,
    viewport: { width: 1280, height: 720 },
  });
} catch (error) {
  console.log(`skipped: Chromium cannot start here (${error.message.split('\n')[0]})`);
  rmSync(userData, { recursive: true, force: true });
  process.exit(0);
}

// The transport checks' server faults (tests/web/WebChecks.cpp).
const kIsolation = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' };
const large = Buffer.alloc(3 << 20);
for (let i = 0; i < large.length; ++i) large[i] = (i * 7 + (i >> 9)) & 0xff;
const faults = {
  '/faults/ok': (q, r) => r.writeHead(200, { 'Content-Length': 11, ...kIsolation }).end(q.method === 'HEAD' ? undefined : 'hello world'),
  '/faults/large': (q, r) => r.writeHead(200, { 'Content-Length': large.length, ...kIsolation }).end(q.method === 'HEAD' ? undefined : large),
  '/faults/missing': (q, r) => r.writeHead(404, kIsolation).end('no'),
  // Chunked: no Content-Length at all.
  '/faults/nolength': (q, r) => { r.writeHead(200, kIsolation); r.write('some'); r.end(' text'); },
  '/faults/short': (q, r) => {
    r.writeHead(200, { 'Content-Length': 100, ...kIsolation });
    r.write('only ten b');
    setTimeout(() => r.socket.destroy(), 100);
  },
  '/faults/stall': (q, r) => {
    r.writeHead(200, { 'Content-Length': 100, ...kIsolation });
    r.write('a start');
    const timer = setTimeout(() => r.socket.destroy(), 30000);
    r.on('close', () => clearTimeout(timer));
  },
};
const isolated = await serveFolder(webDir, 0, true, faults);
const plain = await serveFolder(webDir, 0, false);
await mkdir(shotDir, { recursive: true });

// Opens the player with `flags`, `files` written into its file system before main.
async function open(base, flags, files = {}, program = '') {
  const page = await context.newPage();
  const log = [];
  page.on('console', (message) => log.push(message.text()));
  page.on('pageerror', (error) => log.push('pageerror: ' + error.message));
  await page.addInitScript((given) => { window.rintoFiles = given; }, files);
  await page.goto(base + 'index.html?args=' + encodeURIComponent(flags.join(' ')) +
    (program ? '&program=' + program : ''));
  return { page, log };
}
async function waitFor(page, predicate, what, timeoutMs = 60000) {
  try {
    await page.waitForFunction(predicate, null, { timeout: timeoutMs, polling: 100 });
  } catch {
    throw new Error(`timed out waiting for ${what}`);
  }
}

await check('without cross-origin isolation the page says why it cannot start', async () => {
  const { page } = await open(plain.base, []);
  const status = await page.textContent('#status');
  expect(status.includes('COOP/COEP'), `status line is "${status}"`);
  expect(!(await page.evaluate(() => !!window.Module)), 'the player was started');
  await page.close();
});

// The title after the first boot: the sky left of the logo is blue, the grass green and the
// frame purple; swapped channels would show the sky red. Polls the page until it shows.
async function waitForTitle(page, timeoutMs = 90000) {
  const marks = [[0.15, 0.33, ([r, , b]) => b > r + 25], [0.2, 0.85, ([r, g, b]) => g > r + 25 && g > b + 25],
    [0.01, 0.5, ([r, , b]) => r > b]];
  const started = Date.now();
  let seen = '';
  while (Date.now() - started < timeoutMs) {
    const image = decodePng(await page.screenshot());
    const got = marks.map(([fx, fy]) => image.pixel(Math.floor(fx * (image.width - 1)), Math.floor(fy * (image.height - 1))));
    seen = got.map((c) => c.join(',')).join(' ');
    if (got.every((c, i) => marks[i][2](c)) && (await traceHas(page, '# scene Title'))) return;
    await page.waitForTimeout(500);
  }
  throw new Error(`the title did not show (last seen ${seen})`);
}
async function traceHas(page, line) {
  return page.evaluate((l) => {
    try { return window.Module.FS.readFile('/trace.txt', { encoding: 'utf8' }).split('\n').includes(l); } catch { return false; }
  }, line);
}
// Repeats `act` until the story starts: the first input answers the title's prompt, a later
// one reaches the menu once it has come in.
async function untilStory(page, act, what, timeoutMs = 60000) {
  const started = Date.now();
  while (Date.now() - started < timeoutMs) {
    await act();
    await page.waitForTimeout(700);
    if (await traceHas(page, '# scene ADV')) return;
  }
  throw new Error(`${what} did not start the story`);
}

await check('first boot downloads over fetch and shows the first scene in WebGL, RGBA, with Web Audio', async () => {
  // A link cannot point the page at another content server.
  const { page, log } = await open(isolated.base,
    ['--fixed-step', '--set', 'server-url=http://127.0.0.1:9/', '--seed', '7', '--trace', '/trace.txt']);
  await waitFor(page, () => window.rinto && window.rinto.log.some((l) => l.startsWith('Local XML Updating')),
    'the first installation');
  await writeFile(path.join(shotDir, 'web-first-boot.png'), await page.screenshot());
  await waitForTitle(page);
  await writeFile(path.join(shotDir, 'web-title.png'), await page.screenshot());
  const text = log.join('\n');
  for (const line of ['Application initialize completed.', 'TextureFormat : no BGRA textures, using RGBA',
    'DisplaySize : 960, 540', 'page: --set is not taken from the address', isolated.base + 'release/first-common.rom', isolated.base + 'release/data0-common.rom']) {
    expect(text.includes(line), `no "${line}" in the log:\n${text}`);
  }
  const failures = log.filter((l) => /DepthStencil|failed|abort|エラー/i.test(l) && !l.startsWith('storage : write-back'));
  expect(failures.length === 0, `a failure was logged:\n${failures.join('\n')}`);
  // The installed archives reach the browser's storage.
  await page.waitForFunction(() => window.rinto.syncs > 0 && !window.rinto.syncing, null,
    { timeout: 20000, polling: 100 }).catch(() => {});
  expect(await page.evaluate(() => window.rinto.syncs) > 0, 'the installation was never written back');
  // The sound goes to Web Audio (this browser may start it without a touch).
  const audio = await page.evaluate(() => {
    const sdl = window.Module.SDL2;
    return sdl && sdl.audioContext ? sdl.audioContext.state + ' ' + sdl.audioContext.sampleRate : 'none';
  });
  expect(/^running \d+$/.test(audio), `the audio context is ${audio}`);
  // The page answers the GL state the host saves from a copy; the copy must be what the
  // context itself holds, or the host would restore wrong state.
  const wrong = await page.evaluate(() => {
    const gl = window.rinto.gl;
    const real = (pname) => WebGLRenderingContext.prototype.getParameter.call(gl, pname);
    const show = (v) => (ArrayBuffer.isView(v) ? Array.from(v).join(',') : String(v));
    return Object.keys(gl.rintoShadowed).map(Number)
      .filter((pname) => show(gl.getParameter(pname)) !== show(real(pname)))
      .map((pname) => `0x${pname.toString(16)}: ${show(gl.getParameter(pname))} kept, ${show(real(pname))} real`);
  });
  expect(wrong.length === 0, `the kept GL state differs from the context's: ${wrong.join('; ')}`);
  await page.close();
});

await check('a click and a key reach the game', async () => {
  // The new story's banner is the rightmost, at (1344, 568) to (1472, 1008) of the logical screen.
  const { page } = await open(isolated.base, ['--fixed-step', '--seed', '7', '--trace', '/trace.txt']);
  await waitForTitle(page);
  const view = page.viewportSize();
  await untilStory(page, () => page.mouse.click(view.width * 1408 / 1920, view.height * 788 / 1080), 'a click');
  await writeFile(path.join(shotDir, 'web-after-click.png'), await page.screenshot());
  await page.close();
  const keyed = await open(isolated.base, ['--fixed-step', '--seed', '7', '--trace', '/trace.txt']);
  await waitForTitle(keyed.page);
  await untilStory(keyed.page, async () => {
    await keyed.page.keyboard.press('ArrowRight');
    await keyed.page.keyboard.press('Enter');
  }, 'the keys');
  await keyed.page.close();
});

// The desktop build beside this one: its player and its demo content.
const buildDir = process.env.RINTO_BUILD_DIR || path.join(here, '..', '..', 'build');

await check('a new story with scripted answers writes the desktop\'s trace and a save that outlives a reload', async () => {
  const desktop = path.join(buildDir, 'rinto-game');
  if (!existsSync(desktop)) {
    console.log(`       skipped: no desktop player at ${desktop} to compare with`);
    return;
  }
  // The first 40 seconds of the story: the whole of it takes minutes on a software renderer.
  const flags = ['--new-game', '--auto', '--answers', '1,1', '--seed', '7', '--frames', '2400'];
  const scratch = mkdtempSync(path.join(tmpdir(), 'rinto-trace-'));
  // Both first boot from the same published tree: the desktop from its files, the browser from
  // the page's server.
  const server = 'file://' + path.resolve(buildDir, 'server') + '/';
  // The desktop goes further in the story (its first boot takes other frames than the page's):
  // the page's trace must begin the desktop's.
  const run = spawnSync(desktop, ['--headless', '--size', '480x270', ...flags, '--frames', '6000', '--trace', path.join(scratch, 'trace.txt'), '--data-dir',
    path.join(scratch, 'data'), '--set', `server-url=${server}release/`, '--set', `test-server-url=${server}test/`],
  { encoding: 'utf8', timeout: 240000 });
  expect(run.status === 0, `the desktop player ended with ${run.status}: ${run.stderr}`);
  const expected = readFileSync(path.join(scratch, 'trace.txt'), 'utf8');
  rmSync(scratch, { recursive: true, force: true });
  const { page, log } = await open(isolated.base, ['--fixed-step', ...flags, '--trace', '/trace.txt']);
  await waitFor(page, () => window.rinto && window.rinto.exitStatus !== null, 'the end of the run', 240000);
  expect(await page.evaluate(() => window.rinto.exitStatus) === 0, `the run failed:\n${log.join('\n')}`);
  const trace = await page.evaluate(() => window.Module.FS.readFile('/trace.txt', { encoding: 'utf8' }));
  // The frame a line falls in follows the background reads, which finish when they finish;
  // every command, its order and the notes of scenes, seeds and saves must agree.
  const lines = (text) => text.split('\n').filter((line) => line && !line.startsWith('# frame '));
  const got = lines(trace);
  const want = lines(expected);
  const first = got.findIndex((line, i) => line !== want[i]);
  expect(first < 0 && got.length >= 20 && got.includes('# scene ADV'), `the traces part at line ${first + 1}: "${got[first]}" in the ` +
    `browser, "${want[first]}" on the desktop (${got.length} and ${want.length} lines)`);

  // The story's save, written by the player's own atomic replace, is in the browser's storage
  // once written back, and the next visit of the page finds it.
  const saved = '/rinto/Documents/SAVEDATA';
  const read = (file) => page.evaluate((f) => {
    try { return Array.from(window.Module.FS.readFile(f)).join(','); } catch { return null; }
  }, file);
  const bytes = await read(saved);
  expect(bytes !== null, `the browser run left no ${saved}`);
  await page.waitForFunction(() => window.rinto.syncs > 0 && !window.rinto.syncing, null,
    { timeout: 10000, polling: 100 }).catch(() => {});
  await page.reload();
  await waitFor(page, () => window.rinto && window.rinto.ready, 'the runtime after the reload');
  expect(await read(saved) === bytes, 'after a reload the save is gone or changed');
  await page.close();
});

// A movie of the desktop build's demo content, for the movie player's check.
const movieFile = path.join(buildDir, 'game', 'work', 'data1-common', 'movie', 'hoshi.mp4');
const movie = await readFile(movieFile).catch(() => null);

await check('the fetch transport and the movie player work as the runtime uses them', async () => {
  if (!movie) console.log(`       skipped: the movie check, no ${movieFile}`);
  const { page, log } = await open(isolated.base, [isolated.base + 'faults/', ...(movie ? ['/movie.mp4'] : [])],
    movie ? { '/movie.mp4': Array.from(movie) } : {}, 'checks');
  await waitFor(page, () => window.rinto && window.rinto.exitStatus !== null, 'the end of the checks', 120000);
  for (const line of log.filter((l) => /^\[(?: OK |FAIL)\]/.test(l))) console.log('       ' + line);
  expect(log.some((line) => /^\d+ passed, 0 failed$/.test(line)), `the checks failed:\n${log.join('\n')}`);
  expect(await page.evaluate(() => window.rinto.exitStatus) === 0, 'the checks ended with failures');
  await page.close();
});

await check('a file replaced in the persistent folder survives a reload', async () => {
  const { page } = await open(isolated.base, []);
  await waitFor(page, () => window.rinto && window.rinto.ready, 'the runtime');
  const before = await page.evaluate(() => window.rinto.syncs);
  await page.evaluate(() => {
    const FS = window.Module.FS;
    FS.writeFile('/rinto/Documents/KEEP.tmp', 'kept across a reload');
    FS.rename('/rinto/Documents/KEEP.tmp', '/rinto/Documents/KEEP');
  });
  await page.waitForFunction((count) => window.rinto.syncs > count && !window.rinto.syncing, before,
    { timeout: 10000, polling: 100 }).catch(() => {});
  expect(await page.evaluate((count) => window.rinto.syncs > count, before), 'no write-back after the rename');
  await page.reload();
  await waitFor(page, () => window.rinto && window.rinto.ready, 'the runtime after the reload');
  const kept = await page.evaluate(() => {
    try { return window.Module.FS.readFile('/rinto/Documents/KEEP', { encoding: 'utf8' }); } catch { return null; }
  });
  expect(kept === 'kept across a reload', `after the reload the file holds ${JSON.stringify(kept)}`);
  await page.close();
});

await context.close();
isolated.server.close();
plain.server.close();
rmSync(userData, { recursive: true, force: true });
const passed = results.filter((ok) => ok).length;
console.log(`${passed} passed, ${results.length - passed} failed`);
process.exit(passed === results.length ? 0 : 1);
