// The keyboard: the type-ahead buffer polled without waiting. The key texts are the PC's
// (host/pc_keys.h): "" for no key, one character, or code 0 and a scan code.
#pragma once

#include <string>

#include "host/pc_keys.h"

struct Services;

// The next key of the buffer, or "" when it is empty.
std::string PollKey(Services& services);
void FlushKeyboard(Services& services);
