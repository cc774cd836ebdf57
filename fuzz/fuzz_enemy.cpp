// Enemy files: a battle against the enemy of the input, fought with the input's keys.
#include "battle/battle.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Run(data, size, fuzz::kEnemyFile, [](Game& game) {
    fuzz::StartGame(game);
    RunBattle(game, fuzz::kEnemyFile);
  });
  return 0;
}
