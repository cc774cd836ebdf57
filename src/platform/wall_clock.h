// The machine's own time of day, for the hosts whose clock is the real one.
#pragma once

// Seconds since local midnight at this moment, to the microsecond.
double SecondsSinceMidnight();
