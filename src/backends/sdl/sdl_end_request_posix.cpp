#include <SDL.h>
#include <signal.h>

#include <thread>

#include "backends/sdl/sdl_end_request.h"

void StartEndRequests() {
  sigset_t request;
  sigemptyset(&request);
  sigaddset(&request, SIGUSR1);
  if (pthread_sigmask(SIG_BLOCK, &request, nullptr) != 0) return;
  // The thread lives as long as the process; the quit it posts wakes the main thread's wait.
  std::thread([request] {
    for (int signal = 0; sigwait(&request, &signal) == 0;) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }).detach();
}
