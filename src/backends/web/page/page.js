// The page around the engine: starts it on the sample game or on a game folder of the player's,
// keeps each game's saves in the browser's IndexedDB (a file system per game, stored when the
// game syncs its save), and offers fullscreen, mute and "play your own game".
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

  const zodo = { muted: localStorage.getItem('zododuri.muted') === '1', gameKey, ended: null };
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

  async function OpenGame(list) {
    const { name, files } = GameFiles(list);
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

  const stage = document.getElementById('stage');
  function ToggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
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
  canvas.focus();
})();
