// The installable page: its manifest, and its service worker, which plays the page from the
// browser's cache when the network is gone, and after a new build serves the new build whole.
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');
const web = require('./support.js');

let site, server, browser, firstScreen;

before(async () => {
  firstScreen = web.RunHeadless(web.CopyGame(), ['SHOT first.png']).first;
  site = web.CopySite();
  server = await web.StartServer(site);
  browser = await web.LaunchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// The build's stamp of its served folder, as a new build runs it.
function Restamp(dir) {
  childProcess.execFileSync('cmake', [`-DSITE=${dir}`, `-DWORKER=${path.join(web.root, 'src/backends/web/service_worker.js')}`,
    '-P', path.join(web.root, 'cmake/web-site.cmake')]);
}

// The caches' names and, for each, whether every file it holds equals the served folder's.
function Caches(page) {
  return page.evaluate(async () => {
    const result = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      result[name] = await Promise.all((await cache.keys()).map(async (request) =>
        [new URL(request.url).pathname, Array.from(new Uint8Array(await (await cache.match(request)).arrayBuffer()))]));
    }
    return result;
  });
}

test('installs, plays offline, and takes a new build whole', async () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(site, 'zododuri.webmanifest'), 'utf8'));
  assert.equal(manifest.display, 'fullscreen');
  for (const icon of manifest.icons) assert.ok(fs.existsSync(path.join(site, icon.src)), icon.src);

  const page = await web.OpenPage(browser, server.url);
  await web.WaitForKeyWait(page);
  await page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 30000 });
  // The network cut: the page loads and plays from the cache.
  server.stats.offline = true;
  await page.setOfflineMode(true);
  page.problems = [];
  await page.reload();
  assert.equal(web.Difference(await web.ScreenAtKeyWait(page), firstScreen), '', 'the first screen offline');
  await web.PressKeys(page, ['ENTER']);
  await web.WaitForKeyWait(page);
  await page.setOfflineMode(false);
  server.stats.offline = false;

  // A new build: another page and version. The next load still plays the old one whole, and
  // readies the new one, which the load after plays whole.
  const oldVersion = /kVersion = '(\w+)'/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];
  fs.writeFileSync(path.join(site, 'index.html'),
    fs.readFileSync(path.join(site, 'index.html'), 'utf8').replace('<title>Zododuri</title>', '<title>Zododuri, rebuilt</title>'));
  fs.appendFileSync(path.join(site, 'page.css'), '\n/* rebuilt */\n');
  Restamp(site);
  const newVersion = /kVersion = '(\w+)'/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];
  assert.notEqual(newVersion, oldVersion);
  await page.reload();
  await web.WaitForKeyWait(page);
  assert.equal(await page.title(), 'Zododuri');
  await page.waitForFunction(() => /new version of the page is ready/.test(document.getElementById('message').textContent),
    { timeout: 30000 });
  await page.waitForFunction((version) => caches.keys().then((names) => names.join() === 'zododuri-' + version),
    { timeout: 30000, polling: 200 }, newVersion);
  await page.reload();
  await web.WaitForKeyWait(page);
  assert.equal(await page.title(), 'Zododuri, rebuilt');
  const cached = await Caches(page);
  assert.deepEqual(Object.keys(cached), ['zododuri-' + newVersion], 'the old build\'s cache is gone');
  for (const [name, bytes] of cached['zododuri-' + newVersion]) {
    assert.deepEqual(Buffer.from(bytes), fs.readFileSync(path.join(site, name === '/' ? 'index.html' : name)), name);
  }
  assert.deepEqual(page.problems, []);
});
