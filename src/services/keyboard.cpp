#include "services/keyboard.h"

#include "services/services.h"

void ShowScreen(Services& services) {
  if (!services.screen.changed || !services.host) return;
  services.host->Show(services.screen.pixels);
  services.screen.changed = false;
}

void WaitEnded(Services& services) {
  if (services.input) services.input->OnWaitEnd();
}

std::string PollKey(Services& services) {
  ShowScreen(services);
  services.host->PumpEvents(services.keys);
  WaitEnded(services);
  if (services.input) services.input->OnKeyPoll(services.keys);
  if (services.keys.keys.empty()) {
    // Nothing waiting: give the processor back for about a millisecond.
    services.host->IdleWait(services.keys);
    WaitEnded(services);
    return "";
  }
  std::string key = std::move(services.keys.keys.front());
  services.keys.keys.pop_front();
  return key;
}

void FlushKeyboard(Services& services) {
  services.host->PumpEvents(services.keys);
  WaitEnded(services);
  services.keys.keys.clear();
}
