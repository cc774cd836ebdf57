// What SDL does not tell about the X window system. Kept apart from the display code because
// Xlib's names clash with the host's.
#pragma once

#include <SDL.h>

// True unless the window is on an X server without a window manager: SDL's fullscreen asks the
// window manager for it, and with none SDL believes the window covers the screen while it keeps
// its size, so the picture would be cropped.
bool WindowManagerDoesFullscreen(SDL_Window* window);
