// The gamepad, through SDL's game-controller interface: pads are opened as they are plugged in
// and closed as they are pulled out. Each button stands for one of the game's keys (settings.h:
// A Enter, B Escape, X Space, Start Escape, the D-pad the arrows) and the left stick is the
// arrows; a held direction repeats at the keyboard's repeat pace, as a held key does. What the
// game reads is the PC key text of the key a button stands for.
//
// SDL would ask its joystick drivers for new devices at every pump of its events, dozens of times
// a second in every wait of the game. While no pad is open it looks at most twice a second
// instead, as the game polls its keyboard (a timer would wake the process for it); once a pad is
// open, every pump reads it as usual.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>

#include "host/host.h"
#include "platform/settings.h"

struct Gamepads {
  std::array<GameKey, kPadButtons> buttons{};
  bool stick = true;
  bool started = false;  // the game-controller subsystem is running
  std::map<SDL_JoystickID, SDL_GameController*> open;
  // The left stick of each pad: -1, 0 or +1 on each axis.
  std::map<SDL_JoystickID, std::array<int, 2>> stickAt;
  // The direction that repeats: the last one pressed, while it is held.
  SDL_JoystickID repeatPad = -1;
  int repeatSource = -1;  // a button, or kStickSource + axis
  GameKey repeatKey = GameKey::None;
  SDL_TimerID repeatTimer = 0;
  std::uint32_t repeatGeneration = 0;  // a repeat event of an earlier hold is stale
  std::uint32_t repeatEvent = 0;       // SDL's event type of a repeat, registered at the start
  Uint32 lastLook = 0;                 // SDL's ticks when new pads were last looked for
  int repeatDelayMs = 660, repeatIntervalMs = 40;
};

// Starts the game-controller subsystem (the pads already plugged in arrive as events) and takes
// the repeat pace from the window system's keyboard when it tells it.
void OpenGamepads(Gamepads& pads, const Settings& settings, SDL_Window* window);
void CloseGamepads(Gamepads& pads);
// Handles a gamepad event (plugging, buttons, the stick, a repeat); false for any other event.
bool HandleGamepadEvent(Gamepads& pads, const SDL_Event& event, KeyBuffer& keys);
// While no pad is open, asks the drivers for new pads when half a second has passed since the
// last time; a pad found arrives as an event.
void LookForNewPads(Gamepads& pads);
