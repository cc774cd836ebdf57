// Keys as the PC reports them, from the browser's key-downs: the same keys as the window's
// (Enter, Esc, Backspace, Tab, the cursor block, F1 to F12, Control with a letter) by the DOM's
// key names, and every typed character by its PC code.
#pragma once

#include <string>

struct DomKeyDown {
  std::string key;  // the DOM's KeyboardEvent.key: "ArrowUp", "Enter", "a", "é"
  bool ctrl = false, alt = false, shift = false, meta = false;
};

// The key text of a key-down, or "" when the key has no code on the PC (Shift alone, say).
std::string KeyTextOfDomKey(const DomKeyDown& down);
// Alt+Enter toggles fullscreen in the page and never reaches the game, as in the window.
bool IsAltEnter(const DomKeyDown& down);
