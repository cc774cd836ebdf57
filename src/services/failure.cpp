/*
 * Raises failures as FatalError exceptions, also when a wide result does not fit 16 bits.
 */
#include "services/failure.h"

void Fail(const std::string& message) { throw FatalError{message}; }

std::int16_t Checked16(long long value, const std::string& what) {
  // Tested while still wide: 32767 passes, 32768 fails instead of wrapping to -32768 in the cast.
  if (value < -32768 || value > 32767) {
    Fail("16-bit overflow: " + what + " would be " + std::to_string(value));
  }
  return static_cast<std::int16_t>(value);
}
