#include "services/keyboard.h"

#include "services/clock.h"
#include "services/services.h"

void ShowScreen(Services& services) {
  if (!services.screen.changed || !services.host) return;
  services.host->Show(services.screen.pixels);
  services.screen.changed = false;
}

std::string PollKey(Services& services) {
  ShowScreen(services);
  services.host->PumpEvents(services.keys);
  if (services.input) services.input->OnKeyPoll(services.keys);
  if (services.keys.keys.empty()) {
    // Nothing waiting: give the processor back until something can change. A key that comes
    // meanwhile is taken now, as a poll right after the wait would take it, so a flush that
    // follows an empty poll (the exploration loop's) never drops a key the sleep let arrive.
    services.host->IdleWait(services.keys, NextClockChange(services));
    if (services.keys.keys.empty()) return "";
  }
  std::string key = std::move(services.keys.keys.front());
  services.keys.keys.pop_front();
  return key;
}

void FlushKeyboard(Services& services) {
  services.host->PumpEvents(services.keys);
  services.keys.keys.clear();
}
