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

namespace {

// The black screen before the introduction, with the definition's line on it when it has one.
void ShowFirstWait(Game& game) {
  const FirstWait& wait = game.definition.firstWait;
  if (wait.text.empty()) {
    WaitForKey(game);
    return;
  }
  DrawFontText(game, FirstWaitColumn(wait), wait.row, wait.text);
  WaitForKey(game);
  ClearScreen(game.services.screen);
}

}  // namespace

void RunProgram(Game& game) {
  LoadGameDefinition(game.services.files, game.definition, game.texts);
  if (game.definition.fromFile) game.services.host->SetTitle(game.definition.windowTitle);
  // The host's call stack needs no reserving, and the dialog box's and the pictures' buffers are
  // sized by their owners before each use.
  OpenScreen(game.services.screen);
  ClearScreen(game.services.screen);
  ShowFirstWait(game);
  RunStartScript(game, "DATA\\STARTUP\\INTRO.SPT");
  SetTextColour(game.services.screen, 15);
  WaitForKey(game);
  TitleScreen(game);
}
