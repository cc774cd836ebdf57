// zodotool tmx2map of a Tiled world whose tileset adds 250, 1000 and 4000 new tiles: the whole
// tool run, images read, codes and names found and tile files written. The time per tile should
// not grow with the tiles (Google Benchmark fits the complexity).
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/fixture.h"

namespace fs = std::filesystem;

namespace {

const fs::path kTool = fs::path(ZODO_BINARY_DIR) / "zodotool";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Run(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A game of one tile and one map, its world exported by map2tmx into `tmx`, with `count` new
// tiles (each its own copy of the first tile's image) added to the tileset.
void WriteWorld(const FixtureGame& game, const fs::path& tmx, int count) {
  game.WriteSolidImage("DATA\\TILES\\GRASS.TIL", 16, 16, 2);
  std::string map = "!TILESET\n-1,DATA\\TILES\\GRASS.TIL\n!TOWN\n";
  for (int i = 0; i < 240; ++i) map += i % 20 == 19 ? "-1\n" : "-1,";
  game.WriteText("DATA\\MAPS\\W.MAP", map + "!FIGHTING,0\n!NORTH,\n!EAST,\n!SOUTH,\n!WEST,\n!NPC\n#NPC\n");
  Run(kTool.string() + " map2tmx " + game.PathOf("DATA\\MAPS\\W.MAP").string() + " " + tmx.string() +
      " --game " + game.dir.string());
  std::string tiles;
  for (int i = 0; i < count; ++i) {
    const std::string image = "tiles/new" + std::to_string(i) + ".png";
    fs::copy_file(tmx / "tiles" / "000-grass.png", tmx / image);
    tiles += " <tile id=\"" + std::to_string(i + 1) + "\" type=\"" + (i % 2 ? "wall" : "walkable") +
             "\">\n  <image width=\"16\" height=\"16\" source=\"" + image + "\"/>\n </tile>\n";
  }
  std::string tileset = ReadFile(tmx / "tiles.tsx");
  tileset.replace(tileset.find("</tileset>"), 10, tiles + "</tileset>");
  std::ofstream(tmx / "tiles.tsx", std::ios::binary) << tileset;
}

void Tmx2MapNewTiles(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  FixtureGame game;
  const fs::path tmx = game.dir / "tmx";
  WriteWorld(game, tmx, count);
  const std::string command = kTool.string() + " tmx2map " + (tmx / "W.world").string() + " " +
                              (game.dir / "out.map").string() + " --game " + game.dir.string();
  for (auto _ : state) {
    if (!Run(command)) state.SkipWithError("tmx2map failed");
    state.PauseTiming();
    // The next run finds the same folder and writes the same names again.
    fs::remove_all(game.PathOf("DATA\\TILES"));
    game.WriteSolidImage("DATA\\TILES\\GRASS.TIL", 16, 16, 2);
    state.ResumeTiming();
  }
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(Tmx2MapNewTiles)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();

}  // namespace
