// Test support: events as the system sends them, put into SDL's event queue.
#pragma once

#include <string>

// Puts into SDL's event queue what the system sends when a key is pressed: the
// key-down of the key SDL names `sdlName` ("Up", "Return", "Keypad 8", "A"), then the text it
// types, if any. With `afterMs` > 0 it happens that much later, from SDL's timer thread.
struct SimulatedKey {
  std::string sdlName;
  std::string typed;  // UTF-8, as SDL's text input delivers it
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool numLock = false;
  bool repeat = false;  // a key-down of a held key
};
void SimulateKey(const SimulatedKey& key, int afterMs = 0);
// The system asking the program to quit (SDL_QUIT: a signal, the session ending), which ends
// the run at once. The window's own close button asks first (the port's menu).
void SimulateWindowClose(int afterMs = 0);
// The window losing the focus to another window (`gained` false) or getting it back.
void SimulateFocus(bool gained, int afterMs = 0);
// The title of the program's window, or "" when none is open.
std::string WindowTitle();
