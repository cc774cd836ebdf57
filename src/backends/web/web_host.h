// The browser's host: the frame drawn on the page's canvas, keys from the page's key-downs, the
// PC speaker through Web Audio, the clock from the browser. Every wait sleeps and gives the page
// back (the program is built with Asyncify), so the page stays live while the game waits. The
// files of backends/web are the only code that includes Emscripten's headers.
#pragma once

#include <memory>

#include "host/host.h"

std::unique_ptr<Host> MakeWebHost();
