// The web app in a real browser: Debian's chromium, headless, as a phone (360 x 780 CSS px at 3
// device pixels per CSS px, touch). A player's path through it: the start screen draws, silent
// until the first touch, which starts the sound; taps on Play and New Game reach wave 1; the wave
// banner vibrates; a tap strikes and is heard; muted, nothing is heard; the back gesture closes
// the shop; the canvas follows the phone turned and back; the page hidden saves; a reload keeps
// the save (Continue enabled) and the mute, and the sound comes back unmuted; a save IndexedDB
// refuses half way leaves the old save whole; a second tab of the game says it will not be saved
// and changes nothing of the save, also once the first tab is closed, and holds it once reloaded
// alone; with the server stopped the page still starts; the browser finds the manifest installable.
//
//   node web/test/page-test.mjs DIST NODE_MODULES [SCREENSHOT_DIR]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

const [dist, modules, shots] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(modules), 'x.js'));
const puppeteer = require('puppeteer-core');
const here = path.dirname(new URL(import.meta.url).pathname);

const phone = {
  viewport: { width: 360, height: 780, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
             'Chrome/156.0.0.0 Mobile Safari/537.36',
};
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function startServer() {
  const server = spawn(process.execPath, [path.join(here, '..', 'serve.mjs'), dist, '127.0.0.1', '0'],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    server.stdout.on('data', (d) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(d));
      if (m) resolve({ server, url: m[0] });
    });
    server.on('exit', (code) => reject(new Error(`the server ended (${code})`)));
  });
}

// The colours of a PNG screenshot (8-bit RGB or RGBA, not interlaced), sampled on a grid.
function colours(png) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < png.length) {
    const len = png.readUInt32BE(pos), type = png.toString('ascii', pos + 4, pos + 8);
    const data = png.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  const seen = new Set();
  for (let y = 0; y < height; y += 7)
    for (let x = 0; x < width; x += 7) {
      const i = y * stride + x * channels;
      seen.add((out[i] << 16) | (out[i + 1] << 8) | out[i + 2]);
    }
  return seen.size;
}

async function probe(page, object = '') {
  return JSON.parse(await page.evaluate((o) => Module.ccall('wavetap_probe', 'string', ['string'], [o]), object));
}
async function waitFor(page, what, test, seconds = 20, object = '') {
  const end = Date.now() + seconds * 1000;
  let last = {};
  while (Date.now() < end) {
    try {
      last = await probe(page, object);
      if (test(last)) return last;
    } catch (e) {
      last = { error: String(e) };
    }
    await sleep(100);
  }
  check(false, `${what} (last seen: ${JSON.stringify(last).slice(0, 300)})`);
  return null;
}
// A real touch on a UI object, where the game shows it, once it is shown and on top.
async function tapObject(page, object) {
  const p = await waitFor(page, `${object} shown`, (s) => s.object && s.object.shown && s.object.onTop, 15, object);
  if (!p) return false;
  await page.touchscreen.tap(p.object.x, p.object.y);
  return true;
}
async function started(page, seconds = 20) {
  try {
    await page.waitForSelector('body[data-game=started]', { timeout: seconds * 1000 });
    return true;
  } catch {
    return false;
  }
}
async function savesSettled(page) {
  await page.waitForFunction(() => Module.savesSettled && Module.savesSettled(), { timeout: 10000 });
}
async function shot(page, name) {
  const png = await page.screenshot({ type: 'png' });
  if (shots) fs.writeFileSync(path.join(shots, `${name}.png`), png);
  return png;
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'wavetap-chromium-'));
let { server, url } = await startServer();
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  // A phone's browser plays no sound before the player's hand (the desktop's may).
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
         '--autoplay-policy=user-gesture-required', '--no-first-run', '--no-default-browser-check'],
});

