#include "services/clock.h"

#include <cmath>

#include "services/services.h"

namespace {

// Wake-up times lie a hair past the boundary so the quantised clock has surely moved on.
constexpr double kPastBoundary = 1e-7;

double TickOf(double seconds) { return std::floor(seconds / kTickSeconds); }

// Sleeps until the host's time for `clockSeconds` of the game's clock.
void SleepUntilClock(Services& services, double clockSeconds) {
  const double until = services.input ? services.input->HostSeconds(clockSeconds) : clockSeconds;
  services.host->SleepUntil(until, services.keys);
  services.sincePoll.slept = true;
  WaitEnded(services);
}

}  // namespace

double ReadClock(Services& services) {
  auto tick = static_cast<long long>(TickOf(services.host->Now()));
  if (services.input) tick = services.input->OnClockRead(tick);
  services.sincePoll.clockRead = true;
  return static_cast<double>(tick) * kTickSeconds;
}

double NextClockChange(Services& services) { return (TickOf(services.host->Now()) + 1) * kTickSeconds; }

void WaitForClockChange(Services& services, double clock) {
  ShowScreen(services);
  const double next = (TickOf(clock + kTickSeconds / 2) + 1) * kTickSeconds + kPastBoundary;
  // The host may wake early (a window event); sleep again until the clock has moved on.
  while (ReadClock(services) == clock) SleepUntilClock(services, next);
  TakeKeysForSkip(services);
}

void WaitForSecondChange(Services& services, double second) {
  ShowScreen(services);
  const double whole = std::floor(second);
  // The clock counts ticks, so the whole second changes at the first tick past it.
  const double next = std::ceil((whole + 1) / kTickSeconds) * kTickSeconds + kPastBoundary;
  while (std::floor(ReadClock(services)) == whole) SleepUntilClock(services, next);
}
