// The page around the picture: the folder it is served from, compressed; the whole picture at
// every window size, with sharp pixels on request; the page's buttons reached from the keyboard,
// and the browser's own shortcuts left to it.
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');
const { after, before, test } = require('node:test');
const web = require('./support.js');

let server, browser;
before(async () => {
  server = await web.StartServer();
  browser = await web.LaunchBrowser();
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

test('the served folder holds the page\'s files only, and ./serve-web sends them compressed', async () => {
  const kPage = ['index.html', 'page.css', 'page.js', 'sw.js', 'zododuri.data', 'zododuri.js', 'zododuri.wasm',
    'zododuri.webmanifest'];
  const expected = [...kPage, ...kPage.map((name) => name + '.gz'), 'icons/zododuri-128.png', 'icons/zododuri-256.png'];
  const served = fs.readdirSync(web.webDir, { recursive: true }).filter((name) => fs.statSync(path.join(web.webDir, name)).isFile());
  assert.deepEqual(served.sort(), expected.sort());
  for (const name of kPage) {
    assert.deepEqual(zlib.gunzipSync(fs.readFileSync(path.join(web.webDir, name + '.gz'))),
      fs.readFileSync(path.join(web.webDir, name)), name + '.gz');
  }
  const serve = childProcess.spawn(path.join(web.root, 'serve-web'), ['--port', '0', web.webDir], { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    let said = '';
    const url = await new Promise((resolve) => serve.stdout.on('data', (chunk) => {
      said += chunk;
      const m = /(http:\S+\/) serves/.exec(said);
      if (m) resolve(m[1]);
    }));
    const get = (name, headers) => new Promise((resolve, reject) => {
      http.get(url + name, { headers }, (response) => {
        const chunks = [];
        response.on('data', (chunk) => chunks.push(chunk));
        response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
      }).on('error', reject);
    });
    const wasm = await get('zododuri.wasm', { 'Accept-Encoding': 'gzip, br' });
    assert.equal(wasm.headers['content-encoding'], 'gzip');
    assert.equal(wasm.headers['content-type'], 'application/wasm');
    assert.deepEqual(zlib.gunzipSync(wasm.body), fs.readFileSync(path.join(web.webDir, 'zododuri.wasm')));
    const plain = await get('', {});
    assert.equal(plain.headers['content-encoding'], undefined);
    assert.deepEqual(plain.body, fs.readFileSync(path.join(web.webDir, 'index.html')));
    for (const name of ['CMakeCache.txt', '../CMakeCache.txt', '%2e%2e/CMakeCache.txt', 'page.js.gz', 'CMakeFiles/']) {
      assert.equal((await get(name, {})).status, 404, name);
    }
  } finally {
    serve.kill();
  }
});

// Whether every pixel of the game covers the same whole number of device pixels: the canvas's
// box (drawn with pixelated scaling) on whole device pixels, 320a x 200b of them.
async function SharpBlocks(page) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height, ratio: devicePixelRatio };
  });
  const a = (box.width * box.ratio) / 320, b = (box.height * box.ratio) / 200;
  if (!Number.isInteger(a) || !Number.isInteger(b) || !Number.isInteger(box.x * box.ratio) || !Number.isInteger(box.y * box.ratio)) {
    return `the picture is ${box.width * box.ratio} x ${box.height * box.ratio} device pixels at (${box.x}, ${box.y})`;
  }
  return '';
}

test('shows the whole picture at every size, in sharp whole pixels when asked', async () => {
  const page = await web.OpenPage(browser, server.url);
  await web.WaitForKeyWait(page);
  const sizes = [[320, 240], [640, 480], [1280, 900], [2560, 1440], [1024, 500]];
  // 4:3, sharp, then square pixels (the page's menu's aspect), sharp and not.
  const shapes = [{ sharp: false, square: false }, { sharp: true, square: false }, { sharp: true, square: true },
    { sharp: false, square: true }];
  for (const { sharp, square } of shapes) {
    await page.evaluate((shape) => {
      Module.zodo.setPageSetting('sharp', shape.sharp ? 1 : 0);
      Module.zodo.setPageSetting('square', shape.square ? 1 : 0);
    }, { sharp, square });
    for (const [width, height] of sizes) {
      await page.setViewport({ width, height });
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      await new Promise((resolve) => setTimeout(resolve, 200));
      const what = `${width} x ${height}${sharp ? ', sharp' : ''}${square ? ', square' : ''}`;
      const box = await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
      });
      assert.ok(box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height, `${what}: the picture is cut`);
      assert.ok(box.width >= Math.min(320, width), `${what}: the picture is ${box.width} wide`);
      if (sharp) assert.equal(await SharpBlocks(page), '', what);
      // Square pixels: a game's pixel as tall as wide, 16:10.
      if (square) assert.ok(Math.abs((box.width / box.height) * 200 - 320) < 1, `${what}: ${box.width} x ${box.height}`);
    }
  }
  await page.evaluate(() => Module.zodo.setPageSetting('square', 0));
  await page.click('#sharp');
  // Remembered, as Mute is.
  await page.reload();
  await web.WaitForKeyWait(page);
  assert.equal(await page.$eval('#sharp', (b) => b.getAttribute('aria-pressed')), 'true');
  assert.equal(await SharpBlocks(page), '');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('leaves Tab and the browser\'s shortcuts to the browser', async () => {
  const page = await web.OpenPage(browser, server.url);
  await web.WaitForKeyWait(page);
  const came = () => page.evaluate(() => Module.zodo.keysCame);
  const before = await came();
  // Each shortcut as the page receives it: not cancelled, and no key of the game's.
  const shortcuts = [
    { key: 'l', ctrlKey: true }, { key: 'r', ctrlKey: true }, { key: 't', ctrlKey: true }, { key: 'w', ctrlKey: true },
    { key: 'ArrowLeft', altKey: true }, { key: 'Tab' }, { key: 'Tab', shiftKey: true }, { key: 'F5' },
  ];
  for (const shortcut of shortcuts) {
    const taken = await page.evaluate((init) => !window.dispatchEvent(new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true })), shortcut);
    assert.equal(taken, false, `the page swallowed ${JSON.stringify(shortcut)}`);
  }
  assert.equal(await came() - before, 1, 'only F5 is also the game\'s');
  // Tab walks the page's buttons, each named; Enter presses the focused one, not the game's key.
  const names = [];
  for (let i = 0; i < 6; ++i) {
    await page.keyboard.press('Tab');
    names.push(await page.evaluate(() => document.activeElement.getAttribute('aria-label') || document.activeElement.textContent));
  }
  assert.deepEqual(names, ['Menu', 'Fullscreen', 'Mute', 'Sharp pixels', 'Speech', 'Play your own game']);
  await page.keyboard.down('Shift');
  for (let i = 0; i < 3; ++i) await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  const keys = await came();
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#mute', (b) => b.getAttribute('aria-pressed')), 'true', 'Enter on Mute');
  assert.equal(await came(), keys, 'Enter on a button reached the game');
  assert.deepEqual(page.problems, []);
  await page.close();
});
