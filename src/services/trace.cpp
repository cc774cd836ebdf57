#include "services/trace.h"

#include <cstdio>

#include "services/services.h"

void TraceEvent(const Services& services, const std::string& line) {
  if (!services.trace) return;
  std::string text;
  for (const unsigned char c : line) {
    if (c < 32 || c == 127) {
      static const char kHex[] = "0123456789abcdef";
      text += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    } else {
      text += static_cast<char>(c);
    }
  }
  std::fprintf(stderr, "trace: %s\n", text.c_str());
}
