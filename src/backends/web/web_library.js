// The page's side of the web host (web_host.cpp): the canvas, the sleeps, Web Audio. The page
// (page/zododuri.js) reads Module.zodo to show the game's state and to be tested.
mergeInto(LibraryManager.library, {
  $ZodoWeb: {
    canvas: null,
    context: null,
    image: null,
    pending: 0,      // the address of an RGBA picture waiting for the next refresh, or 0
    refresh: 0,      // the animation-frame request, or 0
    wake: null,      // ends the current sleep when it waits for a key
    audio: null,
    gain: null,
    audioEnd: 0,     // on the audio clock, when the last scheduled tone ends
    draw: function() {
      ZodoWeb.refresh = 0;
      if (!ZodoWeb.pending) return;
      ZodoWeb.image.data.set(HEAPU8.subarray(ZodoWeb.pending, ZodoWeb.pending + 320 * 200 * 4));
      ZodoWeb.pending = 0;
      ZodoWeb.context.putImageData(ZodoWeb.image, 0, 0);
      var zodo = Module.zodo;
      if (!zodo.framesDrawn++) zodo.firstFrameMs = performance.now();
    },
    resting: false,  // the page suspended the output itself after the last tone
    waking: null,    // the output's resume under way, or null
    rest: 0,         // the timer that suspends the output
    // The first key is a user gesture: the browser lets the audio start then.
    resumeAudio: function() {
      if (ZodoWeb.audio && ZodoWeb.audio.state === 'suspended' && !ZodoWeb.resting) ZodoWeb.audio.resume();
    },
    play: function(hz, seconds, joined) {
      var audio = ZodoWeb.audio;
      if (audio.state !== 'running') return;
      ZodoWeb.waking = null;
      var now = audio.currentTime;
      // A small lead, so that a tone is never scheduled in the past of the output.
      var start = joined && ZodoWeb.audioEnd > now ? ZodoWeb.audioEnd : now + 0.02;
      ZodoWeb.audioEnd = start + seconds;
      if (hz > 0) {
        var wave = audio.createOscillator();
        wave.type = 'square';
        wave.frequency.value = hz;
        wave.connect(ZodoWeb.gain);
        wave.start(start);
        wave.stop(start + seconds);
        Module.zodo.tonesPlayed++;
      }
      // A running output costs the browser a few per cent of a core even in silence: it rests
      // a second after the last tone has ended.
      clearTimeout(ZodoWeb.rest);
      ZodoWeb.rest = setTimeout(function() {
        if (audio.state !== 'running' || ZodoWeb.waking) return;
        ZodoWeb.resting = true;
        audio.suspend();
      }, (ZodoWeb.audioEnd - now + 1) * 1000);
    },
  },

  zodo_web_open__deps: ['$ZodoWeb'],
  zodo_web_open: function() {
    var zodo = Module.zodo = Module.zodo || {};
    zodo.framesDrawn = 0;
    zodo.waitingForKey = false;
    zodo.keysCame = 0;
    zodo.keysTaken = 0;
    zodo.keyTexts = [];
    zodo.sleeps = 0;
    zodo.takenAt = 0;
    zodo.tones = 0;
    zodo.tonesPlayed = 0;
    zodo.stores = 0;
    zodo.storeFailures = 0;
    ZodoWeb.canvas = Module.canvas;
    ZodoWeb.context = ZodoWeb.canvas.getContext('2d', {alpha: false});
    ZodoWeb.image = ZodoWeb.context.createImageData(320, 200);
    var AudioContext = window.AudioContext || window.webkitAudioContext;
    if (AudioContext) {
      try {
        ZodoWeb.audio = new AudioContext();
        ZodoWeb.gain = ZodoWeb.audio.createGain();
        ZodoWeb.gain.gain.value = zodo.muted ? 0 : 0.08;
        ZodoWeb.gain.connect(ZodoWeb.audio.destination);
        // Resting until the first tone: a game that sounds nothing costs the browser nothing.
        ZodoWeb.resting = true;
        if (ZodoWeb.audio.state === 'running') ZodoWeb.audio.suspend();
      } catch (e) {
        ZodoWeb.audio = null;  // no audio output: the game plays silently
      }
    }
    zodo.audio = ZodoWeb.audio;
    zodo.setMuted = function(muted) {
      zodo.muted = muted;
      if (ZodoWeb.gain) ZodoWeb.gain.gain.value = muted ? 0 : 0.08;
    };
    window.addEventListener('keydown', ZodoWeb.resumeAudio, true);
    window.addEventListener('pointerdown', ZodoWeb.resumeAudio, true);
  },

  zodo_web_close__deps: ['$ZodoWeb'],
  zodo_web_close: function() {
    window.removeEventListener('keydown', ZodoWeb.resumeAudio, true);
    window.removeEventListener('pointerdown', ZodoWeb.resumeAudio, true);
    if (ZodoWeb.pending) ZodoWeb.draw();
  },

  zodo_web_present__deps: ['$ZodoWeb'],
  zodo_web_present: function(rgba) {
    Module.zodo.presentedAt = performance.now();
    ZodoWeb.pending = rgba;
    if (!ZodoWeb.refresh) ZodoWeb.refresh = requestAnimationFrame(ZodoWeb.draw);
  },

  zodo_web_sleep__deps: ['$ZodoWeb'],
  zodo_web_sleep: function(ms, untilKey) {
    return Asyncify.handleSleep(function(wakeUp) {
      var timer = 0;
      var done = function() {
        if (timer === 0) return;
        clearTimeout(timer);
        timer = 0;
        ZodoWeb.wake = null;
        wakeUp();
      };
      Module.zodo.sleeps++;
      // Whole milliseconds, rounded up: a browser cuts the fraction off, and a sleep that ended
      // before the time it was for would only be followed by another.
      timer = setTimeout(done, Math.max(0, Math.min(Math.ceil(ms), 2147483647)));
      if (untilKey) ZodoWeb.wake = done;
    });
  },

  // Emscripten's IndexedDB store calls back with an error when its database was closed under it
  // (the site's data cleared, say), but never when a write is refused (over the quota): an
  // answer that takes longer than this is a failure.
  zodo_web_store__deps: ['$FS', '$IDBFS'],
  zodo_web_store: function(fd) {
    return Asyncify.handleSleep(function(wakeUp) {
      var mount = null;
      try {
        mount = FS.getStream(fd).node.mount;
      } catch (e) {
        // no such file: nothing to store
      }
      if (!mount || !mount.type.syncfs) {
        wakeUp(0);
        return;
      }
      var zodo = Module.zodo;
      var timer = 0;
      var answered = false;
      var answer = function(failure) {
        if (answered) return;
        answered = true;
        clearTimeout(timer);
        zodo.stores++;
        if (failure) {
          zodo.storeFailures++;
          // A database closed under the page stays closed: the next save opens it again.
          delete IDBFS.dbs[mount.mountpoint];
          if (zodo.onStoreFailed) zodo.onStoreFailed(failure);
        } else if (zodo.onStored) {
          zodo.onStored();
        }
        wakeUp(failure ? -1 : 0);
      };
      timer = setTimeout(function() { answer('it did not answer within 3 s (is its storage full?)'); }, 3000);
      try {
        mount.type.syncfs(mount, false, function(error) {
          if (error) answer(String(error.message || error.name || error));
          else answer('');
        });
      } catch (e) {
        answer(String(e.message || e));
      }
    });
  },

  zodo_web_key_came__deps: ['$ZodoWeb'],
  zodo_web_key_came: function(text, length) {
    var zodo = Module.zodo;
    zodo.keysCame++;
    // The last few key texts, as the game will read them (byte values), for the tests.
    zodo.keyTexts.push(Array.from(HEAPU8.subarray(text, text + length)));
    if (zodo.keyTexts.length > 16) zodo.keyTexts.shift();
    var wake = ZodoWeb.wake;
    // Called from inside the game's key callback: the sleep ends once that has returned.
    if (wake) Promise.resolve().then(wake);
  },

  zodo_web_taken: function(count) {
    Module.zodo.keysTaken += count;
    Module.zodo.takenAt = performance.now();
  },

  zodo_web_idle: function(waiting) {
    Module.zodo.waitingForKey = !!waiting;
    if (waiting) Module.zodo.idleAt = performance.now();
  },

  zodo_web_tone__deps: ['$ZodoWeb'],
  zodo_web_tone: function(hz, seconds, joined) {
    var audio = ZodoWeb.audio;
    Module.zodo.tones++;
    if (!audio) return;
    if (audio.state === 'running') {
      ZodoWeb.play(hz, seconds, joined);
    } else if (ZodoWeb.resting) {
      // Resting between tunes: wake the output, then play (a moment late, after a silence).
      ZodoWeb.resting = false;
      ZodoWeb.waking = audio.resume();
    }
    // A context that the browser holds suspended plays nothing; the game goes on by its own
    // clock all the same.
    if (ZodoWeb.waking) ZodoWeb.waking.then(function() { ZodoWeb.play(hz, seconds, joined); });
  },
});
