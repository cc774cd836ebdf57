// The player's comforts in the window, beside the game's own keys: extra keys bound to the
// game's keys, the gamepad, the screenshot key (Print Screen), the window's icon, and a mouse
// pointer that hides while keys are pressed. The window's host hands each event here first.
#pragma once

#include <SDL.h>

#include <filesystem>

#include "backends/sdl/sdl_gamepad.h"
#include "backends/sdl/sdl_options.h"
#include "host/host.h"

struct Comforts {
  Settings settings;
  std::filesystem::path screenshotFolder;
  Gamepads pads;
  // The text input that follows a bound key's key-down is that key's own text, not the game's.
  bool dropText = false;
  // What the window is to tell the player (a screenshot taken), for the host to show; the host
  // takes it.
  std::string note;
};

void OpenComforts(Comforts& comforts, const SdlOptions& options, SDL_Window* window);
void CloseComforts(Comforts& comforts);
// True when the event was the comforts' own and the host must not handle it further. `frame`
// is the frame last shown, for a screenshot.
bool HandleComfortEvent(Comforts& comforts, const SDL_Event& event, const Frame& frame, KeyBuffer& keys);
