// The page's own menu (F1, its button, a click on its entries), drawn by the engine over the held
// game: the tune pauses and its clock stands while it is open, no key reaches the game, and a
// game played with the menu opened and closed on the way shows the same screens and saves the
// same game as the headless host's without it; its entries are told in the live region
// (narration_test.js).
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const web = require('./support.js');

const { kToTheWellStone } = web;
// Where the menu opens on the way to the well stone: in the introduction's tune (after the first
// key) and in the middle of a talk in the village (after the thirteenth).
const kInTheTune = 1;
const kInATalk = 13;

let server, browser;
const headless = {};

before(async () => {
  const dir = web.CopyGame();
  Object.assign(headless, web.RunHeadless(dir, [
    ...kToTheWellStone.slice(0, kInATalk), 'SHOT talk.png', ...kToTheWellStone.slice(kInATalk), 'SHOT saved.png',
  ]));
  headless.save = fs.readFileSync(path.join(dir, 'game/DATA/SAVE.DAT'));
  server = await web.StartServer();
  browser = await web.LaunchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

const zodo = (page, what) => page.evaluate(`Module.zodo.${what}`);
const said = (page) => page.evaluate(() => document.getElementById('narration').textContent.trim());
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until the live region says `text`.
async function WaitToSay(page, text) {
  await page.waitForFunction((expected) => document.getElementById('narration').textContent.trim() === expected,
    { timeout: 10000, polling: 20 }, text).catch(async () => {
    assert.fail(`the live region says "${await said(page)}", not "${text}"`);
  });
}

// The page's file system's copy of the game's save.
function PageSave(page) {
  return page.evaluate(() => Array.from(Module.FS.readFile('/games/sample/DATA/SAVE.DAT')));
}

describe('the page\'s menu', () => {
  let page;

  test('holds the game in the tune and in a talk, which play on as without it', async () => {
    page = await web.OpenPage(browser, server.url);
    await web.PressKeys(page, kToTheWellStone.slice(0, kInTheTune));
    await page.waitForFunction(() => Module.zodo.tones > 10, { timeout: 30000, polling: 20 });

    // In the tune: no tone is asked for while the menu is open, the output stands, and the first
    // tone after it follows on from the last on the game's clock (the second held is not the
    // game's: a wake a little late is).
    await page.evaluate(() => { Module.zodo.longestGap = 0; });
    await page.keyboard.press('F1');
    assert.equal(await zodo(page, 'held'), true);
    await WaitToSay(page, 'ZODODURI - THE PORT\'S MENU. RESUME, 1 of 6');
    const tones = await zodo(page, 'tones');
    await pause(1000);
    assert.equal(await zodo(page, 'tones'), tones, 'the game sounded while held');
    assert.equal(await zodo(page, 'audio.state'), 'suspended');
    await page.keyboard.press('Escape');
    assert.equal(await zodo(page, 'held'), false);
    await page.waitForFunction((n) => Module.zodo.tones > n + 5, { timeout: 10000, polling: 20 }, tones);
    const gap = await zodo(page, 'longestGap');
    assert.ok(gap < 0.25, `the game's clock ran on for ${gap} s in the tune while held`);

    // In a talk: the page's button opens the menu over the dimmed picture; the volume and the
    // picture's shape change (and last), keys pressed in it are the menu's, and Escape resumes.
    await web.PressKeys(page, kToTheWellStone.slice(kInTheTune, kInATalk));
    const talk = await web.ScreenAtKeyWait(page);
    assert.equal(web.Difference(talk, headless.talk), '', 'in the talk');
    const keys = await zodo(page, 'keysCame');
    await page.click('#menu');
    await WaitToSay(page, 'ZODODURI - THE PORT\'S MENU. RESUME, 1 of 6');
    await web.WaitForStillPicture(page);
    const menu = await web.ReadScreen(page);
    assert.notEqual(web.Difference(menu, talk), '', 'the menu is not drawn');
    for (const key of ['ArrowDown', 'ArrowLeft', 'ArrowLeft']) await page.keyboard.press(key);
    await WaitToSay(page, 'VOLUME 80, 2 of 6');
    for (const key of ['ArrowDown', 'ArrowDown', 'Enter']) await page.keyboard.press(key);
    await WaitToSay(page, 'SCALING SHARP, 4 of 6');
    assert.equal(await zodo(page, 'picture.sharp'), true);
    assert.equal(await page.$eval('#sharp', (b) => b.getAttribute('aria-pressed')), 'true');
    await page.keyboard.press('Escape');
    assert.equal(await zodo(page, 'keysCame'), keys, 'a key of the menu reached the game');
    assert.equal(web.Difference(await web.ScreenAtKeyWait(page), talk), '', 'the talk after the menu');
    assert.equal(await zodo(page, 'volume'), 80);
    assert.equal(await page.evaluate(() => localStorage.getItem('zododuri.volume')), '80');

    await web.PressKeys(page, kToTheWellStone.slice(kInATalk));
    assert.equal(web.Difference(await web.ScreenAtKeyWait(page), headless.saved), '', 'at the well stone');
    assert.deepEqual(Buffer.from(await PageSave(page)), headless.save, 'the saved game');
    assert.deepEqual(page.problems, []);
  });

  test('keeps its choices after a reload, and takes a click on an entry', async () => {
    await page.reload();
    await web.WaitForKeyWait(page);
    assert.equal(await zodo(page, 'volume'), 80);
    assert.equal(await zodo(page, 'picture.sharp'), true);
    await page.keyboard.press('F1');
    // A click on ASPECT (its row's middle, rows of 12 from 40) chooses it: square pixels, a
    // 16:10 picture; one on RESUME leaves.
    const click = async (row) => {
      const box = await (await page.$('#screen')).boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + ((40 + 12 * row + 6) / 200) * box.height);
    };
    await click(4);
    await WaitToSay(page, 'ASPECT 1:1, 5 of 6');
    const picture = await zodo(page, 'picture');
    assert.equal(picture.square, true);
    assert.equal(picture.width / picture.height, 1.6);
    await click(0);
    assert.equal(await zodo(page, 'held'), false);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});
