// The player's extra keys: a key bound to one of the game's keys reaches the game as that key's
// PC key text, exactly as if the game's own key had been pressed.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/settings.h"

// The PC key text that the key-down stands for, or "" when the key is not bound.
std::string BoundKeyText(const std::vector<KeyBinding>& bindings, const SDL_Keysym& key);
