// A long map file: 1000 maps in a layout of their own (spaced items, settings in another order,
// notes), as a large hand-made game might keep them. How long the game takes to cross from one of
// its last maps into the next (LeaveMap: the edge, LoadMap, DrawMap), and how long map2tmx takes
// to export the whole file (it checks that the game reads its own layout the same).
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "backends/headless/headless_host.h"
#include "support/fixture.h"
#include "world/game.h"

namespace {

constexpr int kMaps = 1000;
const char* const kMapFile = "DATA\\MAPS\\LONG.MAP";

std::string MapName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "M%d", i);
  return name;
}

std::string Heading(const std::string& name) { return std::string("!").append(name); }

std::string LongMapFile() {
  std::string grid;
  for (int i = 0; i < 240; ++i) grid += std::to_string(i % 7 == 0 ? 2 : -1) + (i % 40 == 39 ? "\r\n" : ", ");
  std::string text =
      "; a long world\r\n!TILESET\r\n-1, DATA\\TILES\\GRASS.TIL\r\n\r\n2 ,DATA\\TILES\\WALL.TIL\r\n\r\n";
  for (int i = 0; i < kMaps; ++i) {
    text += Heading(MapName(i)) + "\r\n" + grid;
    text += "!WEST, ";
    text += (i > 0 ? MapName(i - 1) : "") + "\r\n!EAST, " + (i + 1 < kMaps ? MapName(i + 1) : "") +
            "\r\n; a note among the settings\r\n!FIGHTING, 0\r\n!ENEMIES, 1, DATA\\ENEMIES\\RAT.ENM\r\n"
            "!SOUTH,\r\n!NORTH,\r\n!NPC\r\n  !NPSCRIPT, 3, 4\r\n@WRITE, 2, 17, \"HI, "
            "YOU\"\r\n!ENDSCRIPT\r\n#NPC\r\n";
  }
  return text;
}

void WriteLongGame(const FixtureGame& fixture) {
  fixture.WriteSolidImage("DATA\\TILES\\GRASS.TIL", 16, 16, 2);
  fixture.WriteSolidImage("DATA\\TILES\\WALL.TIL", 16, 16, 6);
  fixture.WriteBytes(kMapFile, LongMapFile());
}

// Back and forth between the last two maps, the hero on their shared edge.
void CrossAnEdgeAtTheEndOfALongMapFile(benchmark::State& state) {
  FixtureGame fixture;
  WriteLongGame(fixture);
  HeadlessHost host(HeadlessOptions{});
  auto game = std::make_unique<Game>();
  game->services.host = &host;
  game->services.files.gameDir = fixture.dir;
  OpenScreen(game->services.screen);
  LoadMap(*game, kMapFile, Heading(MapName(kMaps - 2)));
  DrawMap(*game);
  bool east = true;
  for (auto _ : state) {
    game->state.heroX = east ? 19 : 0;
    LeaveMap(*game, east ? "!EAST" : "!WEST");
    east = !east;
  }
}
BENCHMARK(CrossAnEdgeAtTheEndOfALongMapFile)->Unit(benchmark::kMillisecond);

void Map2TmxOfALongMapFileInAnotherLayout(benchmark::State& state) {
  FixtureGame fixture;
  WriteLongGame(fixture);
  const std::string command = std::string(ZODO_BINARY_DIR) + "/zodotool map2tmx '" +
                              fixture.PathOf(kMapFile).string() + "' '" + (fixture.dir / "tiled").string() +
                              "' --game '" + fixture.dir.string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    std::filesystem::remove_all(fixture.dir / "tiled");
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("map2tmx failed");
  }
}
BENCHMARK(Map2TmxOfALongMapFileInAnotherLayout)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
