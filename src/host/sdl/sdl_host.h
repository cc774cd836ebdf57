// The SDL2 window: the 320 x 200 frame scaled with 4:3 aspect correction, keys with their PC
// codes, and the PC speaker as a square wave. The only code that includes SDL.
#pragma once

#include <memory>

#include "host/host.h"

struct SdlOptions {
  int scale = 0;  // 0: pick a window size from the display
  bool fullscreen = false;
  bool mute = false;
};

// Opens the window (and the audio device, when there is one). Throws std::runtime_error when no
// window can be opened.
std::unique_ptr<Host> MakeSdlHost(const SdlOptions& options);
