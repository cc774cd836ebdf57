// map2png: a map drawn by the engine itself.
#include <cstdio>
#include <memory>

#include "backends/headless/headless_host.h"
#include "item_stream.h"
#include "output_file.h"
#include "platform/screen_file.h"
#include "services/text_path.h"
#include "world/game.h"
#include "zodotool.h"

namespace fs = std::filesystem;

namespace {

// The people's tiles stand out on any tile: a bright outline with a black one inside it.
constexpr int kPersonColour = 14;

void MarkPeople(Game& game, const std::string& mapFile, const std::string& heading) {
  ItemStream map;
  map.file.path = mapFile;
  map.file.data = ReadWholeFile(game.services.files, mapFile);
  for (const auto& [column, row] : PeopleTiles(map, game.commands, heading)) {
    if (column < 0 || column >= kMapColumns || row < 0 || row >= kMapRows) continue;
    const int x = 16 * column, y = 16 * row;
    DrawBox(game.services.screen, x, y, x + 15, y + 15, kPersonColour);
    DrawBox(game.services.screen, x + 1, y + 1, x + 14, y + 14, 0);
  }
}

// The map file as the game names it: a DOS path under the game directory; a path to an existing
// file from the current directory is taken too.
std::string MapPathInGame(const Game& game, const std::string& mapFile) {
  if (FileExists(game.services.files, mapFile)) return mapFile;
  std::error_code ec;
  if (!fs::is_regular_file(mapFile, ec)) return mapFile;
  const fs::path relative = fs::weakly_canonical(mapFile, ec)
                                .lexically_relative(fs::weakly_canonical(game.services.files.gameDir, ec));
  if (relative.empty() || *relative.begin() == "..") return mapFile;
  return relative.generic_string();
}

}  // namespace

int Map2PngCommand(const Map2PngArgs& args) {
  auto game = std::make_unique<Game>();
  HeadlessHost host(HeadlessOptions{});
  game->services.host = &host;
  game->services.files.gameDir = PathOfText(args.gameDir);
  AttachWorldCommands(*game);
  const std::string mapFile = MapPathInGame(*game, args.mapFile);
  // The name as "@INITMAP" gives it; the heading as it stands in the file is taken too.
  const std::string& name = args.name;
  const std::string heading = name.rfind('!', 0) == 0 ? name : "!" + name;
  try {
    OpenScreen(game->services.screen);
    LoadMap(*game, mapFile, heading);
    DrawMap(*game);
    if (args.people) MarkPeople(*game, mapFile, heading);
  } catch (const FatalError& failure) {
    // The map's tiles are DOS paths from the game's directory, which is not always this one.
    const char* hint = args.gameNamed
                           ? ""
                           : " (the game's paths are read from the current directory; name the game's "
                             "directory with --game DIR)";
    std::fprintf(stderr, "zodotool: %s%s\n", failure.message.c_str(), hint);
    return 1;
  }
  if (const std::string error = WritePngOutput("", PathOfText(args.out), kScreenWidth, kScreenHeight,
                                               game->services.screen.pixels.data());
      !error.empty()) {
    std::fprintf(stderr, "zodotool: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
