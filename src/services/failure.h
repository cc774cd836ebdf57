// Failure: every failure of the game's data is final. It ends the program with exit status 1
// and one line naming the failure and the file or value.
#pragma once

#include <cstdint>
#include <string>

struct FatalError {
  std::string message;
};

[[noreturn]] void Fail(const std::string& message);

// 16-bit arithmetic: a result outside -32768..32767 is a failure naming `what`.
std::int16_t Checked16(long long value, const std::string& what);
