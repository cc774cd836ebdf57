// Benchmarks of the browser version (see bench/README.md), in Debian's headless chromium:
//   node bench/web/web_bench.js [LOADS] [ROUNDS]
// the time from the page's navigation to its first frame drawn (over LOADS fresh loads, from a
// local server), the bytes transferred gzipped, and the processor time the page and the whole
// browser use while the game waits for a key (at the first screen and at the title), beside an
// empty page and a page that wakes at every clock tick in the same browser, ROUNDS times.
'use strict';

const fs = require('node:fs');
const web = require('../../tests/web/support.js');

// Processor seconds of each of the browser's processes so far (user and system), from /proc.
function BrowserCpu(rootPid) {
  const ticks = 100;  // USER_HZ on Linux
  const each = new Map();
  const pending = [rootPid];
  while (pending.length) {
    const pid = pending.pop();
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    } catch (e) {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    each.set(pid, (Number(fields[11]) + Number(fields[12])) / ticks);
    try {
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        const children = fs.readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim();
        if (children) pending.push(...children.split(' ').map(Number));
      }
    } catch (e) {
      // the process has ended
    }
  }
  return each;
}

// The processor seconds the browser's processes used since `before` (a BrowserCpu): a process
// that has ended since (a service worker's, say) takes nothing away from the others.
function BrowserCpuSince(rootPid, before) {
  let total = 0;
  for (const [pid, seconds] of BrowserCpu(rootPid)) total += seconds - (before.get(pid) || 0);
  return total;
}

function Median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

(async () => {
  const loads = Number(process.argv[2] || 10);
  const rounds = Number(process.argv[3] || 3);
  const server = await web.StartServer();
  const browser = await web.LaunchBrowser();
  try {
    const firstFrames = [];
    let bytes = 0;
    for (let i = 0; i < loads; ++i) {
      const page = await browser.newPage();
      // Each load a first visit: nothing from the browser's cache or the page's service worker.
      await page.setCacheEnabled(false);
      await page.setBypassServiceWorker(true);
      const before = server.stats.bytes;
      await page.goto(server.url);
      await page.waitForFunction(() => window.Module && Module.zodo && Module.zodo.firstFrameMs, { polling: 10 });
      firstFrames.push(await page.evaluate(() => Module.zodo.firstFrameMs));
      await web.WaitForKeyWait(page);
      bytes = server.stats.bytes - before;
      await page.close();
    }
    console.log(`page load to first frame: median ${Median(firstFrames).toFixed(0)} ms, ` +
      `min ${Math.min(...firstFrames).toFixed(0)}, max ${Math.max(...firstFrames).toFixed(0)} (${loads} loads)`);
    console.log(`transferred, the build's gzipped copies: ${(bytes / 1024).toFixed(0)} KiB`);
    for (const name of ['index.html', 'page.css', 'page.js', 'zododuri.js', 'zododuri.wasm', 'zododuri.data']) {
      const raw = fs.statSync(`${web.webDir}/${name}`).size;
      const gz = fs.statSync(`${web.webDir}/${name}.gz`).size;
      console.log(`  ${name}: ${(raw / 1024).toFixed(0)} KiB, ${(gz / 1024).toFixed(0)} KiB gzipped`);
    }

    // The processor time of all of chromium's processes over `seconds`, as % of one core.
    const cpuOver = async (seconds) => {
      const cpu0 = BrowserCpu(browser.process().pid);
      const wall0 = Date.now();
      await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
      const wall = (Date.now() - wall0) / 1000;
      return { wall, cpu: 100 * BrowserCpuSince(browser.process().pid, cpu0) / wall };
    };
    const seconds = 20;
    const figures = { empty: [], tick: [], first: [], title: [] };
    for (let round = 1; round <= rounds; ++round) {
      // The same browser with an empty page, for what chromium spends by itself; and a page that
      // does nothing but wake once a clock tick (a timer of 65536 / 1193180 s, set again at each
      // wake, as the game's sleeps are), the least a wait
      // that wakes at every tick could cost.
      for (const [name, wake] of [['empty', false], ['tick', true]]) {
        const blank = await browser.newPage();
        await blank.goto('about:blank');
        if (wake) await blank.evaluate(() => (function Wake() { setTimeout(Wake, 65536 / 1193.18); })());
        await new Promise((resolve) => setTimeout(resolve, 2000));
        figures[name].push((await cpuOver(seconds)).cpu);
        await blank.close();
      }

      // Waiting for a key: at the first screen (a key wait, which reads no clock) and at the
      // title (a menu whose loop waits a tick between polls), each after the service worker's
      // first copy of the page, as on every later visit, and once the page no longer listens for
      // a gamepad (it does for 30 s after it is loaded, shown or focused).
      const page = await browser.newPage();
      await page.goto(server.url);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => !Module.zodo.listeningForPads, { timeout: 60000, polling: 500 });
      const session = await page.createCDPSession();
      await session.send('Performance.enable');
      const metric = async (name) => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
      for (const [where, keys] of [['first', []], ['title', ['ENTER', 'ENTER']]]) {
        await web.PressKeys(page, keys);
        await web.WaitForKeyWait(page, 1000);
        const task0 = await metric('TaskDuration');
        const sleeps0 = await page.evaluate(() => Module.zodo.sleeps);
        const { wall, cpu } = await cpuOver(seconds);
        const task = (await metric('TaskDuration')) - task0;
        const wakes = ((await page.evaluate(() => Module.zodo.sleeps)) - sleeps0) / wall;
        figures[where].push(cpu);
        console.log(`round ${round}, waiting for a key (${seconds} s at ${where === 'first' ? 'the first screen' : 'the title'}): ` +
          `${wakes.toFixed(1)} wakes a second, the page's main thread ${(100 * task / wall).toFixed(2)} % of a core, ` +
          `all of chromium's processes ${cpu.toFixed(2)} %`);
      }
      await page.close();
      console.log(`round ${round}, all of chromium's processes: empty page ${figures.empty.at(-1).toFixed(2)} %, ` +
        `a page waking every tick ${figures.tick.at(-1).toFixed(2)} %`);
    }
    const median = (name) => Median(figures[name]).toFixed(2);
    console.log(`medians of ${rounds} rounds, all of chromium's processes: empty page ${median('empty')} %, ` +
      `a page waking every tick ${median('tick')} %, the game at the first screen ${median('first')} %, ` +
      `at the title ${median('title')} %`);
  } finally {
    await browser.close();
    server.close();
  }
})();
