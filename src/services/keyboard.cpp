#include "services/keyboard.h"

#include "services/clock.h"
#include "services/services.h"

namespace {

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
  ShowScreen(services);
  services.host->PumpEvents(services.keys);
  WaitEnded(services);
  if (services.input) services.input->OnKeyPoll(services.keys);
  if (services.keys.keys.empty()) {
    // Nothing waiting: give the processor back until something can change. A key that comes
    // meanwhile is taken now, as a poll right after the wait would take it, so a flush that
    // follows an empty poll (the exploration loop's) never drops a key the sleep let arrive.
    services.host->IdleWait(services.keys, NextClockChange(services));
    WaitEnded(services);
  }
  return TakeKey(services);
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
