// People's scripts: the input is the current map file, whose section "!MEADOW" holds the NPC
// block; the hero at (5, 5) talks facing north, to the person at (5, 4).
#include "fuzz_support.h"

namespace {

const char* const kPeopleMap = "DATA\\MAPS\\PEOPLE.MAP";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Run(data, size, kPeopleMap, [](Game& game) {
    fuzz::StartGame(game);
    DrawMap(game);
    game.state.mapFile = kPeopleMap;
    RunNpcScript(game, kNorth);
  });
  return 0;
}
