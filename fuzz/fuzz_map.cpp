// Map files: LoadMap and DrawMap of the first map, then the exploration loop over it with the
// input's keys, which walks into the edges (LeaveMap), the encounters (the enemy list), the
// people (RunNpcScript) and the status menu, each reading the same file again.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Run(data, size, fuzz::kMapFile, [](Game& game) {
    LoadNewGame(game);
    LoadMap(game, fuzz::kMapFile, "!MEADOW");
    game.state.heroX = 5;
    game.state.heroY = 5;
    DrawMap(game);
    ExploreMap(game);
  });
  return 0;
}
