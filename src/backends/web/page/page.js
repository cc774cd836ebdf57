// The page around the engine: starts it on the sample game or on a game folder of the player's,
// keeps each game's saves in the browser's IndexedDB (a file system per game, stored when the
// game syncs its save), and offers fullscreen, mute, the port's menu, speech and "play your own
// game". What the game says (the narration) goes into a live region for the player's screen
// reader, and to the browser's speech when the player turns it on.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  // Which game: the sample (bundled at /sample), or "own-NAME", a folder the player opened.
  const gameKey = /^own-[A-Za-z0-9_-]{1,40}$/.test(params.get('game') || '') ? params.get('game') : 'sample';
  const gamesRoot = '/games';
  const canvas = document.getElementById('screen');
  const message = document.getElementById('message');

  function Say(text) {
    message.textContent = text;
    message.hidden = !text;
  }

  const storedVolume = Number(localStorage.getItem('zododuri.volume'));
  const zodo = {
    muted: localStorage.getItem('zododuri.muted') === '1',
    volume: localStorage.getItem('zododuri.volume') !== null && storedVolume >= 0 && storedVolume <= 100 ? storedVolume : 100,
    gameKey, ended: null, said: [],
  };
  // A save the browser did not store: the game shows SAVE FAILED, the page says why.
  let storeFailed = false;
  zodo.onStoreFailed = (why) => {
    storeFailed = true;
    Say('The browser did not store the save (' + why + '): the save before it is kept. ' +
        'Allow this site to store data, or free some space, and save again.');
  };
  zodo.onStored = () => {
    if (storeFailed) Say('');
    storeFailed = false;
  };
  window.Module = {
    canvas,
    zodo,
    print: (text) => console.log(text),
    // The engine's failure line: shown under the picture, which shows the failure's screen.
    printErr: (text) => {
      console.warn(text);
      Say(text.replace(/^zododuri: /, ''));
    },
    onRuntimeInitialized: () => {
      KeepOffline();
      Start().catch((error) => Say('The game could not start: ' + error));
    },
    onExit: (status) => {
      zodo.ended = status;
      if (status === 0) Say('The game has ended. Reload the page to play again.');
    },
  };

  function IsDir(FS, path) {
    try {
      return FS.isDir(FS.stat(path).mode);
    } catch (e) {
      return false;
    }
  }

  function SyncFs(FS, populate) {
    return new Promise((resolve, reject) => FS.syncfs(populate, (error) => (error ? reject(error) : resolve())));
  }

  // Mounts the game's lasting folder (its IndexedDB database is named after the path) and loads
  // what it holds.
  async function MountGame(FS, key) {
    const dir = gamesRoot + '/' + key;
    if (!IsDir(FS, gamesRoot)) FS.mkdir(gamesRoot);
    if (!IsDir(FS, dir)) {
      FS.mkdir(dir);
      FS.mount(FS.filesystems.IDBFS, {}, dir);
    }
    await SyncFs(FS, true);
    return dir;
  }

  function IsSaveFile(relative) {
    return /^data\/save\.dat$/i.test(relative);
  }

  // Writes a game file into the lasting folder. A saved game already there is the player's
  // and is kept; the game's data files are written with a fixed time, so that only what the
  // game writes is stored again when it syncs.
  function PutFile(FS, dir, relative, bytes) {
    const path = dir + '/' + relative;
    if (IsSaveFile(relative) && FS.analyzePath(path).exists) return;
    const parts = relative.split('/');
    let at = dir;
    for (const part of parts.slice(0, -1)) {
      at += '/' + part;
      if (!IsDir(FS, at)) FS.mkdir(at);
    }
    FS.writeFile(path, bytes);
    FS.utime(path, 0, 0);
  }

  function CopyTree(FS, from, dir, relative) {
    for (const name of FS.readdir(from + (relative ? '/' + relative : ''))) {
      if (name === '.' || name === '..') continue;
      const child = relative ? relative + '/' + name : name;
      const path = from + '/' + child;
      if (IsDir(FS, path)) {
        CopyTree(FS, from, dir, child);
      } else {
        PutFile(FS, dir, child, FS.readFile(path));
      }
    }
  }

  function HasDataDir(FS, dir) {
    return FS.readdir(dir).some((name) => name.toUpperCase() === 'DATA' && IsDir(FS, dir + '/' + name));
  }

  async function Start() {
    const FS = Module.FS;
    const dir = await MountGame(FS, gameKey);
    if (gameKey === 'sample') {
      CopyTree(FS, '/sample', dir, '');
    } else {
      document.getElementById('sample').hidden = false;
      if (!HasDataDir(FS, dir)) {
        Say('This browser holds no game "' + gameKey.slice(4) + '" any more: open its folder again.');
        return;
      }
    }
    zodo.started = performance.now();
    Module.callMain([dir]);
  }

  // "Play your own game": the files of a folder, each as {path relative to the game, file}.
  function GameFiles(list) {
    // The folder's own name comes first in every path; a dropped DATA folder is the game's.
    const files = list.filter((f) => f.path.includes('/'));
    if (!files.length) return { name: '', files: [] };
    const root = files[0].path.split('/')[0];
    const underRoot = files.every((f) => f.path.split('/')[0] === root);
    if (!underRoot) return { name: '', files: [] };
    const strip = root.toUpperCase() === 'DATA' ? 0 : 1;
    return {
      name: root.toUpperCase() === 'DATA' ? 'game' : root,
      files: files.map((f) => ({ path: f.path.split('/').slice(strip).join('/'), file: f.file })),
    };
  }

  // A game's sources (its text data in data/ and text art in art/, as `zodotool new` writes
  // them) rather than the playable game that zodotool build-game makes of them.
  function IsGameSources(files) {
    const under = (pattern) => files.some((f) => pattern.test(f.path));
    return under(/^data\//) && under(/^art\//) && !under(/^DATA\/FONT\//);
  }

  async function OpenGame(list) {
    const { name, files } = GameFiles(list);
    if (IsGameSources(files)) {
      const built = files.some((f) => /^build\/DATA\//.test(f.path));
      Say('The folder "' + name + '" holds a game\'s sources, not the game: open ' +
          (built ? 'its build folder.' : 'the folder that zodotool build-game makes of it.'));
      return;
    }
    if (!files.some((f) => /^data\//i.test(f.path))) {
      Say((name ? 'The folder "' + name + '"' : 'That') +
          ' holds no game: open the folder that holds the game\'s DATA folder.');
      return;
    }
    Say('Reading "' + name + '"…');
    const key = 'own-' + name.replace(/[^A-Za-z0-9_-]/g, '_').slice(0, 40);
    const FS = Module.FS;
    const dir = await MountGame(FS, key);
    for (const f of files) PutFile(FS, dir, f.path, new Uint8Array(await f.file.arrayBuffer()));
    await SyncFs(FS, false);
    location.search = '?game=' + encodeURIComponent(key);
  }

  function Report(promise) {
    promise.catch((error) => Say('The folder could not be read: ' + error));
  }

  document.getElementById('open').addEventListener('click', () => document.getElementById('folder').click());
  document.getElementById('folder').addEventListener('change', (event) => {
    const list = Array.from(event.target.files, (file) => ({ path: file.webkitRelativePath, file }));
    event.target.value = '';
    Report(OpenGame(list));
  });

  // A dropped folder: its entries, read through the file-system entry interface.
  async function EntryFiles(entry, list) {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      list.push({ path: entry.fullPath.replace(/^\//, ''), file });
      return;
    }
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (!batch.length) return;
      for (const child of batch) await EntryFiles(child, list);
    }
  }

  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    const entries = Array.from(event.dataTransfer.items, (item) => item.webkitGetAsEntry && item.webkitGetAsEntry())
      .filter(Boolean);
    Report((async () => {
      const list = [];
      for (const entry of entries) await EntryFiles(entry, list);
      await OpenGame(list);
    })());
  });

  // Enter and Space on a focused button press the button; every other key is the game's.
  window.addEventListener('keydown', (event) => {
    const target = event.target;
    if ((event.key === 'Enter' || event.key === ' ') && target instanceof Element && target.closest('button, a, input')) {
      event.stopImmediatePropagation();
    }
  }, true);

  // The picture: as large as the stage allows in 4:3 (or 16:10, square pixels), the help line and
  // the buttons folded away when keeping them would shrink it below 320 x 240 (where its letters
  // stay legible). Sharp: the largest whole multiple, 320a x 200b device pixels (b the nearest
  // whole number to 1.2a, or a for square pixels), placed on whole device pixels, so every pixel
  // of the game is as wide and as tall as another.
  const play = document.getElementById('play');
  const stage = document.getElementById('stage');
  const below = document.getElementById('below');
  let sharp = localStorage.getItem('zododuri.sharp') === '1';
  let square = localStorage.getItem('zododuri.square') === '1';
  let belowHeight = 0;

  function PictureSize(width, height, ratio) {
    if (sharp) {
      let best = null;
      const tall = (a) => (square ? a : Math.round(1.2 * a));
      for (let a = 1; 320 * a <= width * ratio && 200 * tall(a) <= height * ratio; ++a) {
        best = { width: (320 * a) / ratio, height: (200 * tall(a)) / ratio };
      }
      if (best) return best;
    }
    const aspect = square ? 8 / 5 : 4 / 3;
    const w = Math.min(width, height * aspect);
    return { width: w, height: w / aspect };
  }

  function Layout() {
    const compact = document.body.classList.contains('compact');
    if (!compact) belowHeight = below.getBoundingClientRect().height;
    // The stage as it would be with the lines under the picture shown.
    const box = stage.getBoundingClientRect();
    const roomy = box.width >= 320 && box.height + (compact ? -belowHeight : 0) >= 240;
    if (compact === roomy) {
      document.body.classList.toggle('compact', !roomy);
      return Layout();
    }
    const ratio = window.devicePixelRatio || 1;
    const size = PictureSize(box.width, box.height, ratio);
    const place = (start, room, length) => Math.round((start + (room - length) / 2) * ratio) / ratio - start;
    canvas.style.width = size.width + 'px';
    canvas.style.height = size.height + 'px';
    canvas.style.left = place(box.left, box.width, size.width) + 'px';
    canvas.style.top = place(box.top, box.height, size.height) + 'px';
    zodo.picture = { sharp, square, ...size };
  }
  new ResizeObserver(() => Layout()).observe(stage);
  window.addEventListener('resize', () => Layout());

  const sharpButton = document.getElementById('sharp');
  function ShowSharp() {
    sharpButton.setAttribute('aria-pressed', sharp ? 'true' : 'false');
  }
  ShowSharp();
  sharpButton.addEventListener('click', () => {
    sharp = !sharp;
    localStorage.setItem('zododuri.sharp', sharp ? '1' : '0');
    ShowSharp();
    Layout();
  });

  function ToggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (play.requestFullscreen) {
      play.requestFullscreen().catch(() => {});
    }
  }
  document.getElementById('fullscreen').addEventListener('click', () => {
    ToggleFullscreen();
    canvas.focus();
  });
  window.addEventListener('keydown', (event) => {
    if (event.altKey && event.key === 'Enter') {
      event.preventDefault();
      ToggleFullscreen();
    }
  });

  // What the port's menu (drawn by the engine over the held game) reads and changes of the page.
  zodo.pageSetting = (name) => ({
    volume: zodo.volume, sharp: sharp ? 1 : 0, square: square ? 1 : 0, fullscreen: document.fullscreenElement ? 1 : 0,
    speech: zodo.speaking ? 1 : 0,
  })[name] || 0;
  zodo.setPageSetting = (name, value) => {
    if (name === 'volume') {
      zodo.volume = value;
      localStorage.setItem('zododuri.volume', String(value));
    } else if (name === 'sharp' || name === 'square') {
      if (name === 'sharp') sharp = !!value;
      else square = !!value;
      localStorage.setItem('zododuri.' + name, value ? '1' : '0');
      ShowSharp();
      Layout();
    } else if (name === 'fullscreen' && !!value !== !!document.fullscreenElement) {
      ToggleFullscreen();
    } else if (name === 'speech') {
      SetSpeaking(!!value);
    }
  };
  // The menu's button sends F1, as the key opens and closes it.
  document.getElementById('menu').addEventListener('click', () => {
    SendKey('F1');
    canvas.focus();
  });

  // The narration: each line replaces the one before in the live region (assertive, so that a
  // screen reader cuts off a stale line as the speech does: a page turned, a cursor moved). The
  // same line again is told again: a trailing no-break space, which no reader says, changes it.
  const narration = document.getElementById('narration');
  const speech = document.getElementById('speech');
  let speaking = localStorage.getItem('zododuri.speech') === '1' && 'speechSynthesis' in window;
  zodo.speaking = speaking;
  zodo.say = (line) => {
    narration.textContent = narration.textContent === line ? line + '\u00a0' : line;
    // The lines said, for the tests: the last thousand.
    zodo.said.push(line);
    if (zodo.said.length > 1000) zodo.said.shift();
    if (!speaking) return;
    speechSynthesis.cancel();
    const utterance = new SpeechSynthesisUtterance(line);
    utterance.lang = document.documentElement.lang;
    speechSynthesis.speak(utterance);
  };
  function ShowSpeech() {
    speech.setAttribute('aria-pressed', speaking ? 'true' : 'false');
  }
  if (!('speechSynthesis' in window)) speech.hidden = true;
  ShowSpeech();
  function SetSpeaking(on) {
    speaking = zodo.speaking = on && 'speechSynthesis' in window;
    localStorage.setItem('zododuri.speech', speaking ? '1' : '0');
    if (!speaking && 'speechSynthesis' in window) speechSynthesis.cancel();
    ShowSpeech();
  }
  speech.addEventListener('click', () => {
    SetSpeaking(!speaking);
    canvas.focus();
  });

  const mute = document.getElementById('mute');
  function ShowMute() {
    mute.textContent = zodo.muted ? 'Sound on' : 'Mute';
    mute.setAttribute('aria-pressed', zodo.muted ? 'true' : 'false');
  }
  ShowMute();
  mute.addEventListener('click', () => {
    zodo.muted = !zodo.muted;
    localStorage.setItem('zododuri.muted', zodo.muted ? '1' : '0');
    if (zodo.setMuted) zodo.setMuted(zodo.muted);
    ShowMute();
    canvas.focus();
  });

  // The touch keys and a gamepad send the keyboard's keys; a held direction repeats as a held key
  // does, after the usual delay and at the usual pace.
  const kRepeatDelayMs = 660;
  const kRepeatIntervalMs = 40;
  function SendKey(key) {
    window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
  }
  function IsDirection(key) {
    return key.startsWith('Arrow');
  }
  // One held key per source (a finger, a pad's stick): pressed once, then repeated if a direction.
  function Hold(key) {
    SendKey(key);
    if (!IsDirection(key)) return { stop() {} };
    let timer = setTimeout(function Repeat() {
      SendKey(key);
      timer = setTimeout(Repeat, kRepeatIntervalMs);
    }, kRepeatDelayMs);
    return { stop: () => clearTimeout(timer) };
  }

  if (navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches) {
    document.body.classList.add('touch-screen');
  }
  for (const button of document.querySelectorAll('.touch .key')) {
    let held = null;
    const release = () => {
      if (held) held.stop();
      held = null;
      button.classList.remove('held');
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();  // no focus, no double-tap zoom
      release();
      button.setPointerCapture(event.pointerId);
      button.classList.add('held');
      held = Hold(button.dataset.key);
    });
    for (const name of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(name, release);
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // A gamepad (the standard mapping), as the window reads one: the D-pad and the left stick are
  // the arrows, A Enter, B and Start Escape, X Space, Back the port's menu. Read at every display refresh while a pad
  // is connected, never otherwise.
  const kPadButtons = [
    { index: 12, key: 'ArrowUp' }, { index: 13, key: 'ArrowDown' }, { index: 14, key: 'ArrowLeft' },
    { index: 15, key: 'ArrowRight' }, { index: 0, key: 'Enter' }, { index: 1, key: 'Escape' },
    { index: 9, key: 'Escape' }, { index: 2, key: ' ' }, { index: 8, key: 'F1' },
  ];
  // The stick counts as pushed past half way, and as back once inside a quarter.
  const kStickPressed = 0.5;
  const kStickReleased = 0.25;
  const pads = new Map();  // index: { held: Map of source to hold, stick: [x, y] }
  let padFrame = 0;
  function StickAt(value, at) {
    if (value <= -kStickPressed) return -1;
    if (value >= kStickPressed) return 1;
    if (value > -kStickReleased && value < kStickReleased) return 0;
    return at;
  }
  function SetHeld(state, source, key) {
    const current = state.held.get(source);
    if (current && current.key === key) return;
    if (current) current.hold.stop();
    state.held.delete(source);
    if (key) state.held.set(source, { key, hold: Hold(key) });
  }
  function ReadPads() {
    padFrame = 0;
    for (const pad of navigator.getGamepads ? navigator.getGamepads() : []) {
      if (!pad || !pad.connected) continue;
      if (!pads.has(pad.index)) pads.set(pad.index, { held: new Map(), stick: [0, 0] });
      const state = pads.get(pad.index);
      for (const { index, key } of kPadButtons) {
        const button = pad.buttons[index];
        SetHeld(state, 'button' + index, button && button.pressed ? key : null);
      }
      const axes = pad.axes || [];
      state.stick[0] = StickAt(axes[0] || 0, state.stick[0]);
      state.stick[1] = StickAt(axes[1] || 0, state.stick[1]);
      SetHeld(state, 'stickX', { '-1': 'ArrowLeft', 0: null, 1: 'ArrowRight' }[state.stick[0]]);
      SetHeld(state, 'stickY', { '-1': 'ArrowUp', 0: null, 1: 'ArrowDown' }[state.stick[1]]);
    }
    if (pads.size) padFrame = requestAnimationFrame(ReadPads);
  }
  function ReadPadsSoon() {
    if (!padFrame) padFrame = requestAnimationFrame(ReadPads);
  }
  function PadGone(event) {
    const state = pads.get(event.gamepad.index);
    if (state) for (const source of [...state.held.keys()]) SetHeld(state, source, null);
    pads.delete(event.gamepad.index);
  }
  // While the page listens for gamepads Chromium reads the drivers 60 times a second, about 2 %
  // of a core: it listens for a while after the page is loaded, shown or focused (a pad's first
  // button press), and for good in a browser where a pad has played.
  const kPadWatchMs = 30000;
  let padPlayed = localStorage.getItem('zododuri.gamepad') === '1';
  let padWatch = 0, listening = false;
  function PadCame() {
    if (!padPlayed) localStorage.setItem('zododuri.gamepad', '1');
    padPlayed = true;
    ReadPadsSoon();
  }
  function ListenForPads() {
    if (!listening) {
      window.addEventListener('gamepadconnected', PadCame);
      window.addEventListener('gamepaddisconnected', PadGone);
      listening = zodo.listeningForPads = true;
    }
    clearTimeout(padWatch);
    if (!padPlayed) {
      padWatch = setTimeout(() => {
        if (padPlayed || pads.size) return;
        window.removeEventListener('gamepadconnected', PadCame);
        window.removeEventListener('gamepaddisconnected', PadGone);
        listening = zodo.listeningForPads = false;
      }, kPadWatchMs);
    }
  }
  ListenForPads();
  window.addEventListener('focus', ListenForPads);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') ListenForPads();
  });
  // A pad that has played here already sends no new event after a reload.
  if (padPlayed && navigator.getGamepads && Array.from(navigator.getGamepads()).some((pad) => pad && pad.connected)) {
    ReadPadsSoon();
  }

  // Offline: the service worker keeps this build's files. A new build's worker takes over once
  // this page holds all of its own files, and plays at the next load.
  function KeepOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').then((registration) => {
      const TakeOver = (worker) => {
        if (!worker || !navigator.serviceWorker.controller) return;
        const Ready = () => {
          if (worker.state !== 'installed') return;
          worker.postMessage('take over');
          if (!storeFailed) Say('A new version of the page is ready: it plays at the next reload.');
        };
        worker.addEventListener('statechange', Ready);
        Ready();
      };
      TakeOver(registration.waiting);
      registration.addEventListener('updatefound', () => TakeOver(registration.installing));
    }).catch((error) => console.warn('no offline copy: ' + error));
  }

  Layout();
  canvas.focus();
})();
