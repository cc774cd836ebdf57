// The program's start and the wiring of the subsystems.
#include "battle/battle.h"
#include "flow/flow.h"
#include "world/game.h"
#include "menus/menus.h"

void WireGame(Game& game) {
  AttachWorldCommands(game);
  AttachBattleCommands(game);
  game.field.talk = [](Game& g, const std::string& facing) { RunNpcScript(g, facing); };
  game.field.statusMenu = [](Game& g) { StatusMenu(g); };
  game.field.battle = [](Game& g, const std::string& enemyFile) { RunBattle(g, enemyFile); };
}

void RunProgram(Game& game) {
  // The host's call stack needs no reserving, and the dialog box's and the pictures' buffers are
  // sized by their owners before each use.
  OpenScreen(game.services.screen);
  ClearScreen(game.services.screen);
  WaitForKey(game);
  RunStartScript(game, "DATA\\STARTUP\\INTRO.SPT");
  SetTextColour(game.services.screen, 15);
  WaitForKey(game);
  TitleScreen(game);
}
