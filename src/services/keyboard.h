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

// Escape was pressed while services.escapeSkips was set: the wait it came in ends, and so does
// what the wait was part of, up to the one who set the flag.
struct EscapeSkip {};

// The next key of the buffer, or "" when it is empty. Throws EscapeSkip for Escape while
// services.escapeSkips is set.
std::string PollKey(Services& services);
// While services.escapeSkips is set, the timed waits (delays, tunes) take the keys that came
// during them, as polls without waiting: Escape throws EscapeSkip, any other key is dropped, so
// that keys pressed during the introduction never land on the title. Otherwise nothing.
void TakeKeysForSkip(Services& services);
void FlushKeyboard(Services& services);
