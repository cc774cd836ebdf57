// The port's own menu, which the window opens over the game (F1, a gamepad's Back, the close
// button at its quit question) and the browser page its own (a button, F1): resume, the speaker's
// volume, fullscreen, the picture's scaling and aspect, the game's keys rebound, speech on or off, the
// save slot and quit with its question; a host offers the entries that apply to it. Only what the player
// chooses and how it is drawn live here; the host reads its input and applies the choices. The
// game is held while it is open and never sees it.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"
#include "platform/settings.h"

enum class MenuInput { Up, Down, Left, Right, Choose, Back };

// What a choice asks of the window.
enum class MenuEffect { None, Resume, Quit, Fullscreen, Volume, Shape, Binding, Speech, Slot };

// The entries of the menu's first page, in the order shown.
enum class MenuEntry { Resume, Volume, Fullscreen, Scaling, Aspect, Keys, Speech, Slot, Quit };
// All of them: the window's menu.
std::vector<MenuEntry> AllMenuEntries();

struct PortMenu {
  enum class Page { Main, Keys, Quit };
  Page page = Page::Main;
  int row = 0;
  // On the keys page: the game key whose new key is awaited (the next key pressed binds it).
  GameKey awaiting = GameKey::None;
  Settings settings;  // the player's settings as the menu changes them
  int slot = 1;
  std::string slotName;  // what the chosen slot holds ("VILLAGE, 12-25 14:02", "EMPTY")
  bool fullscreen = false;
  std::vector<MenuEntry> entries = AllMenuEntries();  // the first page's, as the host offers them
};

// Opens the menu: at its first entry, or at the quit question (when it offers Quit).
PortMenu OpenPortMenu(const Settings& settings, int slot, bool fullscreen, bool atQuit,
                      std::vector<MenuEntry> entries = AllMenuEntries());
MenuEffect MenuStep(PortMenu& menu, MenuInput input);
// The entry under a point of the picture (y in screen rows), or -1: a pointer's choice.
int MenuRowAt(const PortMenu& menu, int y);
// The awaited key has been pressed: `scanCode` becomes the game key's extra key.
MenuEffect BindAwaitedKey(PortMenu& menu, int scanCode, const std::string& keyName);
// The page's heading and the entry under the cursor with its place ("VOLUME 100, 2 of 5"),
// blanks run together and the arrows left out: what a player who cannot see the menu is told.
std::string MenuHeading(const PortMenu& menu);
std::string ChosenMenuLine(const PortMenu& menu);
// What speech says of the menu where it stands: the entry under the cursor with its place, after
// the page's heading when asked (a page just reached), or the key awaited.
std::string PortMenuSpoken(const PortMenu& menu, bool withHeading);
// The game's frame dimmed, with the menu over it in the host's letters.
Frame DrawPortMenu(const PortMenu& menu, const Frame& game);