// What a page of the game needs before it loads: the vibration, as the page asks for it (headless
// chromium has no motor to shake), and a meter on the sound. Every node the page connects to the
// speakers passes through the meter, which keeps the loudest sample that went by since asked.
async function asAPhone(page) {
  await page.emulate(phone);
  await page.evaluateOnNewDocument(() => {
    window.buzzes = [];
    navigator.vibrate = (ms) => { window.buzzes.push(ms); return true; };

    // A phone's rule for sound, which headless chromium does not keep (a page opened through its
    // DevTools counts as touched from the start, whatever --autoplay-policy says): a page's sound
    // is suspended until the player's hand, and only a call within the few seconds after the end
    // of a tap, a click or a key resumes it (the start of a touch does not count).
    window.soundContexts = [];
    window.soundPeak = 0;
    let activated = -Infinity;
    const activation = (e) => {
      if (e.type !== 'pointerdown' && e.type !== 'pointerup') activated = performance.now();
      else if ((e.pointerType === 'mouse') === (e.type === 'pointerdown')) activated = performance.now();
    };
    for (const type of ['keydown', 'mousedown', 'pointerdown', 'pointerup', 'touchend'])
      window.addEventListener(type, activation, { capture: true });
    const allowed = () => performance.now() - activated < 5000;
    const Context = window.AudioContext;
    window.AudioContext = class extends Context {
      constructor(...args) {
        super(...args);
        this.allowed = allowed();
        const hold = () => { if (!this.allowed && this.state === 'running') super.suspend(); };
        this.addEventListener('statechange', hold);
        hold();
        window.soundContexts.push(this);
      }
      resume() {
        if (!allowed()) return new Promise(() => {});
        this.allowed = true;
        return super.resume();
      }
    };
    const connect = AudioNode.prototype.connect;
    const meters = new WeakMap();
    AudioNode.prototype.connect = function (target, ...rest) {
      if (!(target instanceof AudioDestinationNode) || meters.get(this.context) === this)
        return connect.call(this, target, ...rest);
      let meter = meters.get(this.context);
      if (!meter) {
        meter = this.context.createScriptProcessor(1024, 2, 2);
        meter.onaudioprocess = (e) => {
          for (let c = 0; c < e.outputBuffer.numberOfChannels; c++) {
            const input = e.inputBuffer.getChannelData(c);
            e.outputBuffer.getChannelData(c).set(input);
            for (let i = 0; i < input.length; i++) window.soundPeak = Math.max(window.soundPeak, Math.abs(input[i]));
          }
        };
        meters.set(this.context, meter);
        connect.call(meter, target);
      }
      return connect.call(this, meter, ...rest);
    };
  });
}
const soundStates = (page) => page.evaluate(() => window.soundContexts.map((c) => c.state));
const soundRuns = (page) => page.waitForFunction(() => window.soundContexts.some((c) => c.state === 'running'),
                                                 { timeout: 5000 }).then(() => true, () => false);
