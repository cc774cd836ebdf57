// What every wait of the services does: show the frame (and say its texts) before it, tell the
// input source after it.
#include "services/services.h"

void ShowScreen(Services& services) {
  // What the frame shows is told as it is shown.
  SayGathered(services);
  if (!services.screen.changed || !services.host) return;
  services.host->Show(services.screen.pixels);
  services.screen.changed = false;
}

void WaitEnded(Services& services) {
  if (services.input) services.input->OnWaitEnd();
}
