// The page's side of the host is web_library.js: it draws a presented frame at the next display
// refresh, plays the tones on an AudioContext and ends a sleep early when a key comes.
#include "backends/web/web_host.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "backends/web/web_keys.h"
#include "platform/palette.h"
#include "platform/wall_clock.h"
#include "services/files.h"

extern "C" {
void zodo_web_open();
void zodo_web_close();
// Draws the RGBA picture at `rgba` (320 x 200) at the next display refresh.
void zodo_web_present(const std::uint8_t* rgba);
// Sleeps up to `ms`, giving the page back; with `untilKey`, a key-down ends it early.
void zodo_web_sleep(double ms, int untilKey);
// Stores the browser file system that holds `fd` (the page's IndexedDB); 0 once stored, -1 when
// the browser refused, failed or did not answer in a few seconds. Sleeps meanwhile.
int zodo_web_store(int fd);
// A key has come (its key text, `length` bytes): ends a sleep that waits for one.
void zodo_web_key_came(const char* text, int length);
// Schedules a square wave of `hz` (0: silence) for `seconds`, right after the last one when
// `joined`, else as soon as the audio output can start it.
void zodo_web_tone(double hz, double seconds, int joined);
// The page learns that the game waits for a key, and how many keys it has taken (the tests and
// benchmarks watch both).
void zodo_web_idle(int waiting);
void zodo_web_taken(int count);
}

namespace {

// A sound that starts no later than this after the last one ended continues the last one's
// timeline, as the window's speaker does, so the lateness of each wake never makes gaps.
constexpr double kJoinSeconds = 0.005;
// Keys that came while the game was not polling wait here; the page may send many at once.
constexpr std::size_t kMaxPendingKeys = 64;
// A wait for nothing but a key still returns this often, as the window's does, so that a loop
// the services took for a key wait never stops for longer.
constexpr double kKeyWaitSeconds = 1.0;

class WebHost final : public Host {
 public:
  WebHost();
  ~WebHost() override;

  void Show(const Frame& frame) override;
  void PumpEvents(KeyBuffer& keys) override;
  void IdleWait(KeyBuffer& keys, double clockChange, PollLoop loop) override;
  double Now() override { return clockOffset_ + emscripten_get_now() / 1000; }
  void SleepUntil(double seconds, KeyBuffer& keys) override;
  void Sound(double hz, double seconds, KeyBuffer& keys) override;
  void ShowFatal(const Frame& screen) override;

 private:
  static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* self);
  void Present(const Frame& frame);

  void TakeKeys(KeyBuffer& keys);

  std::deque<std::string> pending_;
  // A loop that paces itself has just polled in vain: its next sleep is its pace (see SleepUntil).
  bool pacing_ = false;
  Frame frame_{};
  bool shown_ = false;
  std::vector<std::uint8_t> rgba_ = std::vector<std::uint8_t>(kScreenWidth * kScreenHeight * 4);
  double clockOffset_ = 0;
  double soundEnd_ = -std::numeric_limits<double>::infinity();
};

// A synced file lasts only once the browser has stored it. Emscripten's own fsync answers "done"
// when the store failed, and never answers when the store is over its quota; the save would be
// reported kept, or the game would hang.
int StoreInBrowser(int fd) { return zodo_web_store(fd); }

WebHost::WebHost() {
  ReplaceFileSystemCalls().fsync = &StoreInBrowser;
  clockOffset_ = SecondsSinceMidnight() - emscripten_get_now() / 1000;
  zodo_web_open();
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebHost::OnKeyDown);
}

WebHost::~WebHost() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  zodo_web_close();
}

EM_BOOL WebHost::OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* self) {
  DomKeyDown down{event->key, static_cast<bool>(event->ctrlKey), static_cast<bool>(event->altKey),
                  static_cast<bool>(event->shiftKey), static_cast<bool>(event->metaKey)};
  if (IsAltEnter(down)) return EM_FALSE;  // the page toggles fullscreen
  std::string key = KeyTextOfDomKey(down);
  if (key.empty()) return EM_FALSE;
  auto& host = *static_cast<WebHost*>(self);
  zodo_web_key_came(key.data(), static_cast<int>(key.size()));
  if (host.pending_.size() < kMaxPendingKeys) host.pending_.push_back(std::move(key));
  // The browser keeps its own F5 (reload), F11 (fullscreen) and F12 (tools); the game gets them too.
  const std::string name = event->key;
  return name != "F5" && name != "F11" && name != "F12";
}

