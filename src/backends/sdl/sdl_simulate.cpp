/*
 * Feeds made-up input into SDL's event queue, so that it arrives by the same path as real input.
 * Each simulation pushes its events at once when the delay is zero or less, and otherwise from a
 * one-shot SDL timer. Timer callbacks run on another thread, so they only push events, which SDL
 * allows from any thread.
 */
#include "backends/sdl/sdl_simulate.h"

#include <SDL.h>

#include <cstring>
#include <memory>

namespace {

void PushKey(const SimulatedKey& key) {
  SDL_Event down{};
  down.type = SDL_KEYDOWN;
  down.key.state = SDL_PRESSED;
  down.key.repeat = key.repeat ? 1 : 0;
  down.key.keysym.scancode = SDL_GetScancodeFromName(key.sdlName.c_str());
  down.key.keysym.sym = SDL_GetKeyFromName(key.sdlName.c_str());
  Uint16 mod = KMOD_NONE;
  if (key.ctrl) mod |= KMOD_LCTRL;
  if (key.alt) mod |= KMOD_LALT;
  if (key.shift) mod |= KMOD_LSHIFT;
  if (key.numLock) mod |= KMOD_NUM;
  down.key.keysym.mod = mod;
  SDL_PushEvent(&down);
  // The text goes between press and release, the order in which a real key delivers them.
  if (!key.typed.empty()) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The event starts zeroed and the last byte is left alone, so longer text is cut but still
    // terminated.
    std::strncpy(text.text.text, key.typed.c_str(), sizeof text.text.text - 1);
    SDL_PushEvent(&text);
  }
  SDL_Event up = down;
  up.type = SDL_KEYUP;
  up.key.state = SDL_RELEASED;
  up.key.repeat = 0;
  SDL_PushEvent(&up);
}

void PushClose() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

}  // namespace

void SimulateKey(const SimulatedKey& key, int afterMs) {
  if (afterMs <= 0) {
    PushKey(key);
    return;
  }
  const auto later = [](Uint32, void* param) -> Uint32 {
    // Takes over the copy made for the timer and frees it after the one firing; returning 0 stops
    // the timer from repeating.
    const std::unique_ptr<SimulatedKey> pressed(static_cast<SimulatedKey*>(param));
    PushKey(*pressed);
    return 0;
  };
  SDL_AddTimer(static_cast<Uint32>(afterMs), later, new SimulatedKey(key));
}

void SimulateWindowClose(int afterMs) {
  if (afterMs <= 0) {
    PushClose();
    return;
  }
  const auto later = [](Uint32, void*) -> Uint32 {
    PushClose();
    return 0;
  };
  SDL_AddTimer(static_cast<Uint32>(afterMs), later, nullptr);
}

void SimulateFocus(bool gained, int afterMs) {
  const auto push = [](Uint32, void* param) -> Uint32 {
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    // The pointer is only a flag and is never followed: null means focus lost, anything else
    // gained.
    focus.window.event = param ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    return 0;
  };
  void* param = gained ? reinterpret_cast<void*>(1) : nullptr;
  if (afterMs <= 0) {
    push(0, param);
    return;
  }
  SDL_AddTimer(static_cast<Uint32>(afterMs), push, param);
}

std::string WindowTitle() {
  // Window ids count up from 1 over the process's life; the program has one window at a time.
  for (Uint32 id = 1; id < (1u << 16); ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return SDL_GetWindowTitle(window);
  }
  return "";
}
