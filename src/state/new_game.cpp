// The new-game file: 18 items into GameState ("@INIT").
#include "state/state.h"

// Takes the hero's starting stats, position, facing, first two items and skills from one text
// file. Values are recognised by position alone, so the order of these reads is the file's format.
void LoadNewGame(StateView game) {
  OpenTextFile open(game.services.files, "DATA\\STARTUP\\DATINIT.DAT", kSmallDataLimit);
  TextFile& f = open.file;
  GameState& s = game.state;
  HeroStats& h = s.hero;
  h.hpMax = ReadInteger(f);
  h.hp = ReadInteger(f);
  h.spMax = ReadInteger(f);
  h.sp = ReadInteger(f);
  h.atk = ReadInteger(f);
  h.def = ReadInteger(f);
  h.agl = ReadInteger(f);
  h.skl = ReadInteger(f);
  s.heroX = ReadInteger(f);
  s.heroY = ReadInteger(f);
  // Five characters, the width of the padded facing texts such as "EAST ".
  s.facing = ReadFixedItem(f, 5);
  s.items[0] = ReadItem(f);
  s.items[1] = ReadItem(f);
  for (std::string& skill : s.skills) skill = ReadItem(f);
}