void WebHost::Present(const Frame& frame) {
  const auto& palette = DefaultPalette();
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const Rgb& colour = palette[frame[i]];
    rgba_[i * 4] = colour.r;
    rgba_[i * 4 + 1] = colour.g;
    rgba_[i * 4 + 2] = colour.b;
    rgba_[i * 4 + 3] = 255;
  }
  zodo_web_present(rgba_.data());
}

void WebHost::Show(const Frame& frame) {
  if (shown_ && frame == frame_) return;
  pacing_ = false;
  frame_ = frame;
  shown_ = true;
  Present(frame);
}

void WebHost::PumpEvents(KeyBuffer& keys) {
  if (!pending_.empty()) pacing_ = false;
  TakeKeys(keys);
}

void WebHost::TakeKeys(KeyBuffer& keys) {
  if (pending_.empty()) return;
  zodo_web_taken(static_cast<int>(pending_.size()));
  while (!pending_.empty()) {
    keys.Push(std::move(pending_.front()));
    pending_.pop_front();
  }
}

// Until a key comes or the clock's next tick: the game cannot tell a shorter wait from this, and
// a browser's shortest sleep is several milliseconds anyway. A wait for nothing but a key sleeps
// until one comes or a second has passed (the page wakes for nothing else); a loop that sleeps for the clock
// by itself does not sleep here as well. A key that came is in the buffer when the wait returns, and the poll
// takes it at once.
void WebHost::IdleWait(KeyBuffer& keys, double clockChange, PollLoop loop) {
  pacing_ = loop == PollLoop::Paced && pending_.empty();
  if (pending_.empty()) {
    zodo_web_idle(1);
    if (loop == PollLoop::KeysOnly) {
      zodo_web_sleep(kKeyWaitSeconds * 1000, 1);
    } else if (loop == PollLoop::MayReadClock) {
      zodo_web_sleep(std::max(0.0, clockChange - Now()) * 1000, 1);
    }
    zodo_web_idle(0);
  }
  TakeKeys(keys);
}

// The first sleep after a paced loop's empty poll is that loop's pace: until its next poll the
// game only reads the clock, and its pass does nothing without a key (PollLoop::Paced), so it
// cannot tell a tick's sleep from a longer one, as if the page had been held up. The page then
// sleeps until a key comes or a second has passed, instead of waking at every tick: each wake
// costs the browser about as much as an idle page (see bench/README.md). A key that comes before
// the time the game asked for still waits for that time.
void WebHost::SleepUntil(double seconds, KeyBuffer&) {
  if (std::exchange(pacing_, false) && pending_.empty() && Now() < seconds) {
    zodo_web_idle(1);
    zodo_web_sleep(kKeyWaitSeconds * 1000, 1);
    zodo_web_idle(0);
  }
  for (double now = Now(); now < seconds; now = Now()) zodo_web_sleep((seconds - now) * 1000, 0);
}

void WebHost::Sound(double hz, double seconds, KeyBuffer& keys) {
  pacing_ = false;
  if (seconds <= 0) return;
  const double now = Now();
  const bool joined = now <= soundEnd_ + kJoinSeconds;
  const double start = joined ? soundEnd_ : now;
  zodo_web_tone(hz, seconds, joined);
  soundEnd_ = start + seconds;
  SleepUntil(soundEnd_, keys);
}

void WebHost::ShowFatal(const Frame& screen) {
  Show(screen);
  // Keys typed before the failure must not take the message away unseen.
  pending_.clear();
  while (pending_.empty()) zodo_web_sleep(1e9, 1);
}

}  // namespace

std::unique_ptr<Host> MakeWebHost() { return std::make_unique<WebHost>(); }
