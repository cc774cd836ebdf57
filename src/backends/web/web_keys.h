// Keys as the PC reports them, from the browser's key-downs: Enter, Esc, Backspace, the cursor
// block and F1 to F12 by the DOM's key names, and every typed character by its PC code. Tab and
// the shortcuts made with Control, Alt or the system key stay the browser's.
#pragma once

#include <optional>
#include <string>

#include "platform/port_menu.h"

struct DomKeyDown {
  std::string key;  // the DOM's KeyboardEvent.key: "ArrowUp", "Enter", "a", "é"
  bool ctrl = false, alt = false, shift = false, meta = false;
};

// The key text of a key-down, or "" when the game has no use for the key (Shift alone, Tab,
// Ctrl+L): the browser then does what it does with it.
std::string KeyTextOfDomKey(const DomKeyDown& down);
// Alt+Enter toggles fullscreen in the page and never reaches the game, as in the window.
bool IsAltEnter(const DomKeyDown& down);
// The port's menu's keys: the arrows, Enter or Space to choose, Escape or F1 to go back (never
// a held key's repeat, which would leave a page the player did not mean to leave).
std::optional<MenuInput> MenuInputOfDomKey(const DomKeyDown& down, bool repeat);
