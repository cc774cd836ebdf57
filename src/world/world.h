// The world: map files with their tiles, grids, exits and encounter settings, and the
// exploration loop, the game's main loop.
//
// A map file holds one tile list ("!TILESET", then code and path pairs) and any number of maps,
// each a heading "!" + name followed by 240 tile codes and, somewhere after them, "!FIGHTING",
// the four edges and "!ENEMIES". Only the current map's grid and encounter setting (and, in a
// story game, the cells of its step scripts) stay in memory (MapData); everything else is read
// from the file again, from its start, when it is needed (from bytes kept while the file stays
// the same, its headings found at once: KeepMap).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "services/services.h"

struct Game;

constexpr int kMapColumns = 20;
constexpr int kMapRows = 12;

struct MapData {
  std::array<std::int16_t, kMapColumns * kMapRows> mapGrid{};
  std::int16_t fighting = 0;
  ImageBuffer tileImage{512};
  // The tile list of one map file, read once: code to path, the first pair of a code kept.
  std::string tileSetFile;
  std::map<std::int16_t, std::string> tileSet;
  // Tile images as loaded, by DOS path.
  std::map<std::string, ImageBuffer> tileCache;
  // A story game's step scripts on the current map: their cells (none: not known, every step
  // scans), found once for the kept bytes of the map file and its section.
  std::shared_ptr<const HeadingEnds> stepCellsOf;
  std::string stepCellsSection;
  std::optional<std::set<std::pair<int, int>>> stepCells;
};

// The loop's three field actions, attached when the program starts. An empty action does
// nothing (an encounter without a battle is reported and skipped).
struct FieldActions {
  std::function<void(Game&, const std::string& facing)> talk;
  std::function<void(Game&)> statusMenu;
  std::function<void(Game&, const std::string& enemyFile)> battle;
};

// The code of a cell; a cell outside 20 x 12 is a failure.
std::int16_t MapCell(const Game& game, int column, int row);

// Reads items until one equals `heading`; a file that ends first is a failure naming the
// heading (and `within`, the map section it was looked for in, when given).
void FindHeading(TextFile& file, const std::string& heading, const std::string& within = "");

// The game's reads of a map file, each from where the file stands (the game reads them after
// the map's heading, or from the top for the tile list). LoadMap, DrawMap, LeaveMap and the
// encounters read by them, and so does every tool that must keep what the game reads.
std::optional<std::string> ReadTilePath(TextFile& file, std::int16_t code);  // none: not listed
void ReadGridAndFighting(TextFile& file, const std::string& section, MapData& map);
std::string ReadEdge(TextFile& file, const std::string& section, const std::string& edge);
// The encounter's enemy files: one or two (another count is a failure).
std::vector<std::string> ReadEnemyFiles(TextFile& file, const std::string& section);

void LoadMap(Game& game, const std::string& file, const std::string& section);
void DrawMap(Game& game);
void LeaveMap(Game& game, const std::string& edge);
[[noreturn]] void ExploreMap(Game& game);
// Where the hero stands, for a player who cannot see the map (the narration's description while
// the hero explores): the map, his cell and facing, what is in front, the nearest people, the
// nearest way out. Reads no file.
std::string DescribeMap(const Game& game);

// "@INITMAP" and "@DRAWMAP".
void AttachWorldCommands(Game& game);
