// The narration in the page: every line the game says goes into the page's live region as its
// screen is shown, in the order and with the words the headless host's speech log has for the
// same keys; F3 describes where the hero is, F4 says the last line again; the browser's own
// speech and the blocked step's cue only when the player turns Speech on; every control named.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const web = require('./support.js');

const { kToTheWellStone } = web;
// In the village, where the hero stands when the game begins: a step up (into a door) is refused.
const kInTheVillage = 5;

let server, browser;
const headless = {};

// The lines of a speech log (tick, tab, text), without the cues, which are sounds.
function SpokenLines(dir, keys) {
  web.RunHeadless(dir, keys, ['--speech-log', 'speech.log']);
  return fs.readFileSync(path.join(dir, 'speech.log'), 'latin1').split('\n').filter(Boolean)
    .map((line) => line.slice(line.indexOf('\t') + 1)).filter((text) => text !== '(blocked)');
}

before(async () => {
  headless.lines = SpokenLines(web.CopyGame(), kToTheWellStone);
  const village = kToTheWellStone.slice(0, kInTheVillage);
  headless.description = SpokenLines(web.CopyGame(), [...village, 'DESCRIBE']).at(-1);
  headless.facingTheDoor = SpokenLines(web.CopyGame(), [...village, 'UP', 'DESCRIBE']).at(-1);
  server = await web.StartServer();
  browser = await web.LaunchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

const said = (page) => page.evaluate(() => document.getElementById('narration').textContent.trim());
const spoken = (page) => page.evaluate(() => window.spoken);

// Waits until the live region says `text`.
async function WaitToSay(page, text) {
  await page.waitForFunction((expected) => document.getElementById('narration').textContent.trim() === expected,
    { timeout: 10000, polling: 20 }, text).catch(async () => {
    assert.fail(`the live region says "${await said(page)}", not "${text}"`);
  });
}

// A page of its own whose browser speech is recorded instead of heard.
async function RecordingPage() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push('page error: ' + error.message));
  await page.evaluateOnNewDocument(() => {
    window.spoken = [];
    speechSynthesis.speak = (utterance) => window.spoken.push(utterance.text);
    speechSynthesis.cancel = () => window.spoken.push('(cancel)');
  });
  await page.goto(server.url);
  return { page, context };
}

