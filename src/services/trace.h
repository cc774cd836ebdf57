// The author's trace (zododuri --trace): what the scripts and the world do, one line each on
// standard error, so an author sees why a scene does what it does. Off unless the program turns
// it on (Services::trace); it reads and changes nothing of the run.
#pragma once

#include <string>

struct Services;

// Writes "trace: LINE" when the trace is on; control characters are written as escapes, so an
// event stays one line.
void TraceEvent(const Services& services, const std::string& line);
