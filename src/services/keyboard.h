// The keyboard: the type-ahead buffer polled without waiting. The key texts are the PC's
// (host/pc_keys.h): "" for no key, one character, or code 0 and a scan code.
#pragma once

#include <string>

#include "host/pc_keys.h"

struct Services;

// What the game has done since its last poll of the keyboard: how the host may wait at the
// next empty one (PollLoop, host/host.h).
struct SincePoll {
  int emptyPolls = 0;      // polls in a row before it that found no key, with nothing between
  bool clockRead = false;  // ReadClock
  bool slept = false;      // a wait for the clock that slept, or a sound
};

// The next key of the buffer, or "" when it is empty.
std::string PollKey(Services& services);
void FlushKeyboard(Services& services);
