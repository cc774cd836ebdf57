// What the browser tests and benchmarks share: a local server for the built page, Debian's
// chromium driven by puppeteer-core, the page's game state, real key presses, the canvas read
// back, and the headless host's screens for the same keys.
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const webDir = process.env.ZODO_WEB_DIR || path.join(root, 'build/web/site');
const desktopDir = process.env.ZODO_BUILD_DIR || path.join(root, 'build');

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// Serves the built page on 127.0.0.1 (a file:// page may not load its data file), sending the
// build's gzipped copy of a file when the browser accepts it, as ./serve-web does; counts the
// bytes it sends and the files asked for. `offline` makes it answer nothing, as a cut network.
function StartServer(dir = webDir) {
  const stats = { bytes: 0, asked: [], offline: false };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    stats.asked.push(name);
    if (stats.offline) {
      request.socket.destroy();
      return;
    }
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    let body = fs.readFileSync(file);
    const headers = { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' };
    if (/\bgzip\b/.test(request.headers['accept-encoding'] || '') && fs.existsSync(file + '.gz')) {
      body = fs.readFileSync(file + '.gz');
      headers['Content-Encoding'] = 'gzip';
    }
    stats.bytes += body.length;
    response.writeHead(200, headers);
    response.end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`, stats, close: () => {
          server.closeAllConnections();
          server.close();
        },
      });
    });
  });
}

function ChromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  return '/usr/bin/chromium';
}

// Headless chromium with a new, empty profile. Its sandbox needs a user other than root.
async function LaunchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zodo-chromium-'));
  const args = [
    '--autoplay-policy=no-user-gesture-required', '--mute-audio', '--disable-gpu', '--disable-quic',
    '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: ChromiumPath(), headless: true, userDataDir: profile, args,
    defaultViewport: { width: 1024, height: 820 },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A page of the browser that records every console error and uncaught exception.
async function OpenPage(browser, url) {
  const page = await browser.newPage();
  page.problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') page.problems.push('console error: ' + message.text());
  });
  page.on('pageerror', (error) => page.problems.push('page error: ' + error.message));
  page.on('requestfailed', (request) => page.problems.push('request failed: ' + request.url()));
  await page.goto(url);
  return page;
}

// Waits until the game waits for a key with its picture drawn and unchanged for a while.
async function WaitForKeyWait(page, quietMs = 250, timeout = 90000) {
  await page.waitForFunction(
    (quiet) => {
      const z = window.Module && window.Module.zodo;
      if (!z || !z.framesDrawn) return false;
      const now = performance.now();
      // Asleep in the wait (a wait for a key alone sleeps until one), or polling every tick.
      return z.keysTaken === z.keysCame && z.idleAt > z.takenAt && now - (z.presentedAt || 0) > quiet &&
        (z.waitingForKey || now - z.idleAt < 100);
    },
    { timeout, polling: 20 }, quietMs);
}

// Waits until the picture has been drawn and left unchanged for a while.
async function WaitForStillPicture(page, quietMs = 250) {
  await page.waitForFunction(
    (quiet) => {
      const z = window.Module && window.Module.zodo;
      return z && z.framesDrawn && performance.now() - z.presentedAt > quiet;
    },
    { timeout: 30000, polling: 20 }, quietMs);
}

const kPuppeteerKeys = {
  ENTER: 'Enter', ESC: 'Escape', SPACE: 'Space', UP: 'ArrowUp', DOWN: 'ArrowDown', LEFT: 'ArrowLeft',
  RIGHT: 'ArrowRight', BACKSPACE: 'Backspace', TAB: 'Tab',
};

// Presses each key once the game waits for one, as a careful player would.
async function PressKeys(page, keys) {
  for (const key of keys) {
    await WaitForKeyWait(page);
    await page.keyboard.press(kPuppeteerKeys[key] || key);
  }
}

// The canvas's pixels, RGBA, 320 x 200.
async function ReadScreen(page) {
  const data = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    return Array.from(canvas.getContext('2d').getImageData(0, 0, 320, 200).data);
  });
  return Buffer.from(data);
}

async function ScreenAtKeyWait(page) {
  await WaitForKeyWait(page);
  return ReadScreen(page);
}

// Decodes a PNG (8-bit grey, RGB, RGBA or palette; not interlaced) to RGBA.
function DecodePng(bytes) {
  let at = 8, width = 0, height = 0, type = 0, palette = null;
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const name = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (name === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unsupported PNG');
      type = body[9];
    } else if (name === 'PLTE') {
      palette = body;
    } else if (name === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const value = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = (value + predicted) & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    const px = rows.subarray(i * channels, i * channels + channels);
    let rgb;
    if (type === 3) rgb = [palette[px[0] * 3], palette[px[0] * 3 + 1], palette[px[0] * 3 + 2]];
    else if (type === 0 || type === 4) rgb = [px[0], px[0], px[0]];
    else rgb = [px[0], px[1], px[2]];
    rgba.set([...rgb, 255], i * 4);
  }
  return rgba;
}

// A copy of the built sample game in a new folder.
function CopyGame(from = path.join(desktopDir, 'game')) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zodo-game-'));
  fs.cpSync(from, path.join(dir, 'game'), { recursive: true });
  fs.rmSync(path.join(dir, 'game/.built'), { force: true });
  return dir;
}

// Runs the headless host in `dir` (holding game/) with an input script; returns the screens
// of its SHOT lines as RGBA, by name.
function RunHeadless(dir, lines, extraArgs = []) {
  fs.writeFileSync(path.join(dir, 'input.txt'), lines.join('\n') + '\n');
  childProcess.execFileSync(path.join(desktopDir, 'zododuri'),
    ['--game', 'game', '--headless', '--input', 'input.txt', ...extraArgs], { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'] });
  const shots = {};
  for (const line of lines) {
    const m = /^SHOT (\S+)$/.exec(line);
    if (m) shots[m[1].replace(/\.png$/, '')] = DecodePng(fs.readFileSync(path.join(dir, m[1])));
  }
  return shots;
}

// How many pixels differ, and a PNG-free description of the first one.
function Difference(actual, expected) {
  let count = 0, first = -1;
  for (let i = 0; i < expected.length; i += 4) {
    if (actual[i] !== expected[i] || actual[i + 1] !== expected[i + 1] || actual[i + 2] !== expected[i + 2]) {
      if (first < 0) first = i / 4;
      ++count;
    }
  }
  return count ? `${count} pixels differ, the first at (${first % 320}, ${Math.floor(first / 320)})` : '';
}

// From the title: a new game, the first talks in Fenwick, then to the well stone, which saves.
const kToTheWellStone = [
  'ENTER', 'ENTER', 'ENTER', 'ENTER', 'ENTER', 'DOWN', 'RIGHT', 'RIGHT', 'RIGHT', 'RIGHT', 'RIGHT', 'UP',
  'ENTER', 'ENTER', 'ENTER', 'ENTER', 'RIGHT', 'DOWN', 'DOWN', 'DOWN', 'LEFT', 'UP', 'ENTER', 'ENTER',
];
// From the first screen, through the title, to the saved game.
const kContinue = ['ENTER', 'ENTER', 'DOWN', 'ENTER'];

// Serves a copy of the built page, so that a test may change it (a new build) or break it.
function CopySite() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zodo-site-'));
  fs.cpSync(webDir, dir, { recursive: true });
  return dir;
}

module.exports = {
  kToTheWellStone, kContinue, CopySite,
  root, webDir, desktopDir, StartServer, LaunchBrowser, OpenPage, WaitForKeyWait, WaitForStillPicture, PressKeys,
  ReadScreen, ScreenAtKeyWait, DecodePng, CopyGame, RunHeadless, Difference, kPuppeteerKeys,
};
