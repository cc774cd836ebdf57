// The machine's own time of day, for the hosts whose clock is the real one.
#pragma once

#include <ctime>
#include <optional>
#include <string>

// Seconds since local midnight at this moment, to the microsecond.
double SecondsSinceMidnight();
// A time of day given as text (--clock, a record's start): seconds after midnight, 0 to under
// 86400, a plain decimal number; none when it is not one.
std::optional<double> TimeOfDayFromText(const std::string& text);
// The local calendar time of `when` (localtime_r, or localtime_s on Windows).
std::tm LocalTime(std::time_t when);
