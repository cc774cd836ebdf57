// map2png and lint: a map drawn by the engine itself, and the check of a whole game directory.
#include "author.h"

#include <cstdio>
#include <memory>

#include "game.h"
#include "host/headless/headless_host.h"
#include "host/screen_file.h"
#include "zodotool.h"

namespace fs = std::filesystem;

namespace {

// The people's tiles stand out on any tile: a bright outline with a black one inside it.
constexpr int kPersonColour = 14;

void MarkPeople(Game& game, const std::string& mapFile, const std::string& heading) {
  ItemStream map;
  map.file.path = mapFile;
  map.file.data = ReadWholeFile(game, mapFile);
  for (const auto& [column, row] : PeopleTiles(map, game.commands, heading)) {
    if (column < 0 || column >= kMapColumns || row < 0 || row >= kMapRows) continue;
    const int x = 16 * column, y = 16 * row;
    DrawBox(game, x, y, x + 15, y + 15, kPersonColour);
    DrawBox(game, x + 1, y + 1, x + 14, y + 14, 0);
  }
}

// The map file as the game names it: a DOS path under the game directory; a path to an existing
// file from the current directory is taken too.
std::string MapPathInGame(const Game& game, const std::string& mapFile) {
  if (FileExists(game, mapFile)) return mapFile;
  std::error_code ec;
  if (!fs::is_regular_file(mapFile, ec)) return mapFile;
  const fs::path relative =
      fs::weakly_canonical(mapFile, ec).lexically_relative(fs::weakly_canonical(game.services.gameDir, ec));
  if (relative.empty() || *relative.begin() == "..") return mapFile;
  return relative.generic_string();
}

}  // namespace

int Map2PngCommand(const ToolArgs& args) {
  std::vector<std::string> words;
  std::string gameDir = ".";
  bool people = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--game" && i + 1 < args.size()) {
      gameDir = args[++i];
    } else if (args[i] == "--no-people") {
      people = false;  // the map as the player sees it
    } else {
      words.push_back(args[i]);
    }
  }
  if (words.size() != 3) {
    std::fprintf(stderr, "usage: zodotool map2png MAPFILE NAME OUT.png [--game DIR] [--no-people]\n");
    return 2;
  }
  auto game = std::make_unique<Game>();
  HeadlessHost host({}, HeadlessOptions{});
  game->services.host = &host;
  game->services.gameDir = gameDir;
  AttachWorldCommands(*game);
  const std::string mapFile = MapPathInGame(*game, words[0]);
  const std::string heading = "!" + words[1];  // as "@INITMAP" names it
  try {
    OpenScreen(*game);
    LoadMap(*game, mapFile, heading);
    DrawMap(*game);
    if (people) MarkPeople(*game, mapFile, heading);
  } catch (const FatalError& failure) {
    std::fprintf(stderr, "zodotool: %s\n", failure.message.c_str());
    return 1;
  }
  if (const std::string error =
          WriteIndexedPng(words[2], kScreenWidth, kScreenHeight, game->services.screen.data());
      !error.empty()) {
    std::fprintf(stderr, "zodotool: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int LintCommand(const ToolArgs& args) {
  if (args.size() > 1) {
    std::fprintf(stderr, "usage: zodotool lint [DIR]\n");
    return 2;
  }
  const fs::path dir = args.empty() ? fs::path(".") : fs::path(args[0]);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::fprintf(stderr, "zodotool: no game directory %s\n", dir.string().c_str());
    return 2;
  }
  const std::vector<std::string> problems = LintGame(dir);
  for (const std::string& line : problems) std::printf("%s\n", line.c_str());
  return problems.empty() ? 0 : 1;
}
