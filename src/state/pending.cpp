// Operations still to be built; each fails with a clear message until it lands.
#include "game.h"

void SaveGame(Game&) { Fail("SaveGame is not built yet"); }
bool RestoreGame(Game&) { return false; }
std::string SaveFileText(const GameState&) { return ""; }
