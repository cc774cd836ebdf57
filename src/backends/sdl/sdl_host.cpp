// The window's host: every wait sleeps until something can change (an event, a frame due, the
// time waited for, shortly before the next tick of the clock), so the process uses no processor
// while the game waits, and events (keys, the close button, exposure) are handled inside each
// wait. A changed frame is presented at most once per display refresh. The speaker's device is
// open only while it sounds, and a little after. With speech on, a voice says the narration's
// lines (sdl_voice.h), and two keys of the window's own ask for the description and the last line.
#include "backends/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>

#include "backends/sdl/sdl_comforts.h"
#include "backends/sdl/sdl_display.h"
#include "backends/sdl/sdl_end_request.h"
#include "backends/sdl/sdl_keys.h"
#include "backends/sdl/sdl_menu.h"
#include "backends/sdl/sdl_speaker.h"
#include "backends/sdl/sdl_voice.h"
#include "backends/sdl/sdl_wait.h"
#include "platform/host_letters.h"
#include "platform/port_menu.h"
#include "platform/wall_clock.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// A sound that starts no later than this after the last one ended continues the last one's
// timeline, so the small lateness of each wake never piles up into gaps between notes.
constexpr double kJoinSeconds = 0.005;
// An idle wait ends this long before the next tick, so that the game polling again still reads
// the clock it read before it: more than a wake comes late on a busy machine.
constexpr double kBeforeTick = 0.003;
// A poll this soon after a wait need not ask the window system again.
constexpr double kJustWaited = 0.001;
// A wait for a key alone still ends after this long, and the game polls again: SDL does some of
// its work only when its events are pumped (the screen saver kept off), new pads are looked for
// at the polls, and a poll that no loop repeats returns in bounded time.
constexpr double kKeyWaitSeconds = 1.0;
// A held game's window wakes this often to look at its own state.
constexpr int kHoldWakeMs = 100;
// How long the window shows a note of its own (a screenshot taken).
constexpr double kNoteSeconds = 2.5;
// How often a shown author's panel gathers its lines again when the frame has not changed.
constexpr double kPanelSeconds = 0.25;

double SteadySeconds() {
  return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
}

// A wait in SDL's whole milliseconds, at least one: `ms` rounded up ends no sooner than the
// time waited for, rounded down no later.
int WaitMilliseconds(double ms) {
  if (ms < 1) return 1;
  if (ms > INT_MAX / 2) return INT_MAX / 2;
  return static_cast<int>(ms);
}
int AtLeast(double seconds) { return WaitMilliseconds(std::ceil(seconds * 1000)); }
int AtMost(double seconds) { return WaitMilliseconds(std::floor(seconds * 1000)); }

class SdlHost final : public Host {
 public:
  explicit SdlHost(const SdlOptions& options) : options_(options) {}
  ~SdlHost() override;
  void Open();

  void Show(const Frame& frame) override;
  void PumpEvents(KeyBuffer& keys) override;
  void IdleWait(KeyBuffer& keys, double clockChange, PollLoop loop) override;
  double Now() override { return clockOffset_ + SteadySeconds(); }
  void SleepUntil(double seconds, KeyBuffer& keys) override;
  void Sound(double hz, double seconds, KeyBuffer& keys) override;
  void ShowFatal(const Frame& screen) override;
  void SetTitle(const std::string& title) override {
    if (display_.window) SDL_SetWindowTitle(display_.window, title.c_str());
  }
  void SetAuthorView(AuthorView view) override;
  void Speak(const std::string& line) override;
  void Cue(SpeechCue cue) override;
  void SetNarration(Narration narration) override { narration_ = std::move(narration); }

