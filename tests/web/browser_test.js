// The browser version in headless chromium, played with real key presses: its screens against
// the headless host's for the same keys, a save that survives a reload, arrow keys at a player's
// pace, the speaker on Web Audio, a player's own game folder and a damaged one. The page's own
// keys (its menu's, the narration's) are in menu_test.js.
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const web = require('./support.js');

const { kToTheWellStone, kContinue } = web;
// The screens compared, by the number of keys of kToTheWellStone pressed before them.
const kCheckpoints = [
  { name: 'first screen', keys: 0 },
  { name: 'introduction', keys: 1 },
  { name: 'title', keys: 2 },
  { name: 'the village', keys: 5 },
  { name: 'GAME SAVED', keys: 24 },
];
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

test('gives the game the PC\'s keys', async () => {
  const page = await web.OpenPage(browser, server.url);
  await web.WaitForKeyWait(page);
  const cases = [
    { press: ['Enter'], text: [13] }, { press: ['Escape'], text: [27] }, { press: ['Backspace'], text: [8] },
    { press: ['ArrowUp'], text: [0, 72] },
    { press: ['ArrowLeft'], text: [0, 75] }, { press: ['PageDown'], text: [0, 81] }, { press: ['Delete'], text: [0, 83] },
    { press: ['F2'], text: [0, 60] }, { press: ['F10'], text: [0, 68] }, { press: ['F12'], text: [0, 134] },
    { press: ['KeyZ'], text: [122] }, { press: ['Shift', 'KeyZ'], text: [90] },
    { press: ['Digit7'], text: [55] }, { press: ['Space'], text: [32] }, { press: ['Shift', 'Digit7'], text: [38] },
  ];
  for (const { press, text } of cases) {
    for (const key of press) await page.keyboard.down(key);
    for (const key of [...press].reverse()) await page.keyboard.up(key);
    assert.deepEqual(await page.evaluate(() => Module.zodo.keyTexts.at(-1)), text, press.join('+'));
  }
  // A letter beyond ASCII, as another keyboard layout types it: its code on the PC.
  await page.evaluate(() => window.dispatchEvent(new KeyboardEvent('keydown', { key: '\u00e9', code: 'Slash' })));
  assert.deepEqual(await page.evaluate(() => Module.zodo.keyTexts.at(-1)), [130]);
  // Shift alone, Alt+Enter (the page's fullscreen), F1 (the page's menu, and Escape to leave
  // it), F3 and F4 (the narration's) are no keys of the game's.
  const count = await page.evaluate(() => Module.zodo.keysCame);
  await page.keyboard.press('Shift');
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  for (const key of ['F1', 'Escape', 'F3', 'F4']) await page.keyboard.press(key);
  assert.equal(await page.evaluate(() => Module.zodo.keysCame), count);
  assert.deepEqual(page.problems, []);
  await page.close();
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
      if (checkpoint.name === 'title' || checkpoint.name === 'the village') {
        // The title's and exploration's loops pace themselves by the clock, but a pass without a
        // key does nothing: the page sleeps until a key, not until every tick.
        await page.waitForFunction(() => Module.zodo.waitingForKey, { timeout: 5000, polling: 20 })
          .catch(() => assert.fail(`${checkpoint.name}: the page does not sleep until a key`));
      }
      if (checkpoint.name === 'introduction') {
        // The introduction's tune: its notes started on a running AudioContext (which rests
        // again a second after the last).
        const played = await page.evaluate(() => Module.zodo.tonesPlayed);
        assert.ok(played > 20, `only ${played} tones reached a running AudioContext`);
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

// A game folder of the player's, as the folder picker gives it to the page.
function GameFolder(name, damage = () => {}) {
  const dir = web.CopyGame();
  fs.renameSync(path.join(dir, 'game'), path.join(dir, name));
  damage(path.join(dir, name));
  return path.join(dir, name);
}

async function OpenFolder(page, folder, reloads = true) {
  const input = await page.$('#folder');
  const loaded = reloads ? page.waitForNavigation({ timeout: 30000 }) : null;
  await input.uploadFile(folder);
  if (loaded) await loaded;
}

function MessageOf(page) {
  return page.evaluate(() => document.getElementById('message').textContent);
}

describe('a player\'s own game', () => {
  let page;

  test('plays from its folder with its saves apart from the sample game\'s', async () => {
    page = await web.OpenPage(browser, server.url);
    await web.WaitForKeyWait(page);
    await OpenFolder(page, GameFolder('My Game'));
    assert.match(page.url(), /\?game=own-My_Game$/);
    // The sample game's save (at the well stone) is in this browser; this game has only its own.
    await web.PressKeys(page, kContinue);
    AssertSameScreen(await web.ScreenAtKeyWait(page), headless.shippedContinue, 'continued in the own game');
    assert.deepEqual(page.problems, []);
  });

  test('a damaged folder shows its failure on the page', async () => {
    const folder = GameFolder('Broken', (dir) => fs.rmSync(path.join(dir, 'DATA/STARTUP/INTRO.SPT')));
    // What the headless host says about the same folder.
    let line = '';
    const script = path.join(path.dirname(folder), 'input.txt');
    fs.writeFileSync(script, 'ENTER\n');
    try {
      childProcess.execFileSync(path.join(web.desktopDir, 'zododuri'), ['--game', folder, '--headless', '--input', script],
        { stdio: ['ignore', 'ignore', 'pipe'] });
    } catch (error) {
      line = error.stderr.toString().trim().replace(/^zododuri: /, '');
    }
    assert.match(line, /INTRO\.SPT/);
    await OpenFolder(page, folder);
    // The game may fail at once, or at the first key.
    await page.waitForFunction(() => document.getElementById('message').textContent !== '' ||
      (window.Module && Module.zodo && Module.zodo.waitingForKey), { timeout: 30000 });
    if (!(await MessageOf(page))) await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('message').textContent !== '', { timeout: 30000 });
    // The same line, naming the game's folder in the page's file system.
    assert.equal(await MessageOf(page), line.split(folder).join('/games/own-Broken'));
    // The failure's screen: the message in a panel, not a blank picture.
    await web.WaitForStillPicture(page);
    const screen = await web.ReadScreen(page);
    assert.ok(screen.some((value, i) => i % 4 !== 3 && value !== 0), 'the failure\'s screen is blank');
    assert.deepEqual(page.problems, []);
  });

  test('a game\'s sources point to the game built of them', async () => {
    const sources = path.join(fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'zodo-sources-')), 'Quest');
    fs.cpSync(path.join(web.root, 'game'), sources, { recursive: true });
    fs.cpSync(path.join(web.desktopDir, 'game'), path.join(sources, 'build'), { recursive: true });
    await OpenFolder(page, sources, false);
    await page.waitForFunction(() => /sources/.test(document.getElementById('message').textContent), { timeout: 10000 });
    assert.equal(await MessageOf(page), 'The folder "Quest" holds a game\'s sources, not the game: open its build folder.');
    assert.deepEqual(page.problems, []);
  });

  test('a folder without a game says so', async () => {
    const empty = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'zodo-notgame-'));
    fs.mkdirSync(path.join(empty, 'Holiday'));
    fs.writeFileSync(path.join(empty, 'Holiday/photo.txt'), 'not a game');
    await OpenFolder(page, path.join(empty, 'Holiday'), false);
    await page.waitForFunction(() => /holds no game/.test(document.getElementById('message').textContent), { timeout: 10000 });
    assert.equal(await MessageOf(page), 'The folder "Holiday" holds no game: open the folder that holds the game\'s DATA folder.');
    assert.deepEqual(page.problems, []);
  });
});
