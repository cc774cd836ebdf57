#include "services/keyboard.h"

#include "services/clock.h"
#include "services/services.h"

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
  std::string key;
  if (!services.keys.keys.empty()) {
    key = std::move(services.keys.keys.front());
    services.keys.keys.pop_front();
  }
  return services.input ? services.input->OnKeyPolled(std::move(key)) : key;
}

void FlushKeyboard(Services& services) {
  services.host->PumpEvents(services.keys);
  WaitEnded(services);
  services.keys.keys.clear();
}
