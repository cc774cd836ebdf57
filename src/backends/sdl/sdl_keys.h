// Keys as the PC reports them: SDL key-downs for Enter, Esc, Backspace, Tab, control characters
// and the extended keys; SDL text input for every printable character, so none arrives twice.
#pragma once

#include <SDL.h>

#include <string>

// The keyText of a key-down, or "" when the key types text (that comes as text input) or has
// no code.
std::string KeyTextOfKeyDown(const SDL_Keysym& key);
// The character codes (code page 437) of typed text, one byte a key; characters without a code
// are left out.
std::string TypedKeyCodes(const char* utf8);
bool IsAltEnter(const SDL_Keysym& key);
