// The page's side of the host is web_library.js: it draws a presented frame at the next display
// refresh, plays the tones on an AudioContext, ends a sleep early when a key comes, and puts the
// narration into the page's live region (and its speech, when the player turns that on). The
// port's menu (platform/port_menu.h) opens over the held game with F1 or the page's button.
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
#include "platform/port_menu.h"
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
// `joined`, else as soon as the audio output can start it; `start` is when on the game's clock.
void zodo_web_tone(double hz, double seconds, int joined, double start);
// The page learns that the game waits for a key, and how many keys it has taken (the tests and
// benchmarks watch both).
void zodo_web_idle(int waiting);
void zodo_web_taken(int count);
// The page's own settings, which its menu changes: "volume" (0 to 100), "sharp" and "square"
// (the picture's scaling and aspect, 0 or 1), "fullscreen" (0 or 1; setting it toggles), "speech"
// (the browser's speech, 0 or 1).
int zodo_web_page_setting(const char* name);
void zodo_web_set_page_setting(const char* name, int value);
// The game is held while the port's menu is open (1) or goes on (0): the tune pauses where it is.
void zodo_web_hold(int held);
// Ends a sleep that waits for a key for another reason than a game key (the menu has closed).
void zodo_web_wake();
// A line of the narration (`length` bytes): into the page's live region, and spoken when the
// page's speech is on, cutting off what is still being said.
void zodo_web_speak(const char* text, int length);
// A sound without words (`cue`, a SpeechCue), heard when the page's speech is on.
void zodo_web_cue(int cue);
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
// What the page's menu offers: the page keeps no game keys of its own to rebind (the keyboard's
// are the PC's), one saved game per game, and no quit (the tab's close is the page's).
const std::vector<MenuEntry> kPageMenu = {MenuEntry::Resume,  MenuEntry::Volume, MenuEntry::Fullscreen,
                                          MenuEntry::Scaling, MenuEntry::Aspect, MenuEntry::Speech};

class WebHost final : public Host {
 public:
  WebHost();
  ~WebHost() override;

  void Show(const Frame& frame) override;
  void PumpEvents(KeyBuffer& keys) override;
  void IdleWait(KeyBuffer& keys, double clockChange, PollLoop loop) override;
  // While the game is held its clock stands where the menu opened it.
  double Now() override { return clockOffset_ + (menuOpen_ ? heldSinceMs_ : emscripten_get_now()) / 1000; }
  void SleepUntil(double seconds, KeyBuffer& keys) override;
  void Sound(double hz, double seconds, KeyBuffer& keys) override;
  void ShowFatal(const Frame& screen) override;
  void Speak(const std::string& line) override;
  void Cue(SpeechCue cue) override { zodo_web_cue(static_cast<int>(cue)); }
  void SetNarration(Narration narration) override { narration_ = std::move(narration); }

 private:
  static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* self);
  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* self);
  void Present(const Frame& frame);
  // Sleeps (zodo_web_sleep), then holds the game while the port's menu is open.
  void Sleep(double ms, bool untilKey);
  // The port's menu: opened over the held game; a key or a click in it; what its choices do.
  void OpenMenu();
  void CloseMenu();
  // Draws the menu over the game's frame and tells the entry under its cursor (after its heading
  // when it has just opened).
  void ShowMenu(bool withHeading = false);
  void MenuKey(const DomKeyDown& down, bool repeat);
  void Step(MenuInput input);
  void Apply(MenuEffect effect);
  // The keys of the narration: F3 describes where the hero is, F4 says the last line again.
  bool NarrationKey(const std::string& name);

  void TakeKeys(KeyBuffer& keys);

  std::deque<std::string> pending_;
  // A loop that paces itself has just polled in vain: its next sleep is its pace (see SleepUntil).
  bool pacing_ = false;
  Frame frame_{};
  bool shown_ = false;
  std::vector<std::uint8_t> rgba_ = std::vector<std::uint8_t>(kScreenWidth * kScreenHeight * 4);
  double clockOffset_ = 0;
  double soundEnd_ = -std::numeric_limits<double>::infinity();
  bool showingFatal_ = false;
  bool menuOpen_ = false;
  double heldSinceMs_ = 0;  // emscripten_get_now() when the menu opened
  PortMenu menu_;
  Narration narration_;
  std::string lastLine_;  // the narration's line said last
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
  emscripten_set_mousedown_callback("#screen", this, EM_TRUE, &WebHost::OnMouse);
  emscripten_set_mousemove_callback("#screen", this, EM_TRUE, &WebHost::OnMouse);
}

WebHost::~WebHost() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousedown_callback("#screen", nullptr, EM_TRUE, nullptr);
  emscripten_set_mousemove_callback("#screen", nullptr, EM_TRUE, nullptr);
  zodo_web_close();
}

EM_BOOL WebHost::OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* self) {
  DomKeyDown down{event->key, static_cast<bool>(event->ctrlKey), static_cast<bool>(event->altKey),
                  static_cast<bool>(event->shiftKey), static_cast<bool>(event->metaKey)};
  if (IsAltEnter(down)) return EM_FALSE;  // the page toggles fullscreen
  auto& host = *static_cast<WebHost*>(self);
  const std::string name = event->key;
  // The browser keeps its own F5 (reload), F11 (fullscreen) and F12 (tools); the game gets them too.
  const bool browsers = name == "F5" || name == "F11" || name == "F12";
  if (host.menuOpen_) {
    host.MenuKey(down, event->repeat);
    return !browsers;
  }
  if (!host.showingFatal_ && name == "F1" && !event->repeat) {
    host.OpenMenu();
    return EM_TRUE;
  }
  if (host.NarrationKey(name)) return EM_TRUE;
  std::string key = KeyTextOfDomKey(down);
  if (key.empty()) return EM_FALSE;
  zodo_web_key_came(key.data(), static_cast<int>(key.size()));
  if (host.pending_.size() < kMaxPendingKeys) host.pending_.push_back(std::move(key));
  return !browsers;
}

