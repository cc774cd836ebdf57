// Saves the browser cannot store: its site data cleared under the running page, and a storage
// store that refuses the write, as over its quota. Either way the well stone says SAVE FAILED within a few seconds,
// the page says why, the save before is kept, and the game goes on taking keys.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');
const web = require('./support.js');

const kSavingKeys = web.kToTheWellStone.length - 1;  // the last key saves
const headless = {};
let server, browser;

before(async () => {
  const saved = web.CopyGame();
  Object.assign(headless, web.RunHeadless(saved, [...web.kToTheWellStone, 'SHOT saved.png', 'ENTER', 'SHOT after.png']));
  Object.assign(headless, web.RunHeadless(saved, [...web.kContinue, 'SHOT continued.png']));
  // A saved game that cannot be replaced (read-only) shows the same refusal as a failed store.
  const refused = web.CopyGame();
  fs.chmodSync(path.join(refused, 'game/DATA/SAVE.DAT'), 0o444);
  headless.failed = web.RunHeadless(refused, [...web.kToTheWellStone, 'SHOT failed.png']).failed;
  assert.notEqual(web.Difference(headless.failed, headless.saved), '', 'SAVE FAILED differs from GAME SAVED');
  server = await web.StartServer();
  browser = await web.LaunchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// The saved game as the browser stores it (Emscripten's IndexedDB file system), or null.
function StoredSave(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/games/sample');
    open.onerror = () => reject(open.error);
    open.onupgradeneeded = () => open.transaction.abort();
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        db.close();
        resolve(null);
        return;
      }
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/games/sample/DATA/SAVE.DAT');
      get.onsuccess = () => {
        db.close();
        const entry = get.result;
        resolve(entry ? { at: entry.timestamp.getTime(), bytes: Array.from(entry.contents) } : null);
      };
      get.onerror = () => reject(get.error);
    };
  }));
}

async function SaveFailsOnScreen(page) {
  await web.WaitForKeyWait(page);
  const pressed = Date.now();
  await page.keyboard.press('Enter');
  await web.WaitForKeyWait(page, 250, 5000);
  assert.ok(Date.now() - pressed < 5000, 'SAVE FAILED came after 5 s');
  AssertSame(await web.ReadScreen(page), headless.failed, 'the failed save');
  assert.match(await page.evaluate(() => document.getElementById('message').textContent), /did not store the save/);
  // The game plays on.
  await web.PressKeys(page, ['ENTER']);
  AssertSame(await web.ScreenAtKeyWait(page), headless.after, 'after the failed save');
}

function AssertSame(actual, expected, what) {
  assert.equal(web.Difference(actual, expected), '', what);
}

test('a store cleared under the page gives SAVE FAILED', async () => {
  const context = await browser.createBrowserContext();
  const page = await web.OpenPage(context, server.url);
  await web.PressKeys(page, web.kToTheWellStone.slice(0, kSavingKeys));
  const session = await page.createCDPSession();
  await session.send('Storage.clearDataForOrigin', { origin: server.url.replace(/\/$/, ''), storageTypes: 'indexeddb' });
  await SaveFailsOnScreen(page);
  // The next save opens the store again and keeps the game.
  await web.PressKeys(page, ['ENTER', 'ENTER']);
  AssertSame(await web.ScreenAtKeyWait(page), headless.saved, 'the next save');
  assert.ok(await StoredSave(page), 'the next save is stored');
  assert.equal(await page.evaluate(() => document.getElementById('message').textContent), '');
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('a store refusing the write gives SAVE FAILED and keeps the save before', async () => {
  const context = await browser.createBrowserContext();
  const page = await web.OpenPage(context, server.url);
  await web.PressKeys(page, [...web.kToTheWellStone, 'ENTER']);
  const kept = await StoredSave(page);
  assert.ok(kept, 'the first save is stored');
  // Chromium's own quota override (Storage.overrideQuotaForOrigin) changes nothing in headless
  // Chromium 156: the page's store refuses its writes here as it does over the quota, aborting
  // each transaction that would write.
  await page.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      const request = put.apply(this, args);
      const transaction = this.transaction;
      queueMicrotask(() => {
        try {
          transaction.abort();
        } catch (e) {
          // aborted already, by an earlier write of the same transaction
        }
      });
      return request;
    };
  });
  // Away from the stone and back, then the same words to it: this save the browser refuses.
  await web.PressKeys(page, ['DOWN', 'UP', 'ENTER']);
  await SaveFailsOnScreen(page);
  assert.deepEqual(await StoredSave(page), kept, 'the stored save changed');
  await page.reload();
  await web.PressKeys(page, web.kContinue);
  AssertSame(await web.ScreenAtKeyWait(page), headless.continued, 'continued after the failure');
  assert.deepEqual(page.problems, []);
  await context.close();
});