 private:
  // Speech on and off: the voice's thread, and the speaker's device mixing it in.
  void StartSpeech();
  void StopSpeech();
  // True when the key-down is one of the speech keys, which the window takes from the game.
  bool HandleSpeechKey(const SDL_KeyboardEvent& key);
  void Handle(const SDL_Event& event, KeyBuffer& keys);
  // Pumps SDL's events and handles them all.
  void PumpAll(KeyBuffer& keys);
  // Waits up to `ms` for an event, then handles every event that has come.
  void WaitForEvents(int ms, KeyBuffer& keys);
  // What every wake does: the frame when due, the speaker's device after a silence.
  void Housekeep();
  void PresentIfDue();
  // When the frame waiting to be presented is due, or infinity when none is waiting.
  double PresentDue() const;
  // The frame as the window shows it: the game's, with the host's own note over it.
  Frame Shown() const {
    if (menuOpen_) return DrawPortMenu(menu_, frame_);
    return note_.empty() ? frame_ : WithNote(frame_, note_);
  }
  // The port's menu: opened over the held game, at its first entry or its quit question; its
  // events; what its choices do.
  void OpenMenu(bool atQuit);
  void HandleMenuEvent(const SDL_Event& event);
  // With speech on, says where the menu's cursor has gone (and the page's heading on a new page).
  void SpeakMenu();
  void Apply(MenuEffect effect);
  void WriteSetting(const std::string& line);
  // The window's own events (its close, exposure, focus, render resets) and the game's keys.
  void HandleWindow(const SDL_Event& event, KeyBuffer& keys);
  // Takes the comforts' note to show, and lets a shown one go when its time is up.
  void UpdateNote();
  // Holds the game while `held` says so: its clock stops (the time held is taken off it), the
  // speaker pauses where it is, and no key reaches the game; the window stays responsive.
  void HoldWhile(const std::function<bool()>& held);
  // Holds the game while another window has the focus, when the settings ask for it in a wait
  // of the kind `from` (Timed: a timed wait; Always: a wait for a key).
  void HoldWhileUnfocused(UnfocusedHold from);

  SdlOptions options_;
  bool sdlStarted_ = false;
  Display display_;
  EventWait wait_;
  double waitEnded_ = -std::numeric_limits<double>::infinity();  // when the last wait ended
  Speaker speaker_;
  Comforts comforts_;  // extra keys, the gamepad, screenshots, the pointer
  Frame frame_{};
  bool framePending_ = true;
  double lastPresent_ = -std::numeric_limits<double>::infinity();
  double clockOffset_ = 0;
  double soundEnd_ = -std::numeric_limits<double>::infinity();
  bool focusLost_ = false;  // another window took the focus (a window never told has it)
  bool menuOpen_ = false;
  bool quitFollowsClose_ = false;  // SDL quits after the last window's close: not a quit of its own
  PortMenu menu_;
  bool showingFatal_ = false;
  std::string note_;  // shown over the picture until noteEnd_; the game never sees it
  double noteEnd_ = 0;
  AuthorPanel panel_;  // the author's view, beside the picture; the game never sees it
  Voice voice_;
  bool speaking_ = false;         // speech on
  std::uint32_t soundEvent_ = 0;  // the voice's thread asks the window to sound its speech
  std::string lastLine_;          // what the repeat key says again
  std::string menuSaid_;          // what was last said of the port's menu
  PortMenu::Page menuPageSaid_ = PortMenu::Page::Main;
  Narration narration_;
};

SdlHost::~SdlHost() {
  StopVoice(voice_);
  CloseComforts(comforts_);
  StopSpeaker(speaker_);
  CloseEventWait(wait_);
  DropPanel(panel_);
  CloseDisplay(display_);
  if (sdlStarted_) SDL_Quit();
}

void SdlHost::Open() {
  if (options_.endOnRequest) StartEndRequests();
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    throw std::runtime_error(std::string("cannot start SDL: ") + SDL_GetError());
  }
  sdlStarted_ = true;
  OpenDisplay(display_, options_);
  OpenEventWait(wait_, display_.window);
  OpenComforts(comforts_, options_, display_.window);
  SetSpeakerVolume(speaker_, options_.settings.volume);
  speaker_.silentTones = options_.mute;
  if (!options_.mute) StartSpeaker(speaker_);
  soundEvent_ = SDL_RegisterEvents(1);
  if (options_.settings.speech) StartSpeech();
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

void SdlHost::StartSpeech() {
  // Muted, the game's tones stay silent, but the built-in voice needs the audio device.
  if (!speaker_.available) StartSpeaker(speaker_);
  SetSpeakerMixing(speaker_, true);
  StartVoice(voice_, options_.settings.voice, speaker_.mix, soundEvent_);
  speaking_ = true;
}

void SdlHost::StopSpeech() {
  StopVoice(voice_);
  SetSpeakerMixing(speaker_, false);
  speaking_ = false;
}

void SdlHost::Speak(const std::string& line) {
  if (!speaking_) return;
  lastLine_ = line;
  SayLine(voice_, line);
}

