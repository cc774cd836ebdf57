// The window's events as the port's menu reads them (platform/port_menu.h): keys, the gamepad
// and the mouse.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/port_menu.h"

// Whether the event opens the menu: F1, or a gamepad's Back when the player bound it to nothing.
bool OpensPortMenu(const SDL_Event& event, const Settings& settings);
// The menu's input of a key, a pad's button or a mouse click, or none.
std::optional<MenuInput> MenuInputOf(const SDL_Event& event);
// The screen row (0 to 199) under the mouse of a pointer event, given the rows of the window
// that the picture covers, or -1.
int PointerRow(const SDL_Event& event, int pictureY, int pictureH);
