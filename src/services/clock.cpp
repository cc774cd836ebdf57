#include <cmath>

#include "game.h"

namespace {

// Wake-up times lie a hair past the boundary so the quantised clock has surely moved on.
constexpr double kPastBoundary = 1e-7;

double TickOf(double seconds) { return std::floor(seconds / kTickSeconds); }

}  // namespace

double ReadClock(Game& game) { return TickOf(game.services.host->Now()) * kTickSeconds; }

void WaitForClockChange(Game& game, double clock) {
  Services& sv = game.services;
  ShowScreen(game);
  const double next = (TickOf(clock + kTickSeconds / 2) + 1) * kTickSeconds + kPastBoundary;
  // The host may wake early (a window event); sleep again until the clock has moved on.
  while (ReadClock(game) == clock) sv.host->SleepUntil(next, sv.keys);
}

void WaitForSecondChange(Game& game, double second) {
  Services& sv = game.services;
  ShowScreen(game);
  const double whole = std::floor(second);
  // The clock counts ticks, so the whole second changes at the first tick past it.
  const double next = std::ceil((whole + 1) / kTickSeconds) * kTickSeconds + kPastBoundary;
  while (std::floor(ReadClock(game)) == whole) sv.host->SleepUntil(next, sv.keys);
}