void SdlHost::Cue(SpeechCue) {
  if (!speaking_) return;
  {
    const std::lock_guard<std::mutex> hold(speaker_.mix->lock);
    static const std::vector<std::int16_t> kCue = BlockedStepCue();
    speaker_.mix->cue = MixTrack{kCue};
  }
  SoundSpeech(speaker_, Now());
}

bool SdlHost::HandleSpeechKey(const SDL_KeyboardEvent& key) {
  const int code = static_cast<int>(key.keysym.scancode);
  const Settings& s = options_.settings;
  if (code == 0 || (code != s.describeKey && code != s.repeatKey)) return false;
  // A letter's key types its letter next: that is the window's too.
  comforts_.dropText = true;
  if (key.repeat) return true;
  if (code == s.describeKey) {
    if (narration_.describe) Speak(narration_.describe());
  } else {
    Speak(std::string(lastLine_));
  }
  return true;
}

void SdlHost::SetAuthorView(AuthorView view) {
  panel_.view = std::move(view);
  if (!panel_.view.lines) panel_.shown = false;
  framePending_ = true;
}

double SdlHost::PresentDue() const {
  if (!DisplayVisible(display_)) return std::numeric_limits<double>::infinity();
  if (!framePending_) {
    const double note = note_.empty() ? std::numeric_limits<double>::infinity() : noteEnd_;
    return panel_.shown ? std::min(note, lastPresent_ + kPanelSeconds) : note;
  }
  return lastPresent_ + display_.refreshSeconds;
}

void SdlHost::UpdateNote() {
  if (!comforts_.note.empty()) {
    note_ = std::exchange(comforts_.note, "");
    noteEnd_ = Now() + kNoteSeconds;
    framePending_ = true;
  } else if (!note_.empty() && Now() >= noteEnd_) {
    note_.clear();
    framePending_ = true;
  }
}

void SdlHost::PresentIfDue() {
  UpdateNote();
  const double now = Now();
  if (now < PresentDue()) return;
  if (panel_.shown) {
    RefreshPanel(panel_, display_.renderer, display_.colours.data());
    RedrawWhole(display_);
  }
  PresentFrame(display_, Shown(), &panel_);
  lastPresent_ = now;
  framePending_ = false;
  wait_.pumpDue = true;
}

void SdlHost::Housekeep() {
  PresentIfDue();
  ReleaseSpeakerWhenSilent(speaker_, Now());
}

void SdlHost::OpenMenu(bool atQuit) {
  menu_ = OpenPortMenu(comforts_.settings, options_.slot, IsFullscreen(display_), atQuit);
  if (options_.slotName) menu_.slotName = options_.slotName(menu_.slot);
  menuOpen_ = true;
  framePending_ = true;
  menuSaid_.clear();
  SpeakMenu();
  HoldWhile([this] { return menuOpen_; });
  framePending_ = true;
}

void SdlHost::Apply(MenuEffect effect) {
  framePending_ = true;
  const Settings& chosen = menu_.settings;
  std::string line;
  switch (effect) {
    case MenuEffect::None:
      return;
    case MenuEffect::Resume:
      menuOpen_ = false;
      return;
    case MenuEffect::Quit:
      throw ProgramEnd{0};
    case MenuEffect::Fullscreen:
      ToggleFullscreen(display_);
      return;
    case MenuEffect::Volume:
      // The menu opens again from the window's settings: they keep what it changed.
      comforts_.settings.volume = chosen.volume;
      SetSpeakerVolume(speaker_, chosen.volume);
      line = "volume = " + std::to_string(chosen.volume);
      break;
    case MenuEffect::Shape:
      comforts_.settings.squarePixels = chosen.squarePixels;
      comforts_.settings.sharpScaling = chosen.sharpScaling;
      display_.shape = PictureShape{chosen.squarePixels, chosen.sharpScaling};
      WriteSetting(std::string("aspect = ") + (chosen.squarePixels ? "1:1" : "4:3"));
      line = std::string("scaling = ") + (chosen.sharpScaling ? "sharp" : "smooth");
      break;
    case MenuEffect::Binding:
      comforts_.settings.bindings = chosen.bindings;
      for (const KeyBinding& b : chosen.bindings) WriteSetting(BindingLine(chosen.bindings, b.key));
      // A key that lost its binding to another game key keeps its line right too.
      for (const GameKey key : {GameKey::Up, GameKey::Down, GameKey::Left, GameKey::Right, GameKey::Enter,
                                GameKey::Space, GameKey::Escape}) {
        line = BindingLine(chosen.bindings, key);
        if (line != BindingLine(options_.settings.bindings, key)) WriteSetting(line);
      }
      options_.settings.bindings = chosen.bindings;
      return;
    case MenuEffect::Speech:
      options_.settings.speech = comforts_.settings.speech = chosen.speech;
      // Turned on, the menu's entry is said at once (SpeakMenu): "SPEECH ON".
      if (chosen.speech) {
        StartSpeech();
      } else {
        StopSpeech();
      }
      line = std::string("speech = ") + (chosen.speech ? "on" : "off");
      break;
    case MenuEffect::Slot:
      options_.slot = menu_.slot;
      if (options_.chooseSlot) options_.chooseSlot(menu_.slot);
      if (options_.slotName) menu_.slotName = options_.slotName(menu_.slot);
      return;
  }
  WriteSetting(line);
}

