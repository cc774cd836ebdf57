// Start scripts: any command list through the start-script runner, over a game with a hero and
// a current map, the input's keys answering its waits.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Run(data, size, "DATA\\STARTUP\\FUZZ.SPT", [](Game& game) {
    OpenScreen(game.services.screen);
    fuzz::StartGame(game);
    RunStartScript(game, "DATA\\STARTUP\\FUZZ.SPT");
  });
  return 0;
}
