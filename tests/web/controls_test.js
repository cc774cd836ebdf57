// The page without a keyboard: the touch keys on a phone-sized touch screen and a gamepad (the
// Gamepad API, a pad emulated in the page) each walk the hero to the well stone, save, and
// continue after a reload, the screens equal to the headless host's for the same keys; a held
// direction repeats as a held key does; the page's menu opens from a key of each.
'use strict';

const assert = require('node:assert/strict');
const { after, before, describe, test } = require('node:test');
const web = require('./support.js');

const kKeyNames = {
  ENTER: 'Enter', ESC: 'Escape', SPACE: ' ', UP: 'ArrowUp', DOWN: 'ArrowDown', LEFT: 'ArrowLeft', RIGHT: 'ArrowRight', MENU: 'F1',
};
// The standard gamepad's buttons for the same keys.
const kPadButtons = { ENTER: 0, ESC: 1, SPACE: 2, UP: 12, DOWN: 13, LEFT: 14, RIGHT: 15, MENU: 8 };

const headless = {};
let server, browser;

before(async () => {
  const dir = web.CopyGame();
  Object.assign(headless, web.RunHeadless(dir, [...web.kToTheWellStone, 'SHOT saved.png']));
  Object.assign(headless, web.RunHeadless(dir, [...web.kContinue, 'SHOT continued.png']));
  server = await web.StartServer();
  browser = await web.LaunchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

const came = (page) => page.evaluate(() => Module.zodo.keysCame);
const frames = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

async function Play(page, keys, press) {
  for (const key of keys) {
    await web.WaitForKeyWait(page);
    const before = await came(page);
    await press(key);
    assert.equal(await came(page) - before, 1, `one key for ${key}`);
  }
}

// The page's menu opens (Menu, a pad's Back) and closes (Esc, B), and the game gets neither key.
async function MenuAndBack(page, press) {
  await web.WaitForKeyWait(page);
  const before = await came(page);
  await press('MENU');
  assert.equal(await page.evaluate(() => Module.zodo.held), true, 'the menu did not open');
  await press('ESC');
  assert.equal(await page.evaluate(() => Module.zodo.held), false, 'the menu did not close');
  assert.equal(await came(page), before, 'a key of the menu reached the game');
}

async function ToTheStoneAndBack(page, press) {
  await Play(page, web.kToTheWellStone, press);
  assert.equal(web.Difference(await web.ScreenAtKeyWait(page), headless.saved), '', 'at the well stone');
  await page.reload();
  await Play(page, web.kContinue, press);
  assert.equal(web.Difference(await web.ScreenAtKeyWait(page), headless.continued), '', 'continued');
}

describe('without a keyboard', { concurrency: true }, () => {
  test('the touch keys play, beside the picture, in landscape and portrait', async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 844, height: 390, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
    await page.goto(server.url);
    await web.WaitForKeyWait(page);
    // The keys are shown, a thumb wide, and beside the picture, never over it.
    for (const viewport of [{ width: 844, height: 390 }, { width: 390, height: 844 }]) {
      await page.setViewport({ ...viewport, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
      await frames(page);
      const overlaps = await page.evaluate(() => {
        const picture = document.getElementById('screen').getBoundingClientRect();
        return Array.from(document.querySelectorAll('.touch .key'), (button) => {
          const r = button.getBoundingClientRect();
          const inside = r.width >= 44 && r.height >= 44 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
          const over = r.left < picture.right && r.right > picture.left && r.top < picture.bottom && r.bottom > picture.top;
          return !inside || over ? button.getAttribute('aria-label') : '';
        }).filter(Boolean);
      });
      assert.deepEqual(overlaps, [], `${viewport.width} x ${viewport.height}: keys hidden, too small or over the picture`);
    }
    const tap = async (key) => (await page.$(`.touch .key[data-key="${kKeyNames[key]}"]`)).tap();
    await MenuAndBack(page, tap);
    await ToTheStoneAndBack(page, tap);
    // A held direction: one key, then after the delay one every 40 ms.
    await web.WaitForKeyWait(page);
    const before = await came(page);
    const box = await (await page.$('.touch .key[data-key="ArrowDown"]')).boundingBox();
    await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await page.touchscreen.touchEnd();
    const repeated = await came(page) - before;
    assert.ok(repeated >= 4 && repeated <= 12, `${repeated} keys in a second's hold`);
    await context.close();
  });

  test('a gamepad plays', async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    // An emulated pad: the page reads it through navigator.getGamepads, as a real one.
    await page.evaluateOnNewDocument(() => {
      const pad = { index: 0, id: 'emulated pad', connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      window.emulatedPad = pad;
      navigator.getGamepads = () => [pad, null, null, null];
    });
    await page.goto(server.url);
    await web.WaitForKeyWait(page);
    assert.equal(await page.evaluate(() => document.body.classList.contains('touch-screen')), false, 'touch keys without touch');
    await page.evaluate(() => window.dispatchEvent(Object.assign(new Event('gamepadconnected'), { gamepad: window.emulatedPad })));
    const press = async (key) => {
      await page.evaluate((button) => { window.emulatedPad.buttons[button].pressed = true; }, kPadButtons[key]);
      await frames(page);
      await page.evaluate((button) => { window.emulatedPad.buttons[button].pressed = false; }, kPadButtons[key]);
      await frames(page);
    };
    await MenuAndBack(page, press);
    await ToTheStoneAndBack(page, press);
    // The left stick held down: repeats as the D-pad does.
    await web.WaitForKeyWait(page);
    const before = await came(page);
    await page.evaluate(() => { window.emulatedPad.axes[1] = 0.9; });
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await page.evaluate(() => { window.emulatedPad.axes[1] = 0; });
    await frames(page);
    const repeated = await came(page) - before;
    assert.ok(repeated >= 4 && repeated <= 12, `${repeated} keys in a second's hold`);
    await context.close();
  });
});
