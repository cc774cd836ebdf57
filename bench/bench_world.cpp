// DrawMap of a full map: 240 cells, every one a tile, over eight different tile images. Warm:
// the tile list and the images are already read (every DrawMap after the first); cold: a new
// game each time, so the map file, the tile list and the tiles are read from disk again.
#include <benchmark/benchmark.h>

#include <memory>

#include "backends/headless/headless_host.h"
#include "support/fixture.h"
#include "support/map_grid.h"
#include "world/game.h"

namespace {

const char* const kMap = "DATA\\MAPS\\FULL.MAP";

void WriteFullMap(const FixtureGame& fixture) {
  std::string text = "!TILESET\n";
  for (int code = 1; code <= 8; ++code) {
    const std::string tile = "DATA\\TILES\\T" + std::to_string(code) + ".TIL";
    fixture.WriteSolidImage(tile, 16, 16, static_cast<std::uint8_t>(code + 1));
    text += '-';
    text += std::to_string(code) + "," + tile + "\n";
  }
  text += "!FULL\n";
  text += MapGridText([](int column, int row) { return -(1 + (row * 20 + column) % 8); });
  text += "!FIGHTING,0\n!NORTH,\"\"\n!EAST,\"\"\n!SOUTH,\"\"\n!WEST,\"\"\n";
  fixture.WriteText(kMap, text);
}

std::unique_ptr<Game> NewGame(HeadlessHost& host, const FixtureGame& fixture) {
  auto game = std::make_unique<Game>();
  game->services.host = &host;
  game->services.files.gameDir = fixture.dir;
  return game;
}

void DrawFullMap(benchmark::State& state) {
  FixtureGame fixture;
  WriteFullMap(fixture);
  HeadlessHost host(HeadlessOptions{});
  auto game = NewGame(host, fixture);
  LoadMap(*game, kMap, "!FULL");
  DrawMap(*game);
  for (auto _ : state) DrawMap(*game);
  state.SetItemsProcessed(state.iterations() * 240);
}
BENCHMARK(DrawFullMap);

void LoadAndDrawFullMapCold(benchmark::State& state) {
  FixtureGame fixture;
  WriteFullMap(fixture);
  HeadlessHost host(HeadlessOptions{});
  for (auto _ : state) {
    auto game = NewGame(host, fixture);
    LoadMap(*game, kMap, "!FULL");
    DrawMap(*game);
  }
}
BENCHMARK(LoadAndDrawFullMapCold);

}  // namespace
