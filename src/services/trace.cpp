/*
 * Drops events while services.trace is false; otherwise prints them escaped to stderr.
 */
#include "services/trace.h"

#include <cstdio>

#include "services/services.h"

void TraceEvent(const Services& services, const std::string& line) {
  if (!services.trace) return;
  std::fprintf(stderr, "trace: %s\n", OneLineText(line).c_str());
}
