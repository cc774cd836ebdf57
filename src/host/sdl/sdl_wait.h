// Waiting on the window system itself. SDL's own event wait pumps its events several times
// around every sleep, and a key wait sleeps a millisecond at a time, so an idle key wait would
// spend its time pumping; watching the X connection costs one system call per sleep instead.
#pragma once

#include <SDL.h>

struct WindowSystemWait {
  void* x11Display = nullptr;  // null: not X11, every check says "maybe"
  int fd = -1;
};

void OpenWindowSystemWait(WindowSystemWait& wait, SDL_Window* window);
// False only when the window system has surely sent nothing since the last pump.
bool WindowSystemMayHaveEvents(const WindowSystemWait& wait);
enum class WaitOutcome {
  Quiet,    // nothing came
  Ready,    // the window system has sent something
  Unknown,  // slept the whole time, without a way to watch the window system
};
// Sleeps up to `ms`, less when the window system sends something.
WaitOutcome WaitForWindowSystem(const WindowSystemWait& wait, int ms);