EM_BOOL WebHost::OnMouse(int type, const EmscriptenMouseEvent* event, void* self) {
  auto& host = *static_cast<WebHost*>(self);
  if (!host.menuOpen_) return EM_FALSE;
  double width = 0, height = 0;
  emscripten_get_element_css_size("#screen", &width, &height);
  if (height <= 0) return EM_FALSE;
  const int row = MenuRowAt(host.menu_, static_cast<int>(event->targetY * kScreenHeight / height));
  if (row < 0) return EM_TRUE;
  if (row != host.menu_.row) {
    host.menu_.row = row;
    host.ShowMenu();
  }
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && event->button == 0) host.Step(MenuInput::Choose);
  return EM_TRUE;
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
  Present(menuOpen_ ? DrawPortMenu(menu_, frame) : frame);
}

void WebHost::PumpEvents(KeyBuffer& keys) {
  if (!pending_.empty()) pacing_ = false;
  TakeKeys(keys);
}

void WebHost::OpenMenu() {
  Settings settings;
  settings.volume = zodo_web_page_setting("volume");
  settings.sharpScaling = zodo_web_page_setting("sharp") != 0;
  settings.squarePixels = zodo_web_page_setting("square") != 0;
  settings.speech = zodo_web_page_setting("speech") != 0;
  menu_ = OpenPortMenu(settings, 1, zodo_web_page_setting("fullscreen") != 0, false, kPageMenu);
  menuOpen_ = true;
  heldSinceMs_ = emscripten_get_now();
  zodo_web_hold(1);
  ShowMenu(true);
}

void WebHost::CloseMenu() {
  // The game's clock goes on from where it stopped: the time held is taken off it.
  clockOffset_ -= (emscripten_get_now() - heldSinceMs_) / 1000;
  menuOpen_ = false;
  zodo_web_hold(0);
  Present(frame_);
  // Back in the game, the player hears where it was.
  if (!lastLine_.empty()) zodo_web_speak(lastLine_.data(), static_cast<int>(lastLine_.size()));
  zodo_web_wake();
}

void WebHost::ShowMenu(bool withHeading) {
  Present(DrawPortMenu(menu_, frame_));
  // The menu's lines are said, but the game's last line stays the one F4 repeats.
  const std::string line = PortMenuSpoken(menu_, withHeading);
  zodo_web_speak(line.data(), static_cast<int>(line.size()));
}

void WebHost::MenuKey(const DomKeyDown& down, bool repeat) {
  if (const auto input = MenuInputOfDomKey(down, repeat)) Step(*input);
}

void WebHost::Step(MenuInput input) {
  const MenuEffect effect = MenuStep(menu_, input);
  if (effect == MenuEffect::Resume) return CloseMenu();
  Apply(effect);
  ShowMenu();
}

void WebHost::Apply(MenuEffect effect) {
  const Settings& chosen = menu_.settings;
  switch (effect) {
    case MenuEffect::Volume:
      zodo_web_set_page_setting("volume", chosen.volume);
      break;
    case MenuEffect::Shape:
      zodo_web_set_page_setting("sharp", chosen.sharpScaling);
      zodo_web_set_page_setting("square", chosen.squarePixels);
      break;
    case MenuEffect::Fullscreen:
      zodo_web_set_page_setting("fullscreen", menu_.fullscreen);
      break;
    case MenuEffect::Speech:
      zodo_web_set_page_setting("speech", chosen.speech);
      break;
    default:  // the page offers no quit, keys page or save slot
      break;
  }
}

bool WebHost::NarrationKey(const std::string& name) {
  if (name == "F3") {
    const std::string description = narration_.describe ? narration_.describe() : "";
    Speak(description.empty() ? lastLine_ : description);
    return true;
  }
  if (name == "F4") {
    Speak(lastLine_);
    return true;
  }
  return false;
}

void WebHost::Speak(const std::string& line) {
  if (line.empty()) return;
  lastLine_ = line;
  zodo_web_speak(line.data(), static_cast<int>(line.size()));
}

void WebHost::Sleep(double ms, bool untilKey) {
  zodo_web_sleep(ms, untilKey ? 1 : 0);
  while (menuOpen_) zodo_web_sleep(kKeyWaitSeconds * 1000, 1);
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
      Sleep(kKeyWaitSeconds * 1000, true);
    } else if (loop == PollLoop::MayReadClock) {
      Sleep(std::max(0.0, clockChange - Now()) * 1000, true);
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
    Sleep(kKeyWaitSeconds * 1000, true);
    zodo_web_idle(0);
  }
  for (double now = Now(); now < seconds; now = Now()) Sleep((seconds - now) * 1000, false);
}

void WebHost::Sound(double hz, double seconds, KeyBuffer& keys) {
  pacing_ = false;
  if (seconds <= 0) return;
  const double now = Now();
  const bool joined = now <= soundEnd_ + kJoinSeconds;
  const double start = joined ? soundEnd_ : now;
  zodo_web_tone(hz, seconds, joined, start);
  soundEnd_ = start + seconds;
  SleepUntil(soundEnd_, keys);
}

void WebHost::ShowFatal(const Frame& screen) {
  showingFatal_ = true;
  if (menuOpen_) CloseMenu();
  Show(screen);
  // Keys typed before the failure must not take the message away unseen.
  pending_.clear();
  while (pending_.empty()) zodo_web_sleep(1e9, 1);
}

}  // namespace

std::unique_ptr<Host> MakeWebHost() { return std::make_unique<WebHost>(); }
