// The page's side of the web host (web_host.cpp): the canvas, the sleeps, Web Audio, the page's
// settings as its menu changes them, the narration. The page (page/page.js) reads Module.zodo to
// show the game's state and to be tested, and gives it what it keeps (zodo.pageSetting, zodo.say).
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
    heldAudio: false,  // the output was running when the port's menu held the game
    // The speaker's loudness: the page's volume (0 to 100), nothing when muted.
    level: function() {
      var zodo = Module.zodo;
      return zodo.muted ? 0 : 0.08 * (zodo.volume === undefined ? 100 : zodo.volume) / 100;
    },
    // The first key is a user gesture: the browser lets the audio start then.
    resumeAudio: function() {
      if (ZodoWeb.audio && ZodoWeb.audio.state === 'suspended' && !ZodoWeb.resting && !Module.zodo.held) {
        ZodoWeb.audio.resume();
      }
    },
    // A running output costs the browser a few per cent of a core even in silence: it rests
    // a second after the last tone has ended.
    restAfterLastTone: function() {
      var audio = ZodoWeb.audio;
      clearTimeout(ZodoWeb.rest);
      ZodoWeb.rest = setTimeout(function() {
        if (audio.state !== 'running' || ZodoWeb.waking) return;
        ZodoWeb.resting = true;
        audio.suspend();
      }, (Math.max(0, ZodoWeb.audioEnd - audio.currentTime) + 1) * 1000);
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
      ZodoWeb.restAfterLastTone();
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
    zodo.longestGap = 0;
    zodo.tonesPlayed = 0;
    zodo.stores = 0;
    zodo.storeFailures = 0;
    zodo.held = false;
    zodo.holds = 0;
    zodo.cues = 0;
    ZodoWeb.canvas = Module.canvas;
    ZodoWeb.context = ZodoWeb.canvas.getContext('2d', {alpha: false});
    ZodoWeb.image = ZodoWeb.context.createImageData(320, 200);
    var AudioContext = window.AudioContext || window.webkitAudioContext;
    if (AudioContext) {
      try {
        ZodoWeb.audio = new AudioContext();
        ZodoWeb.gain = ZodoWeb.audio.createGain();
        ZodoWeb.gain.gain.value = ZodoWeb.level();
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
      if (ZodoWeb.gain) ZodoWeb.gain.gain.value = ZodoWeb.level();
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
  zodo_web_tone: function(hz, seconds, joined, start) {
    var audio = ZodoWeb.audio;
    var zodo = Module.zodo;
    zodo.tones++;
    // The longest silence between two tones on the game's clock (the tests reset it): a tune's
    // notes follow on, or almost, whatever held the game between them.
    if (zodo.toneEnd !== undefined) zodo.longestGap = Math.max(zodo.longestGap, start - zodo.toneEnd);
    zodo.toneEnd = start + seconds;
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

  zodo_web_page_setting: function(name) {
    var zodo = Module.zodo;
    return zodo.pageSetting ? zodo.pageSetting(UTF8ToString(name)) : 0;
  },

  zodo_web_set_page_setting__deps: ['$ZodoWeb'],
  zodo_web_set_page_setting: function(name, value) {
    var zodo = Module.zodo;
    if (zodo.setPageSetting) zodo.setPageSetting(UTF8ToString(name), value);
    if (ZodoWeb.gain) ZodoWeb.gain.gain.value = ZodoWeb.level();
  },

  // The output pauses where it is while the game is held, and plays on from there after.
  zodo_web_hold__deps: ['$ZodoWeb'],
  zodo_web_hold: function(held) {
    var zodo = Module.zodo;
    var audio = ZodoWeb.audio;
    zodo.held = !!held;
    if (held) {
      zodo.holds++;
      ZodoWeb.heldAudio = !!audio && (audio.state === 'running' || !!ZodoWeb.waking);
      if (ZodoWeb.heldAudio) audio.suspend();
    } else if (ZodoWeb.heldAudio) {
      ZodoWeb.heldAudio = false;
      audio.resume().then(ZodoWeb.restAfterLastTone);
    }
  },

  zodo_web_wake__deps: ['$ZodoWeb'],
  zodo_web_wake: function() {
    var wake = ZodoWeb.wake;
    if (wake) Promise.resolve().then(wake);
  },

  // A blocked step's cue, with the page's speech on: a short soft low tone beside the game's own
  // (never on their timeline), waking the output as a tone does.
  zodo_web_cue__deps: ['$ZodoWeb'],
  zodo_web_cue: function(kind) {
    var audio = ZodoWeb.audio;
    var zodo = Module.zodo;
    if (!audio || !zodo.speaking || zodo.held) return;
    zodo.cues++;
    var play = function() {
      if (audio.state !== 'running') return;
      var start = audio.currentTime + 0.02;
      var wave = audio.createOscillator();
      var soft = audio.createGain();
      wave.type = 'sine';
      wave.frequency.value = 180;
      soft.gain.value = ZodoWeb.level() * 2;
      wave.connect(soft);
      soft.connect(audio.destination);
      wave.start(start);
      wave.stop(start + 0.07);
      ZodoWeb.audioEnd = Math.max(ZodoWeb.audioEnd, start + 0.07);
      ZodoWeb.restAfterLastTone();
    };
    if (audio.state === 'running') {
      play();
    } else if (ZodoWeb.resting) {
      ZodoWeb.resting = false;
      ZodoWeb.waking = audio.resume();
      ZodoWeb.waking.then(function() {
        ZodoWeb.waking = null;
        play();
      });
    }
  },

  zodo_web_speak: function(text, length) {
    var zodo = Module.zodo;
    var line = new TextDecoder().decode(HEAPU8.subarray(text, text + length)).replace(/\uFFFD/g, '');
    if (zodo.say) zodo.say(line);
  },
});
