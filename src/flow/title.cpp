// The title screen and the continue entry.
#include "flow/flow.h"
#include "game.h"

void TitleScreen(Game& game) {
  RunStartScript(game, "DATA\\STARTUP\\TITLE.SPT");
  throw ProgramEnd{0};
}

void ContinueGame(Game&, bool) {}
