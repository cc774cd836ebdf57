#include "backends/sdl/sdl_gamepad.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <dlfcn.h>
#endif
// Xlib's None would stand for GameKey::None below.
#undef None

#include <cstdlib>

namespace {

constexpr int kStickSource = 100;
// How often SDL's joystick drivers are asked for new pads while none is open.
constexpr Uint32 kLookMs = 500;
// The stick counts as pushed past half way, and as back once inside a quarter.
constexpr int kStickPressed = 16384;
constexpr int kStickReleased = 8192;

bool IsDirection(GameKey key) {
  return key == GameKey::Up || key == GameKey::Down || key == GameKey::Left || key == GameKey::Right;
}

// The keyboard's auto-repeat delay and interval as the X server keeps them (xset r rate); the
// usual 660 ms and 25 a second elsewhere. Xlib is already loaded by SDL's X11 driver when in use.
void TakeKeyRepeatPace(Gamepads& pads, SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  using GetRate = int (*)(::Display*, unsigned int, unsigned int*, unsigned int*);
  constexpr unsigned int kCoreKeyboard = 0x100;  // XkbUseCoreKbd
  unsigned int delay = 0, interval = 0;
  if (auto get = reinterpret_cast<GetRate>(dlsym(xlib, "XkbGetAutoRepeatRate"));
      get && get(info.info.x11.display, kCoreKeyboard, &delay, &interval) && delay > 0 && interval > 0) {
    pads.repeatDelayMs = static_cast<int>(delay);
    pads.repeatIntervalMs = static_cast<int>(interval);
  }
  dlclose(xlib);
#else
  (void)pads;
  (void)window;
#endif
}

// The timer thread's part of a repeat: a repeat event into SDL's queue, then the next one at
// the repeat interval. All it needs travels in `param`: the event type, the interval and the
// hold's generation.
Uint32 PushRepeat(Uint32, void* param) {
  const auto packed = reinterpret_cast<std::uintptr_t>(param);
  SDL_Event event{};
  event.type = static_cast<Uint32>(packed & 0xffff);
  event.user.code = static_cast<Sint32>(packed >> 32);
  SDL_PushEvent(&event);
  return static_cast<Uint32>((packed >> 16) & 0xffff);
}

void StopRepeat(Gamepads& pads) {
  if (pads.repeatTimer) SDL_RemoveTimer(pads.repeatTimer);
  pads.repeatTimer = 0;
  pads.repeatKey = GameKey::None;
  pads.repeatSource = -1;
  pads.repeatPad = -1;
  ++pads.repeatGeneration;
}

void Press(Gamepads& pads, SDL_JoystickID pad, int source, GameKey key, KeyBuffer& keys) {
  if (key == GameKey::None) return;
  keys.Push(GameKeyText(key));
  if (!IsDirection(key) || pads.repeatEvent == 0) return;
  StopRepeat(pads);
  pads.repeatPad = pad;
  pads.repeatSource = source;
  pads.repeatKey = key;
  const std::uintptr_t packed = (static_cast<std::uintptr_t>(pads.repeatGeneration) << 32) |
                                (static_cast<std::uintptr_t>(pads.repeatIntervalMs & 0xffff) << 16) |
                                (pads.repeatEvent & 0xffff);
  pads.repeatTimer =
      SDL_AddTimer(static_cast<Uint32>(pads.repeatDelayMs), PushRepeat, reinterpret_cast<void*>(packed));
}

void Release(Gamepads& pads, SDL_JoystickID pad, int source) {
  if (pads.repeatPad == pad && pads.repeatSource == source) StopRepeat(pads);
}

GameKey StickKey(int axis, int direction) {
  if (axis == 0) return direction < 0 ? GameKey::Left : GameKey::Right;
  return direction < 0 ? GameKey::Up : GameKey::Down;
}

void MoveStick(Gamepads& pads, const SDL_ControllerAxisEvent& motion, KeyBuffer& keys) {
  if (!pads.stick) return;
  if (motion.axis != SDL_CONTROLLER_AXIS_LEFTX && motion.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  const int axis = motion.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1;
  int& at = pads.stickAt[motion.which][axis];
  const int value = motion.value;
  int now = at;
  if (value <= -kStickPressed) now = -1;
  if (value >= kStickPressed) now = 1;
  if (value > -kStickReleased && value < kStickReleased) now = 0;
  if (now == at) return;
  if (at != 0) Release(pads, motion.which, kStickSource + axis);
  at = now;
  if (now != 0) Press(pads, motion.which, kStickSource + axis, StickKey(axis, now), keys);
}

// With a pad open SDL reads the drivers at every pump; without, only at the look event.
void ReadPadsAtEveryPump(const Gamepads& pads) {
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, pads.open.empty() ? "0" : "1");
}

void Plug(Gamepads& pads, int deviceIndex) {
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  if (pads.open.contains(id)) {
    SDL_GameControllerClose(pad);  // opened twice: SDL counts, so close the extra reference
    return;
  }
  pads.open[id] = pad;
  pads.stickAt[id] = {0, 0};
  ReadPadsAtEveryPump(pads);
}

// A pad pulled out: its held direction stops repeating and nothing else changes.
void Unplug(Gamepads& pads, SDL_JoystickID id) {
  if (pads.repeatPad == id) StopRepeat(pads);
  pads.stickAt.erase(id);
  if (auto it = pads.open.find(id); it != pads.open.end()) {
    SDL_GameControllerClose(it->second);
    pads.open.erase(it);
  }
  ReadPadsAtEveryPump(pads);
}

}  // namespace

void OpenGamepads(Gamepads& pads, const Settings& settings, SDL_Window* window) {
  pads.buttons = settings.padButtons;
  pads.stick = settings.padStick;
  TakeKeyRepeatPace(pads, window);
  ReadPadsAtEveryPump(pads);
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    SDL_ResetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS);
    return;  // no pads, the keyboard still plays
  }
  pads.started = true;
  const Uint32 type = SDL_RegisterEvents(1);
  if (type == static_cast<Uint32>(-1)) {
    SDL_ResetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS);  // no events of its own: SDL looks at every pump
    return;
  }
  pads.repeatEvent = type;
}

void LookForNewPads(Gamepads& pads) {
  if (!pads.started || !pads.open.empty() || pads.repeatEvent == 0) return;
  const Uint32 now = SDL_GetTicks();
  if (now - pads.lastLook < kLookMs) return;
  pads.lastLook = now;
  SDL_JoystickUpdate();
}

void CloseGamepads(Gamepads& pads) {
  StopRepeat(pads);
  for (const auto& [id, pad] : pads.open) SDL_GameControllerClose(pad);
  pads.open.clear();
  pads.stickAt.clear();
  if (pads.started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  pads.started = false;
  SDL_ResetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS);
}

bool HandleGamepadEvent(Gamepads& pads, const SDL_Event& event, KeyBuffer& keys) {
  if (pads.repeatEvent != 0 && event.type == pads.repeatEvent) {
    if (static_cast<std::uint32_t>(event.user.code) == pads.repeatGeneration &&
        pads.repeatKey != GameKey::None) {
      keys.Push(GameKeyText(pads.repeatKey));
    }
    return true;
  }
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      Plug(pads, event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Unplug(pads, event.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
      if (event.cbutton.button < kPadButtons) {
        Press(pads, event.cbutton.which, event.cbutton.button, pads.buttons[event.cbutton.button], keys);
      }
      return true;
    case SDL_CONTROLLERBUTTONUP:
      Release(pads, event.cbutton.which, event.cbutton.button);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      MoveStick(pads, event.caxis, keys);
      return true;
    default:
      return false;
  }
}