// The loudest sample that reached the speakers since the last call (after the sound of what
// happened so far has had time to get through the page's buffers).
async function loudest(page) {
  await sleep(250);
  return page.evaluate(() => { const p = window.soundPeak; window.soundPeak = 0; return p; });
}
const audible = 0.01, silent = 0.001;  // -40 dB full scale and -60 dB
const errors = [];
try {
  let page = await browser.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  await asAPhone(page);
  if (shots) fs.mkdirSync(shots, { recursive: true });

  await page.goto(url);
  check(await started(page), 'the page starts the game');
  const start = await waitFor(page, 'the start screen shows Play', (s) => s.object && s.object.onTop, 20, 'MenuUI/Play');
  check(start && start.summary.scene === 'StartScreen', 'the first scene is the start screen');
  await sleep(500);
  check(colours(await shot(page, '1-start')) > 30, 'the start screen is drawn (the screenshot is not blank)');

  // Sound: none before the first touch; the first touch starts it. A first launch is silent until
  // asked, and the speaker invites the tap that turns the sound on.
  const untouched = await soundStates(page);
  check(untouched.every((state) => state !== 'running'), `no sound runs before a touch ${JSON.stringify(untouched)}`);
  const speaker = await waitFor(page, 'the speaker', (s) => s.object && s.object.found, 10, 'SoundButton/Caption');
  check(speaker && speaker.object.text === 'Tap for sound', `a first launch invites a tap for sound (${speaker && speaker.object.text})`);
  check(await tapObject(page, 'SoundButton'), 'a first touch, on the speaker');
  check(await soundRuns(page), `the first touch starts the sound ${JSON.stringify(await soundStates(page))}`);
  const on = await waitFor(page, 'the speaker says the sound is on', (s) => s.object && s.object.text === 'Sound on', 5,
                           'SoundButton/Caption');
  check(on !== null, 'the speaker turns the sound on');
  await loudest(page);

  check(await tapObject(page, 'MenuUI/Play'), 'a tap on Play');
  check(await tapObject(page, 'StartUI/NewGame'), 'a tap on New Game');
  const wave = await waitFor(page, 'wave 1 of a run', (s) => s.summary && s.summary.wave >= 1 && s.summary.scene !== 'StartScreen', 20);
  check(wave !== null, 'taps on Play and New Game reach wave 1');
  // An Android phone's browser buzzes at the wave's banner, with the vibration setting on.
  await page.waitForFunction(() => window.buzzes.length > 0, { timeout: 10000 }).catch(() => {});
  const buzzes = await page.evaluate(() => window.buzzes);
  check(buzzes.length > 0 && buzzes.every((ms) => ms > 0), `the wave's banner vibrates the phone ${JSON.stringify(buzzes)}`);

  // Strikes: taps on the field while the first enemies walk in, until one falls.
  const strikeUntilAKill = async (tab = page) => {
    const first = (await probe(tab)).summary.kills;
    for (let i = 0; i < 300; i++) {
      await tab.touchscreen.tap(180, 780 * 0.56);
      await sleep(80);
      if ((await probe(tab)).summary.kills > first) return true;
    }
    return false;
  };
  check(await strikeUntilAKill(), 'a tap strikes (an enemy falls to the taps)');
  const heard = await loudest(page);
  check(heard > audible, `the wave's horn, the hits and the fall are heard (peak ${heard.toFixed(4)})`);
  await shot(page, '2-run');

  // Muted in the settings panel, as a player does: the next enemy falls in silence.
  const setMute = async () => {
    const tapped = (await tapObject(page, 'DefaultMenu/SettingsButton')) && (await tapObject(page, 'SettingsPanel/Mute')) &&
                   (await tapObject(page, 'SettingsPanel/Close'));
    await sleep(600);  // what was already playing ends
    await loudest(page);
    return tapped;
  };
  check(await setMute(), 'taps on Settings, Mute sound and Close');
  check(await strikeUntilAKill(), 'strikes with the sound muted');
  const hush = await loudest(page);
  const running = (await soundStates(page)).includes('running');
  check(running && hush < silent, `muted, nothing reaches the running speakers (peak ${hush.toFixed(4)})`);

  // The phone's back gesture (a step back in the page's history) closes the topmost panel, as the
  // back key does, and the run goes on.
  check(await tapObject(page, 'DefaultMenu/Shop'), 'a tap on Shop');
  const shop = await waitFor(page, 'the shop open', (s) => s.object && s.object.shown, 10, 'UpgradesMenu');
  check(shop !== null, 'the shop opens');
  await page.evaluate(() => history.back());
  const closed = await waitFor(page, 'the shop closed by the back gesture', (s) => s.object && !s.object.shown, 10,
                               'UpgradesMenu');
  check(closed !== null && closed.summary.scene !== 'StartScreen', 'the back gesture closes the shop and the run goes on');

  // The phone turned on its side and back: the canvas follows the screen, and the bottom bar's
  // Shop stays where the finger finds it on each shape.
  for (const [w, h] of [[780, 360], [360, 780]]) {
    await page.setViewport({ ...phone.viewport, width: w, height: h });
    const turned = await waitFor(page, `Shop on a ${w} x ${h} screen`,
                                 (s) => s.object && s.object.onTop && s.object.x > 0 && s.object.x < w &&
                                        s.object.y > h / 2 && s.object.y < h, 10, 'DefaultMenu/Shop');
    check(turned !== null, `the canvas follows a ${w} x ${h} screen`);
  }

  // Hidden (another tab in front) is going to the background: the game saves.
  const other = await browser.newPage();
  await other.bringToFront();
  await sleep(300);
  await savesSettled(page);
  await other.close();
  await page.bringToFront();

  const savePath = await page.evaluate(() => {
    const find = (dir) => {
      for (const name of Module.FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const p = dir + '/' + name;
        if (Module.FS.isDir(Module.FS.stat(p).mode)) {
          const f = find(p);
          if (f) return f;
        } else if (name === 'PlayerStatsData.json') {
          return p;
        }
      }
      return null;
    };
    return find('/libsdl');
  });
  check(savePath !== null, 'the save file is in the IndexedDB folder');
  const read = (p) => page.evaluate((f) => { try { return Module.FS.readFile(f, { encoding: 'utf8' }); } catch { return null; } }, p);
  const saved = savePath ? await read(savePath) : null;

  await page.reload();
  check(await started(page), 'the page starts again after a reload');
  check(savePath !== null && (await read(savePath)) === saved, 'the reload reads back the save as written');
  // The run began with the sound on: the speaker saying it is off is the mute the save kept.
  const kept = await waitFor(page, 'the speaker saying the sound is off after the reload',
                             (s) => s.object && s.object.text === 'Sound off', 10, 'SoundButton/Caption');
  check(kept !== null, 'the reload keeps the mute');
  check(await tapObject(page, 'SoundButton'), 'a tap on the speaker, unmuting');
  check(await soundRuns(page), 'the first touch after the reload starts the sound');
  await loudest(page);
  check(await tapObject(page, 'MenuUI/Play'), 'a tap on Play after the reload');
  const cont = await waitFor(page, 'Continue shown', (s) => s.object && s.object.shown, 15, 'StartUI/Continue');
  check(cont && cont.object.interactable, 'the reload keeps the save: Continue is enabled');

  // A save that IndexedDB refuses part way: the old save stays whole, no half of the new one.
  if (check(await tapObject(page, 'StartUI/Continue'), 'a tap on Continue')) {
    await waitFor(page, 'the run again', (s) => s.summary && s.summary.scene !== 'StartScreen', 20);
    await savesSettled(page);
    const before = await read(savePath);
    check(await strikeUntilAKill(), 'strikes after Continue (progress the next save holds)');
    const back = await loudest(page);
    check(back > audible, `unmuted, the strikes are heard again (peak ${back.toFixed(4)})`);
    await page.evaluate(() => {
      // The first entry of every transaction is refused; the others would be taken.
      const put = IDBObjectStore.prototype.put;
      const refused = new WeakSet();
      IDBObjectStore.prototype.put = function (...args) {
        if (!refused.has(this.transaction)) {
          refused.add(this.transaction);
          throw new DOMException('the disk is full', 'QuotaExceededError');
        }
        return put.apply(this, args);
      };
      window.restorePut = () => { IDBObjectStore.prototype.put = put; };
    });
    const other2 = await browser.newPage();  // hidden again: a save, whose sync fails
    await other2.bringToFront();
    await sleep(300);
    await savesSettled(page);
    await other2.close();
    await page.bringToFront();
    const during = await read(savePath);
    check(during !== before, 'the save was written in the page (the sync had something to keep)');
    // What IndexedDB itself holds now: the save file's entry and any temporary file's.
    const stored = await page.evaluate((file) => new Promise((resolve, reject) => {
      const open = indexedDB.open('/libsdl');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const tx = open.result.transaction(['FILE_DATA'], 'readonly');
        const keys = tx.objectStore('FILE_DATA').getAllKeys();
        const entry = tx.objectStore('FILE_DATA').get(file);
        tx.onerror = () => reject(tx.error);
        tx.oncomplete = () => resolve({
          text: entry.result ? new TextDecoder().decode(entry.result.contents) : null,
          temporaries: keys.result.filter((k) => String(k).includes('.tmp.')),
        });
      };
    }), savePath);
    await page.evaluate(() => window.restorePut());
    check(stored.text === before && stored.temporaries.length === 0,
          'a refused sync leaves the old save whole in IndexedDB');
  }

  // A second tab of the game on the one save: it says at its start that it will not be saved,
  // and nothing it plays reaches the save the first tab wrote, also once the first tab is closed.
  // Reloaded alone, it holds the save again.
  const storedSave = (tab) => tab.evaluate((file) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/libsdl');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get(file);
      get.onerror = () => reject(get.error);
      get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.contents) : null);
    };
  }), savePath);
  const hide = async (tab) => {
    const blank = await browser.newPage();
    await blank.bringToFront();
    await sleep(300);
    if (await tab.evaluate(() => Module.holdsSave)) await savesSettled(tab);
    await blank.close();
  };
  const second = await browser.newPage();
  const logged = [];
  second.on('pageerror', (e) => errors.push(e.message));
  second.on('console', (m) => logged.push(m.text()));
  await asAPhone(second);
  await second.goto(url);  // the first tab hidden: it saves
  check(await started(second), 'a second tab of the game starts');
  await savesSettled(page);
  const firstSave = await storedSave(second);
  check(firstSave !== null && !(await second.evaluate(() => Module.holdsSave)) && (await page.evaluate(() => Module.holdsSave)),
        'the first tab holds the save, the second does not');
  const notice = await waitFor(second, 'the second tab\'s save notice', (s) => s.object && s.object.shown && s.object.text,
                               15, 'SaveNotice/Message');
  check(notice && notice.object.text.includes('This game will NOT be saved'),
        `the second tab says it will not be saved: ${JSON.stringify(notice && notice.object.text)}`);
  await sleep(300);
  await shot(second, '4-second-tab');
  const saysOff = logged.filter((line) => line.includes('Saving is off'));
  check(saysOff.length === 1, `the second tab logs one error ${JSON.stringify(saysOff)}`);
  check(await tapObject(second, 'SaveNotice/OK'), 'a tap on the notice\'s OK');
  check(await tapObject(second, 'MenuUI/Play'), 'a tap on Play in the second tab');
  // A new game, which would wipe the saved one if this tab could save.
  check((await tapObject(second, 'StartUI/NewGame')) && (await tapObject(second, 'ConfirmDialog/Yes')),
        'the second tab starts a new game over the saved one');
  await waitFor(second, 'the second tab\'s run', (s) => s.summary && s.summary.scene !== 'StartScreen', 20);
  check(await strikeUntilAKill(second), 'strikes in the second tab');
  await hide(second);
  check((await storedSave(page)) === firstSave, 'the second tab hidden saves nothing over the first tab\'s save');
  await shot(second, '5-second-tab-run');

  await page.close();  // the first tab goes, and with it its claim on the save
  await sleep(300);
  const lastSave = await storedSave(second);
  await second.bringToFront();
  check(await tapObject(second, 'PauseMenu/Resume'), 'a tap on Resume in the second tab (hidden, it paused)');
  check(await strikeUntilAKill(second), 'with the first tab closed, the second plays on');
  await hide(second);
  check((await storedSave(second)) === lastSave && !(await second.evaluate(() => Module.holdsSave)),
        'with the first tab closed, the second still saves nothing');
  await second.reload();
  check(await started(second), 'the second tab reloaded starts');
  await waitFor(second, 'the start screen', (s) => s.object && s.object.onTop, 20, 'MenuUI/Play');
  const alone = await probe(second, 'SaveNotice/Message');
  check((await second.evaluate(() => Module.holdsSave)) && !alone.object.shown,
        'reloaded alone, the tab holds the save, with no notice');
  page = second;

  // Offline: the service worker's copy starts the game with the server gone.
  await page.evaluate(() => navigator.serviceWorker.ready);
  const controlled = await page.evaluate(() => !!navigator.serviceWorker.controller);
  check(controlled, 'the service worker controls the page');
  const cdp = await page.createCDPSession();
  const inst = await cdp.send('Page.getInstallabilityErrors');
  check(inst.installabilityErrors.length === 0,
        `the browser finds the app installable ${JSON.stringify(inst.installabilityErrors)}`);
  const manifest = await cdp.send('Page.getAppManifest');
  check(manifest.errors.length === 0, `the manifest reads without errors ${JSON.stringify(manifest.errors)}`);

  server.kill('SIGTERM');
  await new Promise((r) => server.once('exit', r));
  server = null;
  await page.reload();
  check(await started(page), 'with the server stopped the page still starts');
  const offline = await waitFor(page, 'the start screen offline', (s) => s.object && s.object.onTop, 20, 'MenuUI/Play');
  check(offline !== null, 'the start screen shows offline');
  await shot(page, '3-offline');

  // A browser without Web Locks cannot tell its tabs apart: a tab there saves, and says why.
  const unlocked = await browser.newPage();
  const warned = [];
  unlocked.on('console', (m) => warned.push(m.text()));
  await asAPhone(unlocked);
  await unlocked.evaluateOnNewDocument(() => { Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined }); });
  await unlocked.goto(url);
  check(await started(unlocked), 'a tab without Web Locks starts');
  check((await unlocked.evaluate(() => Module.holdsSave)) && warned.some((line) => line.includes('no Web Locks')),
        'without Web Locks the tab saves, and the console says two tabs would each write the save');
  await unlocked.close();
  check(errors.length === 0, `no script errors on the page ${JSON.stringify(errors)}`);
} catch (e) {
  check(false, `the browser test ran to its end: ${e.stack || e}`);
} finally {
  await browser.close();
  if (server) server.kill('SIGTERM');
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(failures ? `page-test: ${failures} check(s) failed` : 'page-test: every check passed');
process.exit(failures ? 1 : 0);
