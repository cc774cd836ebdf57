// The screen of a fatal failure, as a host with a display shows it: the message in a framed
// panel of text cells over the middle of the last frame, drawn with the host's own letters.
#pragma once

#include <string>

#include "host/host.h"

Frame FatalMessageFrame(const Frame& frame, const std::string& message);