describe('the narration', () => {
  test('the live region holds each line as its screen is shown, as the headless host says them', async () => {
    const page = await web.OpenPage(browser, server.url);
    for (const [i, key] of kToTheWellStone.entries()) {
      await web.WaitForKeyWait(page);
      const lines = await page.evaluate(() => Module.zodo.said);
      assert.deepEqual(lines, headless.lines.slice(0, lines.length), `before key ${i + 1}`);
      assert.equal(await said(page), lines.at(-1), `the live region before key ${i + 1}`);
      await page.keyboard.press(web.kPuppeteerKeys[key]);
    }
    await web.WaitForKeyWait(page);
    assert.deepEqual(await page.evaluate(() => Module.zodo.said), headless.lines);
    assert.equal(await said(page), 'GAME SAVED');
    assert.ok(headless.lines.some((line) => line.startsWith('BRAM: ZODODURI!')), 'the elder\'s page is a line of its own');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('F3 describes the hero\'s place, F4 says it again, and a refused step sounds only with Speech on', async () => {
    const { page, context } = await RecordingPage();
    await web.PressKeys(page, kToTheWellStone.slice(0, kInTheVillage));
    await web.WaitForKeyWait(page);
    await page.keyboard.press('F3');
    await WaitToSay(page, headless.description);
    const count = await page.evaluate(() => Module.zodo.said.length);
    await page.keyboard.press('F4');
    await page.waitForFunction((n) => Module.zodo.said.length === n + 1, { timeout: 5000 }, count);
    assert.equal(await said(page), headless.description, 'F4');
    assert.equal(await page.evaluate(() => Module.zodo.said.at(-1)), headless.description);
    // A step into the door above: no cue with Speech off, one with it on.
    await page.keyboard.press('ArrowUp');
    await web.WaitForKeyWait(page);
    assert.equal(await page.evaluate(() => Module.zodo.cues), 0, 'a cue with Speech off');
    assert.deepEqual(await spoken(page), [], 'spoken with Speech off');
    await page.click('#speech');
    await page.keyboard.press('ArrowUp');
    await web.WaitForKeyWait(page);
    assert.equal(await page.evaluate(() => Module.zodo.cues), 1, 'no cue with Speech on');
    await page.keyboard.press('F3');
    await WaitToSay(page, headless.facingTheDoor);
    assert.deepEqual(await spoken(page), ['(cancel)', headless.facingTheDoor]);
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test('the page\'s menu is told, and spoken only when the player turns Speech on', async () => {
    const { page, context } = await RecordingPage();
    await web.WaitForKeyWait(page);
    assert.equal(await page.$eval('#speech', (b) => b.getAttribute('aria-pressed')), 'false');
    await page.keyboard.press('F1');
    await WaitToSay(page, 'ZODODURI - THE PORT\'S MENU. RESUME, 1 of 6');
    assert.deepEqual(await spoken(page), [], 'spoken with Speech off');
    // Back in the game, its last line again.
    await page.keyboard.press('Escape');
    await WaitToSay(page, 'PRESS A KEY');
    await page.click('#speech');
    assert.equal(await page.$eval('#speech', (b) => b.getAttribute('aria-pressed')), 'true');
    await page.keyboard.press('F1');
    await page.keyboard.press('ArrowDown');
    await WaitToSay(page, 'VOLUME 100, 2 of 6');
    // Each line cuts off the one before.
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowDown');
    assert.deepEqual(await spoken(page), [
      '(cancel)', 'ZODODURI - THE PORT\'S MENU. RESUME, 1 of 6', '(cancel)', 'VOLUME 100, 2 of 6',
      '(cancel)', 'RESUME, 1 of 6', '(cancel)', 'VOLUME 100, 2 of 6',
    ]);
    // The menu's SPEECH turns it off as the button does, and that is kept.
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    await WaitToSay(page, 'SPEECH ON, 6 of 6');
    await page.keyboard.press('Enter');
    await WaitToSay(page, 'SPEECH OFF, 6 of 6');
    assert.equal(await page.$eval('#speech', (b) => b.getAttribute('aria-pressed')), 'false');
    assert.equal((await spoken(page)).at(-1), '(cancel)', 'speech not cut off when turned off');
    await page.keyboard.press('Escape');
    await page.reload();
    await web.WaitForKeyWait(page);
    assert.equal(await page.$eval('#speech', (b) => b.getAttribute('aria-pressed')), 'false', 'kept after a reload');
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test('every control of the page has a name, and the live region is the page\'s only assertive one', async () => {
    const page = await web.OpenPage(browser, server.url);
    await web.WaitForKeyWait(page);
    const unnamed = await page.evaluate(() => Array.from(document.querySelectorAll('button, a, input:not([hidden]), canvas'))
      .filter((e) => !(e.getAttribute('aria-label') || e.textContent.trim() || e.hidden))
      .map((e) => e.outerHTML));
    assert.deepEqual(unnamed, []);
    const snapshot = await page.accessibility.snapshot({ interestingOnly: false });
    const names = [];
    (function Walk(node) {
      if (node.role === 'button') names.push(node.name);
      for (const child of node.children || []) Walk(child);
    })(snapshot);
    assert.ok(names.includes('Menu') && names.includes('Speech'), 'buttons: ' + names.join(', '));
    assert.ok(names.every((name) => name), 'a button without a name: ' + names.join(', '));
    assert.deepEqual(await page.$$eval('[aria-live="assertive"]', (all) => all.map((e) => e.id)), ['narration']);
    await page.close();
  });
});
