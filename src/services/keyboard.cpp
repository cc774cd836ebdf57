#include "services/keyboard.h"

#include <utility>

#include "services/clock.h"
#include "services/services.h"

namespace {

// A loop that has polled in vain this often in a row, doing nothing between, waits for a key: a
// poll or two that no loop repeats never wait for one.
constexpr int kEmptyPollsOfAKeyWait = 2;

// How the loop that polls now spends its time, from what the game did since its last poll;
// `quiet`: it read no clock, slept, sounded or drew.
PollLoop LoopOf(const Services& services, const SincePoll& since, bool quiet) {
  if (since.slept) return PollLoop::Paced;
  const bool hostKeysOnly = !services.input || services.input->HostGivesAllKeys();
  if (quiet && hostKeysOnly && since.emptyPolls >= kEmptyPollsOfAKeyWait) return PollLoop::KeysOnly;
  return PollLoop::MayReadClock;
}

// The poll's key: the buffer's first, as the input source has it.
std::string TakeKey(Services& services) {
  std::string key;
  if (!services.keys.keys.empty()) {
    key = std::move(services.keys.keys.front());
    services.keys.keys.pop_front();
  }
  if (services.input) key = services.input->OnKeyPolled(std::move(key));
  if (services.escapeSkips && key == kKeyEsc) throw EscapeSkip{};
  return key;
}

}  // namespace

std::string PollKey(Services& services) {
  const SincePoll since = std::exchange(services.sincePoll, {});
  // Before the frame is shown, `changed` says whether the game drew since its last poll.
  const bool quiet = !since.clockRead && !since.slept && !services.screen.changed;
  const PollLoop loop = LoopOf(services, since, quiet);
  ShowScreen(services);
  services.host->PumpEvents(services.keys);
  WaitEnded(services);
  if (services.input) services.input->OnKeyPoll(services.keys);
  if (services.keys.keys.empty()) {
    // Nothing waiting: give the processor back until something can change. A key that comes
    // meanwhile is taken now, as a poll right after the wait would take it, so a flush that
    // follows an empty poll (the exploration loop's) never drops a key the sleep let arrive.
    services.host->IdleWait(services.keys, NextClockChange(services), loop);
    WaitEnded(services);
  }
  std::string key = TakeKey(services);
  services.sincePoll.emptyPolls = key.empty() ? (quiet ? since.emptyPolls : 0) + 1 : 0;
  return key;
}

void TakeKeysForSkip(Services& services) {
  if (!services.escapeSkips) return;
  services.host->PumpEvents(services.keys);
  WaitEnded(services);
  if (services.input) {
    services.keys.busy = true;
    services.input->OnKeyPoll(services.keys);
    services.keys.busy = false;
  }
  TakeKey(services);
}

void FlushKeyboard(Services& services) {
  services.host->PumpEvents(services.keys);
  WaitEnded(services);
  services.keys.keys.clear();
}
