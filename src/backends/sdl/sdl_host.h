// The SDL2 window: the 320 x 200 frame scaled with 4:3 aspect correction, keys with their PC
// codes, and the PC speaker as a square wave. The files of backends/sdl are the only code that
// includes SDL; this header does not, so the program can make the host without seeing SDL.
#pragma once

#include <memory>
#include <string>

#include "backends/sdl/sdl_options.h"
#include "host/host.h"

// Opens the window (and the audio device, when there is one). Throws std::runtime_error when no
// window can be opened.
std::unique_ptr<Host> MakeSdlHost(const SdlOptions& options);
