// The window's host: every wait sleeps in SDL's event wait, so the process uses no processor
// while the game waits, and events (keys, the close button, exposure) are handled inside each
// wait. A changed frame is presented at most once per display refresh.
#include "host/sdl/sdl_host.h"

#include <SDL.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <utility>

#include "host/sdl/sdl_comforts.h"
#include "host/sdl/sdl_display.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/sdl_speaker.h"
#include "host/sdl/sdl_wait.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// A sound that starts no later than this after the last one ended continues the last one's
// timeline, so the small lateness of each wake never piles up into gaps between notes.
constexpr double kJoinSeconds = 0.005;
// SDL does some of its work (signals, focus changes, the screen saver) only when pumped.
constexpr double kHousekeepingSeconds = 0.025;

// Seconds since local midnight at this moment, to the microsecond.
double SecondsSinceMidnight() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t whole = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&whole, &local);
  const auto fraction = now - std::chrono::system_clock::from_time_t(whole);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         std::chrono::duration<double>(fraction).count();
}

double SteadySeconds() {
  return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
}

// A wait in SDL's whole milliseconds that does not end before `seconds` have passed.
int WaitMilliseconds(double seconds) {
  const double ms = std::ceil(seconds * 1000);
  if (ms < 1) return 1;
  if (ms > INT_MAX / 2) return INT_MAX / 2;
  return static_cast<int>(ms);
}

class SdlHost final : public Host {
 public:
  explicit SdlHost(const SdlOptions& options) : options_(options) {}
  ~SdlHost() override;
  void Open();

  void Show(const Frame& frame) override;
  void PumpEvents(KeyBuffer& keys) override;
  void IdleWait(KeyBuffer& keys) override;
  double Now() override { return clockOffset_ + SteadySeconds(); }
  void SleepUntil(double seconds, KeyBuffer& keys) override;
  void Sound(double hz, double seconds, KeyBuffer& keys) override;
  void ShowFatal(const Frame& screen) override;

 private:
  void Handle(const SDL_Event& event, KeyBuffer& keys);
  // Pumps SDL's events and handles them all; returns how many there were.
  int PumpAll(KeyBuffer& keys);
  // Waits up to `ms` for an event, then handles every event that has come.
  void WaitForEvents(int ms, KeyBuffer& keys);
  void PresentIfDue();
  // When the frame waiting to be presented is due, or infinity when none is waiting.
  double PresentDue() const;

  SdlOptions options_;
  bool sdlStarted_ = false;
  Display display_;
  WindowSystemWait wait_;
  bool pumpDue_ = true;             // a present may have read events off the connection
  bool justWaitedQuietly_ = false;  // the last idle wait saw nothing come
  double lastPump_ = 0;
  Speaker speaker_;
  Comforts comforts_;  // extra keys, the gamepad, screenshots, the pointer
  Frame frame_{};
  bool framePending_ = true;
  double lastPresent_ = -std::numeric_limits<double>::infinity();
  double clockOffset_ = 0;
  double soundEnd_ = -std::numeric_limits<double>::infinity();
};

SdlHost::~SdlHost() {
  CloseComforts(comforts_);
  CloseSpeaker(speaker_);
  CloseDisplay(display_);
  if (sdlStarted_) SDL_Quit();
}

void SdlHost::Open() {
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    throw std::runtime_error(std::string("cannot start SDL: ") + SDL_GetError());
  }
  sdlStarted_ = true;
  OpenDisplay(display_, options_);
  OpenWindowSystemWait(wait_, display_.window);
  OpenComforts(comforts_, options_, display_.window);
  SetSpeakerVolume(speaker_, options_.settings.volume);
  if (!options_.mute) OpenSpeaker(speaker_);
  SDL_StartTextInput();
  clockOffset_ = SecondsSinceMidnight() - SteadySeconds();
}

void SdlHost::Show(const Frame& frame) {
  if (frame != frame_) {
    frame_ = frame;
    framePending_ = true;
  }
  PresentIfDue();
}

double SdlHost::PresentDue() const {
  if (!framePending_ || !DisplayVisible(display_)) return std::numeric_limits<double>::infinity();
  return lastPresent_ + display_.refreshSeconds;
}

void SdlHost::PresentIfDue() {
  const double now = Now();
  if (now < PresentDue()) return;
  PresentFrame(display_, frame_);
  lastPresent_ = now;
  framePending_ = false;
  pumpDue_ = true;
}