void SdlHost::SpeakMenu() {
  if (!speaking_ || !menuOpen_) return;
  const bool newPage = menuSaid_.empty() || menu_.page != menuPageSaid_;
  const std::string said = PortMenuSpoken(menu_, newPage);
  if (said == menuSaid_) return;
  menuSaid_ = said;
  menuPageSaid_ = menu_.page;
  Speak(said);
}

void SdlHost::WriteSetting(const std::string& line) {
  if (options_.settingsFile.empty()) return;
  if (const std::string error = WriteSettingLine(options_.settingsFile, line); !error.empty()) {
    std::fprintf(stderr, "zododuri: the settings file is not changed: %s\n", error.c_str());
  }
}

void SdlHost::HandleMenuEvent(const SDL_Event& event) {
  if (event.type == SDL_QUIT) throw ProgramEnd{0};
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
    if (menu_.page == PortMenu::Page::Quit) throw ProgramEnd{0};
    menu_ = OpenPortMenu(menu_.settings, menu_.slot, menu_.fullscreen, true);
    quitFollowsClose_ = true;
    framePending_ = true;
    return;
  }
  if (event.type == SDL_KEYDOWN && menu_.awaiting != GameKey::None &&
      event.key.keysym.scancode != SDL_SCANCODE_ESCAPE && event.key.keysym.scancode != SDL_SCANCODE_F1) {
    Apply(BindAwaitedKey(menu_, event.key.keysym.scancode, ""));
    framePending_ = true;
    return;
  }
  if (event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN) {
    int width = 0, height = 0;
    SDL_GetWindowSize(display_.window, &width, &height);
    const PictureRect place = PlacePicture(width, height, display_.shape);
    const int row = MenuRowAt(menu_, PointerRow(event, place.y, place.h));
    if (row >= 0 && row != menu_.row) {
      menu_.row = row;
      framePending_ = true;
    }
    if (event.type == SDL_MOUSEMOTION) SDL_ShowCursor(SDL_ENABLE);
    if (row < 0 && event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) return;
  }
  if (const auto input = MenuInputOf(event)) {
    Apply(MenuStep(menu_, *input));
    return;
  }
  if (event.type == SDL_WINDOWEVENT || event.type == SDL_RENDER_DEVICE_RESET ||
      event.type == SDL_RENDER_TARGETS_RESET) {
    KeyBuffer none;
    HandleWindow(event, none);
  }
}

void SdlHost::Handle(const SDL_Event& event, KeyBuffer& keys) {
  if (soundEvent_ != 0 && soundEvent_ != static_cast<std::uint32_t>(-1) && event.type == soundEvent_) {
    return SoundSpeech(speaker_, Now());
  }
  // SDL quits right after the last window's close button: the close's question answers both.
  if (std::exchange(quitFollowsClose_, false) && event.type == SDL_QUIT) return;
  if (menuOpen_) {
    HandleMenuEvent(event);
    return SpeakMenu();
  }
  if (!showingFatal_ && OpensPortMenu(event, comforts_.settings)) return OpenMenu(false);
  if (event.type == SDL_KEYDOWN && TogglePanel(panel_, event.key)) {
    RedrawWhole(display_);
    framePending_ = true;
    return;
  }
  if (speaking_ && event.type == SDL_KEYDOWN && HandleSpeechKey(event.key)) return;
  if (HandleComfortEvent(comforts_, event, frame_, keys)) return;
  HandleWindow(event, keys);
}

