// The web app's figures: what goes over the wire (raw and gzipped), the headless game's speed in
// wasm under node against the native runner, the time from load to the first frame on
// localhost, and the page's frames per second at 1080 x 2340 in headless chromium (which draws
// on the CPU: not a phone's figure).
//
//   node web/test/report.mjs WEB_BUILD NATIVE_HEADLESS NODE_MODULES
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const [build, native, modules] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(modules), 'x.js'));
const puppeteer = require('puppeteer-core');
const here = path.dirname(new URL(import.meta.url).pathname);
const dist = path.join(build, 'dist');
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

let raw = 0, gz = 0;
console.log('| file | raw | gzipped |\n|---|---:|---:|');
for (const f of fs.readdirSync(dist).filter((f) => !f.endsWith('.gz') && f !== 'build-id.txt').sort()) {
  const r = fs.statSync(path.join(dist, f)).size;
  const g = fs.existsSync(path.join(dist, f + '.gz')) ? fs.statSync(path.join(dist, f + '.gz')).size : r;
  raw += r;
  gz += g;
  console.log(`| ${f} | ${kb(r)} | ${kb(g)} |`);
}
console.log(`| everything over the wire | ${kb(raw)} | ${kb(gz)} (goal: 1536 KB) |\n`);

function timed(cmd, args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wavetap-report-'));
  const t = process.hrtime.bigint();
  execFileSync(cmd, [...args, '--bot', '--seconds', '3600', '--seed', '7', '--data-dir', dir], { stdio: ['ignore', 'ignore', 'ignore'] });
  fs.rmSync(dir, { recursive: true, force: true });
  return Number(process.hrtime.bigint() - t) / 1e9;
}
const best = (f) => Math.min(f(), f(), f());
const nativeSeconds = best(() => timed(native, []));
const wasmSeconds = best(() => timed(process.execPath, ['--no-experimental-fetch', path.join(build, 'bin', 'wavetap_headless.js')]));
console.log(`headless game, 3600 s of game time (seed 7, best of 3, node's start included): ` +
            `native ${nativeSeconds.toFixed(2)} s, wasm ${wasmSeconds.toFixed(2)} s: ` +
            `${(wasmSeconds / nativeSeconds).toFixed(2)}x slower (goal: 2x)`);

const server = spawn(process.execPath, [path.join(here, '..', 'serve.mjs'), dist, '127.0.0.1', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve) => server.stdout.on('data', (d) => {
  const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(d));
  if (m) resolve(m[0]);
}));
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'wavetap-chromium-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'],
});
try {
  const page = await browser.newPage();
  await page.emulate({ viewport: { width: 360, height: 780, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
                       userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile' });
  // The first load fills the service worker's cache; the second is the one a returning player sees.
  const firstFrame = async () => {
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    await page.waitForSelector('body[data-game=started]', { timeout: 30000 });
    return page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(performance.now()))));
  };
  const cold = await firstFrame();
  const warm = await firstFrame();
  console.log(`load to first frame on localhost, 360 x 780 at 3x: ${(cold / 1000).toFixed(2)} s the first time, ` +
              `${(warm / 1000).toFixed(2)} s from the service worker's copy (goal: 1.5 s)`);

  await page.emulate({ viewport: { width: 1080, height: 2340, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
                       userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile' });
  await page.goto(url + '?bot');
  await page.waitForSelector('body[data-game=started]', { timeout: 30000 });
  await new Promise((r) => setTimeout(r, 8000));  // into the run: the autoplayer plays
  const fps = await page.evaluate(() => new Promise((resolve) => {
    let frames = 0;
    const start = performance.now();
    const tick = () => {
      frames++;
      if (performance.now() - start < 5000) requestAnimationFrame(tick);
      else resolve(frames / ((performance.now() - start) / 1000));
    };
    requestAnimationFrame(tick);
  }));
  console.log(`frames per second of the page at 1080 x 2340 with the autoplayer in a run, headless chromium ` +
              `(SwiftShader, on the CPU): ${fps.toFixed(1)}`);
} finally {
  await browser.close();
  server.kill('SIGTERM');
  fs.rmSync(profile, { recursive: true, force: true });
}