void SdlHost::Handle(const SDL_Event& event, KeyBuffer& keys) {
  if (HandleComfortEvent(comforts_, event, frame_, keys)) return;
  switch (event.type) {
    case SDL_QUIT:
      throw ProgramEnd{0};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          throw ProgramEnd{0};
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          framePending_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      RemakeTextures(display_);
      framePending_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      framePending_ = true;
      break;
    case SDL_KEYDOWN:
      if (IsAltEnter(event.key.keysym)) {
        if (!event.key.repeat) ToggleFullscreen(display_);
        framePending_ = true;
        pumpDue_ = true;
      } else if (std::string key = KeyTextOfKeyDown(event.key.keysym); !key.empty()) {
        keys.Push(std::move(key));
      }
      break;
    case SDL_TEXTINPUT:
      for (char code : TypedKeyCodes(event.text.text)) keys.Push(std::string(1, code));
      break;
    default:
      break;
  }
}

int SdlHost::PumpAll(KeyBuffer& keys) {
  pumpDue_ = false;
  lastPump_ = Now();
  int count = 0;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    ++count;
    Handle(event, keys);
  }
  return count;
}

void SdlHost::PumpEvents(KeyBuffer& keys) {
  // Right after an idle wait that saw nothing, asking the connection again would only double
  // the system calls of a key wait; whatever comes now is seen after the next wait.
  const bool quiet = std::exchange(justWaitedQuietly_, false);
  if (pumpDue_ || SDL_HasEvents(SDL_QUIT, SDL_RENDER_DEVICE_RESET) ||
      (!quiet && WindowSystemMayHaveEvents(wait_)) || Now() - lastPump_ >= kHousekeepingSeconds) {
    PumpAll(keys);
  }
}

void SdlHost::WaitForEvents(int ms, KeyBuffer& keys) {
  SDL_Event event;
  if (!SDL_WaitEventTimeout(&event, ms)) return;
  Handle(event, keys);
  PumpAll(keys);
}

void SdlHost::IdleWait(KeyBuffer& keys) {
  PresentIfDue();
  switch (WaitForWindowSystem(wait_, 1)) {
    case WaitOutcome::Quiet:
      justWaitedQuietly_ = true;
      break;
    case WaitOutcome::Ready:
      // When it was nothing that SDL reports, sleep all the same, so that a connection that
      // stays readable can never make the game's key wait spin.
      if (PumpAll(keys) == 0) SDL_Delay(1);
      break;
    case WaitOutcome::Unknown:
      break;  // the next poll pumps
  }
}

void SdlHost::SleepUntil(double seconds, KeyBuffer& keys) {
  for (;;) {
    PresentIfDue();
    const double now = Now();
    if (now >= seconds) return;
    WaitForEvents(WaitMilliseconds(std::min(seconds, PresentDue()) - now), keys);
  }
}

void SdlHost::Sound(double hz, double seconds, KeyBuffer& keys) {
  if (seconds <= 0) return;
  const double now = Now();
  const double start = now <= soundEnd_ + kJoinSeconds ? soundEnd_ : now;
  QueueTone(speaker_, hz, seconds, start, now);
  soundEnd_ = start + seconds;
  // The device plays at the rate the clock runs, so the tone has played when the clock reaches
  // its end (the speaker's output lags by its fixed latency of a few hundredths of a second).
  SleepUntil(soundEnd_, keys);
}

void SdlHost::ShowFatal(const Frame& screen) {
  frame_ = screen;
  framePending_ = true;
  // Keys typed before the failure, or a key still held, must not take the message away unseen.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  KeyBuffer keys;
  while (keys.keys.empty()) {
    PresentIfDue();
    const double due = PresentDue();
    SDL_Event event;
    const int got =
        std::isinf(due) ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, WaitMilliseconds(due - Now()));
    if (!got) {
      if (std::isinf(due)) return;  // the event queue has failed; nothing more can be seen
      continue;
    }
    if (event.type == SDL_KEYDOWN && event.key.repeat) continue;
    Handle(event, keys);
  }
}

}  // namespace

std::unique_ptr<Host> MakeSdlHost(const SdlOptions& options) {
  auto host = std::make_unique<SdlHost>(options);
  host->Open();
  return host;
}
