// The browser version in headless chromium, played with real key presses: its screens against
// the headless host's for the same keys, a save that survives a reload, arrow keys at a player's
// pace, the speaker on Web Audio, a player's own game folder and a damaged one.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const web = require('./support.js');

// From the title: a new game, the first talks in Fenwick, then to the well stone, which saves.
const kToTheWellStone = [
  'ENTER', 'ENTER', 'ENTER', 'ENTER', 'ENTER', 'DOWN', 'RIGHT', 'RIGHT', 'RIGHT', 'RIGHT', 'RIGHT', 'UP',
  'ENTER', 'ENTER', 'ENTER', 'ENTER', 'RIGHT', 'DOWN', 'DOWN', 'DOWN', 'LEFT', 'UP', 'ENTER', 'ENTER',
];
// The screens compared, by the number of keys of kToTheWellStone pressed before them.
const kCheckpoints = [
  { name: 'first screen', keys: 0 },
  { name: 'introduction', keys: 1 },
  { name: 'title', keys: 2 },
  { name: 'the village', keys: 5 },
  { name: 'GAME SAVED', keys: 24 },
];
const kContinue = ['ENTER', 'ENTER', 'DOWN', 'ENTER'];
// 30 steps along the open path below the well: every one moves the hero, and the walk ends
// away from where it began, so a key lost anywhere shows in the last screen.
const kThirtySteps = [
  ...Array(4).fill(['LEFT', 'LEFT', 'LEFT', 'RIGHT', 'RIGHT', 'RIGHT']).flat(), 'LEFT', 'LEFT', 'LEFT', 'RIGHT', 'RIGHT',
  'LEFT',
];
// From the end of those steps to the meadow, east of the village, where enemies roam.
const kToTheMeadow = [
  'RIGHT', 'RIGHT', 'RIGHT', 'RIGHT', 'UP', 'UP', ...Array(9).fill('RIGHT'),
];
const kMeadowSteps = ['RIGHT', 'RIGHT', 'LEFT', 'RIGHT', 'LEFT', 'RIGHT', 'LEFT', 'RIGHT', 'LEFT', 'RIGHT', 'LEFT', 'RIGHT'];

function Shots(keys, prefix) {
  return keys.flatMap((key, i) => [key, `SHOT ${prefix}${i + 1}.png`]);
}

// A battle's screen is black at its edges, where every map has its border.
function IsBattle(rgba) {
  const black = (x, y) => rgba[(y * 320 + x) * 4] === 0 && rgba[(y * 320 + x) * 4 + 1] === 0 && rgba[(y * 320 + x) * 4 + 2] === 0;
  return black(2, 2) && black(317, 60) && black(2, 100);
}

function AssertSameScreen(actual, expected, what) {
  assert.equal(web.Difference(actual, expected), '', `${what}: the browser's screen differs from the headless host's`);
}

let server, browser;
const headless = {};

before(async () => {
  // The headless host's screens for the same keys: the way to the save, then a continue from
  // that save (and one from the game's own save), the thirty steps and the meadow.
  const dir = web.CopyGame();
  const first = ['SHOT at0.png', ...kToTheWellStone.flatMap((key, i) => [key, `SHOT at${i + 1}.png`])];
  headless.save = web.RunHeadless(dir, first);
  const shipped = web.CopyGame();
  headless.shippedContinue = web.RunHeadless(shipped, [...kContinue, 'SHOT continued.png']).continued;
  const later = [...kContinue, 'SHOT continued.png', ...kThirtySteps, 'SHOT stepped.png'];
  Object.assign(headless, web.RunHeadless(dir, later));
  // The meadow's enemies, each met at least once: the encounters follow the clock.
  headless.battles = [];
  const saved = fs.readFileSync(path.join(dir, 'game/DATA/SAVE.DAT'));
  for (let clock = 36000; clock < 36600 && headless.battles.length < 2; clock += 37) {
    const run = web.CopyGame();
    fs.writeFileSync(path.join(run, 'game/DATA/SAVE.DAT'), saved);
    const shots = web.RunHeadless(run, [...kContinue, ...kThirtySteps, ...kToTheMeadow, ...Shots(kMeadowSteps, 'm')],
      ['--clock', String(clock)]);
    const battle = kMeadowSteps.map((_, i) => shots[`m${i + 1}`]).find(IsBattle);
    if (battle && !headless.battles.some((b) => !web.Difference(b, battle))) headless.battles.push(battle);
  }
  assert.equal(headless.battles.length, 2, 'the meadow has two kinds of enemy');
  server = await web.StartServer();
  browser = await web.LaunchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

describe('the sample game', () => {
  let page;

  test('shows the headless host\'s screens at every checkpoint, with the speaker on Web Audio', async () => {
    page = await web.OpenPage(browser, server.url);
    let pressed = 0;
    for (const checkpoint of kCheckpoints) {
      await web.PressKeys(page, kToTheWellStone.slice(pressed, checkpoint.keys));
      pressed = checkpoint.keys;
      AssertSameScreen(await web.ScreenAtKeyWait(page), headless.save[`at${checkpoint.keys}`], checkpoint.name);
      if (checkpoint.name === 'introduction') {
        // The introduction's tune has played on a running AudioContext.
        const audio = await page.evaluate(() => ({ state: Module.zodo.audio.state, played: Module.zodo.tonesPlayed }));
        assert.equal(audio.state, 'running');
        assert.ok(audio.played > 20, `only ${audio.played} tones reached the AudioContext`);
      }
    }
    assert.deepEqual(page.problems, []);
  });

  test('continues the saved game after a reload', async () => {
    await page.reload();
    await web.PressKeys(page, kContinue);
    const continued = await web.ScreenAtKeyWait(page);
    assert.notEqual(web.Difference(headless.continued, headless.shippedContinue), '', 'the save moved the hero');
    AssertSameScreen(continued, headless.continued, 'continued');
    assert.deepEqual(page.problems, []);
  });

  test('takes all of 30 arrow keys pressed at a player\'s pace', async () => {
    await web.WaitForKeyWait(page);
    const before = await page.evaluate(() => Module.zodo.keysCame);
    for (const key of kThirtySteps) {
      await page.keyboard.press(web.kPuppeteerKeys[key]);
      await new Promise((resolve) => setTimeout(resolve, 220));
    }
    assert.equal(await page.evaluate(() => Module.zodo.keysCame) - before, 30);
    AssertSameScreen(await web.ScreenAtKeyWait(page), headless.stepped, 'after 30 steps');
    assert.deepEqual(page.problems, []);
  });

  test('meets an enemy in the meadow as the headless host shows it', async () => {
    await web.PressKeys(page, kToTheMeadow);
    let battle = null;
    for (const key of kMeadowSteps) {
      await web.PressKeys(page, [key]);
      const screen = await web.ScreenAtKeyWait(page);
      if (IsBattle(screen)) {
        battle = screen;
        break;
      }
    }
    assert.ok(battle, 'no battle in 12 steps through the meadow');
    const differences = headless.battles.map((b) => web.Difference(battle, b));
    assert.ok(differences.includes(''), 'the battle differs from each of the headless host\'s: ' + differences.join('; '));
    assert.deepEqual(page.problems, []);
  });
});
