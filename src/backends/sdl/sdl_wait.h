// Waiting for SDL's events without spinning. On X11 the wait sleeps on the connection's
// descriptor and on one that events pushed by other threads signal: one system call a sleep,
// where SDL's own wait pumps the connection several times around every sleep. SDL's own event
// wait sleeps on the other window systems (Wayland, Windows, macOS) and wakes for pushed events
// too. Where SDL would fall back to pumping every millisecond (no window system behind the
// dummy and offscreen drivers, a driver without a wait of its own, joysticks that SDL must
// poll), the wait sleeps on a semaphore that pushed events post, pumping once a display refresh
// only where the system's own events can come in no other way.
#pragma once

#include <SDL.h>

struct EventWait {
  enum class Kind {
    X11Descriptor,    // poll on the X connection and the wake-up descriptor
    SdlSleeps,        // SDL's event wait sleeps on the window system
    OnlyPushed,       // no window system: events come only from SDL_PushEvent
    PumpEachRefresh,  // the system's events are seen only by pumping
  };
  Kind kind = Kind::OnlyPushed;
  SDL_threadID mainThread = 0;
  SDL_sem* pushed = nullptr;  // posted by every event another thread pushes into SDL's queue
  // X11: the display, its connection's descriptor, and an event descriptor that pushed events
  // signal.
  void* x11Display = nullptr;
  int x11Fd = -1;
  int wakeFd = -1;
  // Events may wait in Xlib's queue, where the descriptor does not show them (a present reads
  // replies and events off the connection): pump before sleeping.
  bool pumpDue = true;
  Uint64 lastPump = 0;  // SDL_GetTicks64 of the wait's last pump
};

// After the window is open (the video driver is known).
void OpenEventWait(EventWait& wait, SDL_Window* window);
void CloseEventWait(EventWait& wait);
// Waits up to `ms` milliseconds (negative: without end) for an event, pumping the window
// system's events into SDL's queue. True, with the first event taken into `event`, when one
// came; the rest wait in SDL's queue.
bool WaitForEvent(EventWait& wait, SDL_Event& event, int ms);
// Takes the first event already in SDL's queue, without asking the window system for more.
bool TakeQueuedEvent(SDL_Event& event);
