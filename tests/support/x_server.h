// Test support: what an X server shows, asked through Xlib. Kept apart from the tests because
// Xlib's names (Display, None) clash with the host's and the test framework's.
#pragma once

#include <SDL.h>

#include <string>

bool XServerAnswers(const std::string& display);
// Waits until a window manager names itself on the root window.
bool WaitForWindowManager(const std::string& display);
// Waits until a window is mapped on the root window.
bool WaitForShownWindow(const std::string& display);
// The window where the X server has it, in root coordinates.
SDL_Rect ServerGeometry(SDL_Window* window);
// A pixel of the whole screen as 0xRRGGBB.
unsigned long ScreenPixel(const std::string& display, int x, int y);
// The class of the window's WM_CLASS property ("" when it has none).
std::string WindowClass(SDL_Window* window);
// Presses and releases the key of an X keysym name ("Return", "F1", "w") on the display through
// the XTEST extension, as a keyboard would; false when XTEST is not there.
bool PressKey(const std::string& display, const std::string& keysym);
// Asks the first top-level window that takes WM_DELETE_WINDOW to close, as a window manager's
// close button does; false when there is none.
bool AskToClose(const std::string& display);
