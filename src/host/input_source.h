// Input sources: where the keys of the game's keyboard polls come from, apart from the Host.
//
// The services consult the run's source at every keyboard poll, after the host has moved the
// window's key events into the type-ahead buffer. The headless input script is one source; a
// recorded run played back is another, and it stands in for the clock as well; a record wraps
// the run's source and writes down what the game observes. A run in a window needs none: its
// keys come with the window's events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

class InputSource {
 public:
  virtual ~InputSource() = default;
  // The game polls the keyboard: the source may put keys into the buffer (the poll then returns
  // the first), end the run by throwing ProgramEnd, or leave the buffer as it is.
  virtual void OnKeyPoll(KeyBuffer& keys) = 0;
  // The poll is about to return `key` (the buffer's first, or "" when it stayed empty, an idle
  // wait included): the source may give the game another result (a replay gives the recorded
  // one, whatever the window's keyboard did meanwhile); a record writes down the result.
  virtual std::string OnKeyPolled(std::string key) { return key; }
  // Whether every key of the run comes with the host's events, so that a poll waiting for a key
  // alone may sleep until one comes (PollLoop::KeysOnly): a source that gives keys of its own
  // at any poll (a script, a replay) says no.
  virtual bool HostGivesAllKeys() const { return false; }
  // The game reads the clock, which the host puts at `hostTick` ticks after midnight: a replay
  // gives the recorded reading instead.
  virtual long long OnClockRead(long long hostTick) { return hostTick; }
  // The host's time at `clockSeconds` of the game's clock, for the clock's waits (a replay's
  // clock runs at the hour of its record).
  virtual double HostSeconds(double clockSeconds) { return clockSeconds; }
  // The game has read a data file whole.
  virtual void OnFileRead(const std::string& /*dosPath*/, const std::vector<std::uint8_t>& /*bytes*/) {}
  // A host call that can end the run (a pump of events, a wait, a sound) has returned: a replay
  // ends the run where the recorded one ended, inside the same call.
  virtual void OnWaitEnd() {}
};
