// zodotool play on Windows: not there yet. The loop watches the sources with inotify and ends the
// game with a signal, neither of which Windows has (ReadDirectoryChangesW and a named event
// would be its way); until then build-game and zododuri --game do the same by hand.
#include <cstdio>

#include "play.h"

int PlayCommand(const PlayArgs&) {
  std::fputs("zodotool play: not on Windows yet; zodotool build-game SRC OUT, then zododuri --game OUT\n",
             stderr);
  return 2;
}
