/*
 * Turns the system clock into local time of day and checks such times given as text. The clock
 * reading passes through the calendar conversion, which keeps whole seconds, so the fraction is
 * worked out apart and added back.
 */
#include "platform/wall_clock.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

std::tm LocalTime(std::time_t when) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &when);
#else
  localtime_r(&when, &local);
#endif
  return local;
}

double SecondsSinceMidnight() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t whole = std::chrono::system_clock::to_time_t(now);
  const std::tm local = LocalTime(whole);
  const auto fraction = now - std::chrono::system_clock::from_time_t(whole);
  // 01:02:03.25 gives 3600 + 120 + 3 + 0.25 = 3723.25.
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         std::chrono::duration<double>(fraction).count();
}

std::optional<double> TimeOfDayFromText(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Empty text needs its own test: strtod stops at its terminator, which looks like a full match
  // with value 0.
  if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0 || value >= 86400)
    return std::nullopt;
  return value;
}
