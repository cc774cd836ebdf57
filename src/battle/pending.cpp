// Operations still to be built; each fails with a clear message until it lands.
#include "battle/battle.h"
#include "game.h"

void RunBattle(Game&, const std::string&) { Fail("RunBattle is not built yet"); }
void AttachBattleCommands(Game&) {}
