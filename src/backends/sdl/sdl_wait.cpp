#include "backends/sdl/sdl_wait.h"

#include <SDL_syswm.h>
// The X11 connection's descriptor and an eventfd to wake its poll; elsewhere SDL's own waits
// (on Windows MsgWaitForMultipleObjects inside SDL_WaitEventTimeout).
#if defined(SDL_VIDEO_DRIVER_X11)
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

// Where only pumping shows the system's events, they are looked for once a display refresh.
constexpr int kRefreshMs = 16;
// SDL does some of its work only when pumped (the screen saver kept off, signals as quit
// events, focus changes): a wait that sees nothing come pumps at least this often all the same.
constexpr Uint64 kHousekeepingMs = 1000;

int SignalPushed(void* data, SDL_Event*) {
  auto& wait = *static_cast<EventWait*>(data);
  // The main thread pushes events only while it pumps, and looks at the queue right after.
  if (SDL_ThreadID() == wait.mainThread) return 1;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (wait.wakeFd >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wait.wakeFd, &one, sizeof one);
  }
#endif
  if (wait.pushed) SDL_SemPost(wait.pushed);
  return 1;
}

bool IsOneOf(const char* name, std::initializer_list<const char*> names) {
  if (!name) return false;
  for (const char* n : names) {
    if (std::strcmp(name, n) == 0) return true;
  }
  return false;
}

// While SDL updates joysticks or sensors itself, its event wait pumps every millisecond, and
// their events come only by pumping.
bool SdlPollsDevices() {
  const bool joysticks = SDL_WasInit(SDL_INIT_JOYSTICK) &&
                         SDL_GetHintBoolean(SDL_HINT_AUTO_UPDATE_JOYSTICKS, SDL_TRUE) &&
                         SDL_NumJoysticks() > 0;
  const bool sensors = SDL_WasInit(SDL_INIT_SENSOR) &&
                       SDL_GetHintBoolean(SDL_HINT_AUTO_UPDATE_SENSORS, SDL_TRUE) && SDL_NumSensors() > 0;
  return joysticks || sensors;
}

EventWait::Kind KindNow(const EventWait& wait) {
  const bool sleepsOnSystem =
      wait.kind == EventWait::Kind::X11Descriptor || wait.kind == EventWait::Kind::SdlSleeps;
  if (sleepsOnSystem && SdlPollsDevices()) return EventWait::Kind::PumpEachRefresh;
  return wait.kind;
}

#if defined(SDL_VIDEO_DRIVER_X11)
void Pump(EventWait& wait) {
  SDL_PumpEvents();
  wait.pumpDue = false;
  wait.lastPump = SDL_GetTicks64();
}

void OpenX11(EventWait& wait, SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd < 0) return;
  wait.x11Display = info.info.x11.display;
  wait.x11Fd = ConnectionNumber(info.info.x11.display);
  wait.wakeFd = wakeFd;
  wait.kind = EventWait::Kind::X11Descriptor;
}

bool X11QueueHasEvents(const EventWait& wait) { return QLength(static_cast<Display*>(wait.x11Display)) > 0; }

bool WaitOnX11(EventWait& wait, SDL_Event& event, int ms) {
  for (;;) {
    std::uint64_t count = 0;
    while (read(wait.wakeFd, &count, sizeof count) > 0) {
    }
    if (TakeQueuedEvent(event)) return true;
    if (wait.pumpDue || X11QueueHasEvents(wait) || SDL_GetTicks64() - wait.lastPump >= kHousekeepingMs) {
      Pump(wait);
      if (TakeQueuedEvent(event)) return true;
    }
    pollfd fds[2] = {{wait.x11Fd, POLLIN, 0}, {wait.wakeFd, POLLIN, 0}};
    const int ready = poll(fds, 2, ms);
    if (ready == 0) return false;
    // The connection has something, or a signal came (SDL turns it into a quit when pumped).
    const bool fromConnection = fds[0].revents != 0;
    if (ready < 0 || fromConnection) Pump(wait);
    if (TakeQueuedEvent(event)) return true;
    // Something that SDL does not report (or a post for an event already taken): with an end,
    // the caller waits again for what is left of its time.
    if (ms >= 0) return false;
  }
}
#else
// No X11 in this SDL (Windows): the window system's own waits serve.
void OpenX11(EventWait&, SDL_Window*) {}
bool WaitOnX11(EventWait&, SDL_Event&, int) { return false; }
#endif

bool WaitOnSemaphore(EventWait& wait, EventWait::Kind kind, SDL_Event& event, int ms) {
  // Without end, it waits until an event comes, and is false only when the semaphore fails.
  for (;;) {
    if (SDL_PollEvent(&event)) return true;
    int slice = ms;
    if (kind == EventWait::Kind::PumpEachRefresh && (slice < 0 || slice > kRefreshMs)) slice = kRefreshMs;
    const int waited =
        slice < 0 ? SDL_SemWait(wait.pushed) : SDL_SemWaitTimeout(wait.pushed, static_cast<Uint32>(slice));
    if (waited < 0) return false;
    // The semaphore may keep posts of events already taken: a wait with an end may end early for
    // nothing, and the caller waits again for what is left.
    if (ms >= 0) return SDL_PollEvent(&event) != 0;
  }
}

}  // namespace

void OpenEventWait(EventWait& wait, SDL_Window* window) {
  wait.mainThread = SDL_ThreadID();
  const char* driver = SDL_GetCurrentVideoDriver();
  // The drivers whose SDL_WaitEventTimeout sleeps on the window system (SDL 2.0.16 and later).
  if (IsOneOf(driver, {"x11", "wayland", "windows", "cocoa"})) {
    wait.kind = EventWait::Kind::SdlSleeps;
    if (IsOneOf(driver, {"x11"})) OpenX11(wait, window);
  } else if (IsOneOf(driver, {"dummy", "offscreen"})) {
    wait.kind = EventWait::Kind::OnlyPushed;
  } else {
    wait.kind = EventWait::Kind::PumpEachRefresh;
  }
  wait.pushed = SDL_CreateSemaphore(0);
  SDL_AddEventWatch(&SignalPushed, &wait);
}

void CloseEventWait(EventWait& wait) {
  SDL_DelEventWatch(&SignalPushed, &wait);
  if (wait.pushed) SDL_DestroySemaphore(wait.pushed);
  wait.pushed = nullptr;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (wait.wakeFd >= 0) close(wait.wakeFd);
#endif
  wait.wakeFd = -1;
}

bool TakeQueuedEvent(SDL_Event& event) {
  return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

bool WaitForEvent(EventWait& wait, SDL_Event& event, int ms) {
  const EventWait::Kind kind = KindNow(wait);
  if (kind == EventWait::Kind::X11Descriptor || kind == EventWait::Kind::SdlSleeps || !wait.pushed) {
    // The semaphore's posts are not needed where the wait sees pushed events by itself.
    if (wait.pushed) {
      while (SDL_SemTryWait(wait.pushed) == 0) {
      }
    }
    if (kind == EventWait::Kind::X11Descriptor) return WaitOnX11(wait, event, ms);
    return SDL_WaitEventTimeout(&event, ms) != 0;
  }
  return WaitOnSemaphore(wait, kind, event, ms);
}
