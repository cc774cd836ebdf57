#include "host/sdl/sdl_host.h"

#include <stdexcept>

std::unique_ptr<Host> MakeSdlHost(const SdlOptions&) {
  throw std::runtime_error("the window is not built yet; use --headless");
}
