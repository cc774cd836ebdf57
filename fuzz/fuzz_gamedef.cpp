// The game definition: GAMEDEF.DAT over any bytes, read as the program's start reads it; a
// definition that loads then plays a new game's battle with the input's keys, its drinks, skills,
// lessons, drops and texts the definition's own.
#include "battle/battle.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Run(data, size, kGameDefinitionFile, [](Game& game) {
    LoadGameDefinition(game.services.files, game.definition, game.texts);
    fuzz::StartGame(game);
    RunBattle(game, fuzz::kEnemyFile);
  });
  return 0;
}
