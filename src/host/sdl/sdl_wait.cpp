/*
 * Watches the X11 connection directly, so that waiting for input need not pump SDL events.
 * OpenWindowSystemWait fills in the display and socket first; the two checks then use them.
 * Without X11 they cannot tell, and answer "maybe" or Unknown.
 */
#include "host/sdl/sdl_wait.h"

#include <SDL_syswm.h>
#include <poll.h>

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Events already read from the socket wait in Xlib's queue; the rest are still in the socket.
bool X11Ready(const WindowSystemWait& wait, int ms) {
  if (QLength(static_cast<Display*>(wait.x11Display)) > 0) return true;
  pollfd socket{wait.fd, POLLIN, 0};
  // A failed or interrupted poll also counts as ready, which costs at most a needless pump.
  return poll(&socket, 1, ms) != 0;
}
#endif

}  // namespace

void OpenWindowSystemWait(WindowSystemWait& wait, SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL requires the version to be set before SDL_GetWindowWMInfo is called.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    wait.x11Display = info.info.x11.display;
    wait.fd = ConnectionNumber(info.info.x11.display);
  }
#else
  (void)wait;
  (void)window;
#endif
}

bool WindowSystemMayHaveEvents(const WindowSystemWait& wait) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (wait.x11Display) return X11Ready(wait, 0);
#endif
  (void)wait;
  return true;
}

WaitOutcome WaitForWindowSystem(const WindowSystemWait& wait, int ms) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (wait.x11Display) return X11Ready(wait, ms) ? WaitOutcome::Ready : WaitOutcome::Quiet;
#endif
  (void)wait;
  SDL_Delay(static_cast<Uint32>(ms));
  return WaitOutcome::Unknown;
}
