// The screen of a fatal failure, as a host with a display shows it: the message in a framed
// panel of text cells over the middle of the last frame, drawn with the host's own letters.
#pragma once

#include <string>

#include "host/host.h"

// The message wraps at blanks; what does not fit the panel is cut, its last line ending in "...".
Frame FatalMessageFrame(const Frame& frame, const std::string& message);
// The failure's line for standard error: one line with its control characters escaped, cut with
// a note of the bytes left out beyond a length no one reads (a name made of megabytes).
std::string FailureLine(const std::string& message);
