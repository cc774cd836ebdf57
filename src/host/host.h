// The host layer: what the machine provides to the game, and nothing more.
//
// A Host presents the 320 x 200 indexed frame, delivers key events into the type-ahead buffer,
// tells the time, waits until a time, sounds a tone and shows the fatal-failure screen: what
// every backend implements, and nothing else. The backends are in src/backends: the SDL window
// (sdl), the headless host with its virtual clock (headless) and the browser page (web). Keys
// that do not come from the machine's own events come from an input source (input_source.h).
// The services talk to the Host while the game runs; besides them only the program's start
// (flow/start.cpp, the window's title from the game definition) and the program (src/program)
// call it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
using Frame = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

// The PC clock's tick: 65536 periods of its 1,193,180 Hz timer, about 1/18.2 second.
constexpr double kTickSeconds = 65536.0 / 1193180.0;

// The PC's type-ahead buffer: up to 15 key texts (see PollKey); further keys are dropped.
struct KeyBuffer {
  static constexpr std::size_t kCapacity = 15;
  std::deque<std::string> keys;
  // Set while the game polls inside a timed wait (a delay, a tune) rather than waiting for a
  // key: an input script gives such a poll only the keys typed while the game is busy.
  bool busy = false;

  // Queues a key text; returns false when the buffer is full and the key is dropped.
  bool Push(std::string keyText) {
    if (keys.size() >= kCapacity) return false;
    keys.push_back(std::move(keyText));
    return true;
  }
};

// How the loop that polls the keyboard spends its time, as far as the services can tell from
// what the game did since its last poll (Host::IdleWait).
enum class PollLoop {
  // The game may read the clock before it polls again: a sleep must end before the next tick.
  MayReadClock,
  // Two empty polls in a row, and between them the game read no clock, slept, sounded or drew
  // nothing: only a key can change what it does next (a wait for a key, a menu).
  KeysOnly,
  // The game slept until a tick or sounded since its last poll: its loop waits between polls
  // by itself (the title menu, exploration), and the poll need not sleep as well. Such a loop
  // acts on keys alone: when the poll finds none, the game's next sleep (before it draws,
  // sounds or polls again) only paces the loop, and a host may let it run on until a key comes,
  // as if the machine had been held up.
  Paced,
};

// Thrown to end the program in order (QuitGame, a closed window, the end of an input script,
// --max-ticks). Carries the exit status; unwinding closes every open file.
struct ProgramEnd {
  int status = 0;
};

// An author's view of the running game (zododuri --trace): lines of text about it (the map, the
// hero's cell, the named values) that a window may show beside its picture when the author asks.
// `lines` is called only while the view is shown; the game's frame never holds them.
struct AuthorView {
  std::function<std::vector<std::string>()> lines;
};

// What a player who cannot see the screen is told: the narration stream (--speak, --speech-log).
// The game's texts reach it as they are drawn, gathered into what a reader takes in at once;
// nothing the game sees (its screen, keys, clock, sound or files) depends on it.
enum class SpeechCue {
  // The hero's step was refused (a wall, a person, the map's edge).
  BlockedStep,
};

// What the player can ask for while the game runs: a description of where the hero is (on the
// map: its name, the hero's cell and facing, what is in front, the nearest person and exit; in a
// battle: both sides' health). `describe` is called only when the player asks.
struct Narration {
  std::function<std::string()> describe;
};

class Host {
 public:
  virtual ~Host() = default;

  // The frame may have changed; a window presents it when next due.
  virtual void Show(const Frame& frame) = 0;
  // Moves key events that have arrived into the type-ahead buffer. Never waits.
  virtual void PumpEvents(KeyBuffer& keys) = 0;
  // The keyboard was found empty. Between two ticks of the clock the game can observe nothing
  // new but a key, so a host may sleep until a key or other event comes, a frame is due to be
  // presented, or shortly before `clockChange` (Now()'s time of the next tick), whichever is
  // first; never until the tick itself, which the game would see. When the tick is too near to
  // wake before it, the sleep may run on to shortly before the one after: the loops that poll
  // in a row read no clock (key waits, menus), and the paced loops poll just after a tick. What
  // the services saw the game do since its last poll (`loop`) lets a host sleep less often:
  // until a key when nothing but a key can matter, not at all when the loop sleeps by itself. A
  // key that came during the wait is in `keys` when it returns, so the poll takes it before any
  // flush. A host with a virtual clock (the headless one) lets one millisecond pass, whatever
  // `loop` says.
  virtual void IdleWait(KeyBuffer& keys, double clockChange, PollLoop loop) = 0;
  // Seconds since midnight, not quantised.
  virtual double Now() = 0;
  // Sleeps until Now() >= seconds, staying responsive.
  virtual void SleepUntil(double seconds, KeyBuffer& keys) = 0;
  // Sounds a square wave of `hz` (0 = silence) for `seconds`, returning when it has played.
  virtual void Sound(double hz, double seconds, KeyBuffer& keys) = 0;
  // A fatal failure ends the run: a window shows `screen` (the failure's screen, see
  // fatal_screen.h) until a key or close; a host without a display shows nothing.
  virtual void ShowFatal(const Frame& screen) = 0;
  // The run ends: write whatever the backend records (the headless WAV); throws
  // std::runtime_error when that cannot be written.
  virtual void Finish() {}
  // The game names its window (a game definition's title); a host without one ignores it.
  virtual void SetTitle(const std::string& /*title*/) {}
  // The program offers an author's view (an empty one takes it back); a host without a window
  // ignores it.
  virtual void SetAuthorView(AuthorView /*view*/) {}
  // A line of the narration stream, said now: it cuts off whatever is still being said. A host
  // with speech off ignores it.
  virtual void Speak(const std::string& /*line*/) {}
  // A sound with no words (a blocked step), heard only with speech on, never in the game's sound.
  virtual void Cue(SpeechCue /*cue*/) {}
  // The program offers the description the player can ask for (an empty one takes it back).
  virtual void SetNarration(Narration /*narration*/) {}
};