void SdlHost::HandleWindow(const SDL_Event& event, KeyBuffer& keys) {
  // The window's close button asks first (the port's menu at its quit question); a failure
  // being shown closes at once, and so does the system's quit (a signal, the session ending).
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE && !showingFatal_) {
    quitFollowsClose_ = true;
    return OpenMenu(true);
  }
  switch (event.type) {
    case SDL_QUIT:
      throw ProgramEnd{0};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          throw ProgramEnd{0};
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focusLost_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focusLost_ = false;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          RedrawWhole(display_);
          framePending_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      DropPanel(panel_);
      RemakeTextures(display_);
      framePending_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      RedrawWhole(display_);
      framePending_ = true;
      break;
    case SDL_KEYDOWN:
      if (IsAltEnter(event.key.keysym)) {
        if (!event.key.repeat) ToggleFullscreen(display_);
        framePending_ = true;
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

void SdlHost::PumpAll(KeyBuffer& keys) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event, keys);
}

void SdlHost::PumpEvents(KeyBuffer& keys) {
  LookForNewPads(comforts_.pads);
  // Right after a wait the window system has just been asked; what has come since is seen at
  // the next wait, which asks first. Events that threads pushed are taken all the same.
  if (Now() - std::exchange(waitEnded_, -std::numeric_limits<double>::infinity()) < kJustWaited) {
    SDL_Event event;
    while (TakeQueuedEvent(event)) Handle(event, keys);
    return;
  }
  PumpAll(keys);
}

void SdlHost::WaitForEvents(int ms, KeyBuffer& keys) {
  SDL_Event event;
  if (WaitForEvent(wait_, event, ms)) {
    Handle(event, keys);
    while (TakeQueuedEvent(event)) Handle(event, keys);
  }
  waitEnded_ = Now();
}

void SdlHost::IdleWait(KeyBuffer& keys, double clockChange, PollLoop loop) {
  if (loop == PollLoop::Paced) {
    // The loop sleeps until its next tick by itself: only ask the window system for what has
    // come, so the poll takes a key that is there before any flush.
    Housekeep();
    PumpAll(keys);
    return;
  }
  double until = 0;
  if (loop == PollLoop::KeysOnly) {
    // Nothing but a key can matter: sleep until one, waking for a frame due and, at the end,
    // for SDL's own work and a look for new pads as the game polls again.
    until = Now() + kKeyWaitSeconds;
  } else {
    until = clockChange - kBeforeTick;
    // Too near to sleep before this tick: the loop polling again reads no clock, so sleep on to
    // shortly before the next one.
    if (until - Now() < 0.001) until += kTickSeconds;
  }
  while (keys.keys.empty()) {
    HoldWhileUnfocused(UnfocusedHold::Always);
    Housekeep();
    const double now = Now();
    if (until - now < 0.001) return;
    WaitForEvents(std::min(AtMost(until - now), AtLeast(PresentDue() - now)), keys);
  }
}

void SdlHost::SleepUntil(double seconds, KeyBuffer& keys) {
  for (;;) {
    HoldWhileUnfocused(UnfocusedHold::Timed);
    Housekeep();
    const double now = Now();
    if (now >= seconds) return;
    WaitForEvents(AtLeast(std::min(seconds, PresentDue()) - now), keys);
  }
}

void SdlHost::HoldWhile(const std::function<bool()>& held) {
  if (!held()) return;
  const double start = SteadySeconds();
  PauseSpeaker(speaker_, true);
  KeyBuffer dropped;
  while (held()) {
    PresentIfDue();
    SDL_Event event;
    if (!WaitForEvent(wait_, event, kHoldWakeMs)) continue;
    Handle(event, dropped);
    while (TakeQueuedEvent(event)) Handle(event, dropped);
    dropped.keys.clear();
  }
  // The game's clock goes on from where it stopped.
  clockOffset_ -= SteadySeconds() - start;
  PauseSpeaker(speaker_, false);
}

void SdlHost::HoldWhileUnfocused(UnfocusedHold from) {
  const UnfocusedHold setting = options_.settings.unfocused;
  if (!focusLost_ || setting == UnfocusedHold::Never) return;
  if (from == UnfocusedHold::Always && setting != UnfocusedHold::Always) return;
  HoldWhile([this] { return focusLost_; });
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
  showingFatal_ = true;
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
    if (!WaitForEvent(wait_, event, std::isinf(due) ? -1 : AtLeast(due - Now()))) {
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
