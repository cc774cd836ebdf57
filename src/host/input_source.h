// Input sources: where the keys of the game's keyboard polls come from, apart from the Host.
//
// The services consult the run's source at every keyboard poll, after the host has moved the
// window's key events into the type-ahead buffer. The headless input script is one source; a
// recorded run played back is another. A run in a window needs none: its keys come with the
// window's events.
#pragma once

#include "host/host.h"

class InputSource {
 public:
  virtual ~InputSource() = default;
  // The game polls the keyboard: the source may put keys into the buffer (the poll then returns
  // the first), end the run by throwing ProgramEnd, or leave the buffer as it is.
  virtual void OnKeyPoll(KeyBuffer& keys) = 0;
};
