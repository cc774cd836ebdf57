// The clock: seconds since midnight, in steps of one PC tick (kTickSeconds).
#pragma once

struct Services;

double ReadClock(Services& services);
// When ReadClock next changes, on the host's clock (Host::Now).
double NextClockChange(Services& services);
// Waits until ReadClock would return a value other than `clock` (the next tick).
void WaitForClockChange(Services& services, double clock);
// Waits until the whole second of the clock passes `second`.
void WaitForSecondChange(Services& services, double second);
