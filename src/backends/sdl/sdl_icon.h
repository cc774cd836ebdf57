// The window's icon: the sample game's hero, from its own art.
#pragma once

#include <SDL.h>

void SetWindowIcon(SDL_Window* window);
