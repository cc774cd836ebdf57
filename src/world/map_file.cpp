// Map files: making a map current, painting it, and crossing an edge into the next one.
#include <optional>

#include "world/game.h"

namespace {

// The tile's path of a code, read once per map file (the file does not change while the game
// runs).
const std::string& TilePath(Game& game, std::int16_t code) {
  MapData& map = game.map;
  if (map.tileSetFile != game.state.mapFile) {
    map.tileSet.clear();
    map.tileSetFile = game.state.mapFile;
  }
  if (const auto known = map.tileSet.find(code); known != map.tileSet.end()) return known->second;
  OpenTextFile open(game.services.files, game.state.mapFile, KeepMap{});
  if (std::optional<std::string> path = ReadTilePath(open.file, code)) {
    return map.tileSet.emplace(code, std::move(*path)).first->second;
  }
  Fail(game.state.mapFile + ": tile code " + std::to_string(code) + " of " + game.state.mapSection +
       " is not in the tile list");
}

void LoadTile(Game& game, const std::string& path) {
  MapData& map = game.map;
  if (const auto cached = map.tileCache.find(path); cached != map.tileCache.end()) {
    map.tileImage = cached->second;
    return;
  }
  LoadImageFile(game.services.files, path, map.tileImage);
  map.tileCache.emplace(path, map.tileImage);
}

// The story's changed cells of the current map over the grid just read.
void ApplyChangedCells(Game& game) {
  const GameState& s = game.state;
  for (const auto& [cell, code] : s.cells) {
    const auto& [file, section, column, row] = cell;
    if (file == s.mapFile && section == s.mapSection) game.map.mapGrid[row * kMapColumns + column] = code;
  }
}

// "@SETCELL": the cell of the current map takes the code, is drawn now (unless the open dialog
// box covers it: the map drawn again shows it) and stays so, saved with the game.
void SetCell(Game& game, std::int16_t column, std::int16_t row, std::int16_t code) {
  if (column < 0 || column >= kMapColumns || row < 0 || row >= kMapRows) {
    Fail(PlaceText(game.commands.place) + ": @SETCELL: the cell (" + std::to_string(column) + ", " +
         std::to_string(row) + ") is off the map");
  }
  GameState& s = game.state;
  const auto key = std::make_tuple(s.mapFile, s.mapSection, column, row);
  if (s.cells.size() == kMaxCells && !s.cells.count(key)) {
    Fail(PlaceText(game.commands.place) + ": @SETCELL: more than " + std::to_string(kMaxCells) +
         " changed cells");
  }
  const std::string* path = code == 0 ? nullptr : &TilePath(game, code);
  s.cells[key] = code;
  game.map.mapGrid[row * kMapColumns + column] = code;
  TraceEvent(game.services,
             "cell " + std::to_string(column) + ", " + std::to_string(row) + " = " + std::to_string(code));
  if (game.present.box.open && 16 * row + 15 >= kDialogTop) return;
  if (path) {
    LoadTile(game, *path);
    PutImage(game.services.screen, 16 * column, 16 * row, game.map.tileImage, RasterOp::Pset);
  } else {
    FillBox(game.services.screen, 16 * column, 16 * row, 16 * column + 15, 16 * row + 15, 0);
  }
}

}  // namespace

std::int16_t MapCell(const Game& game, int column, int row) {
  if (column < 0 || column >= kMapColumns || row < 0 || row >= kMapRows) {
    Fail("map cell outside the map: (" + std::to_string(column) + ", " + std::to_string(row) + ")");
  }
  return game.map.mapGrid[row * kMapColumns + column];
}

// The tile list has no end marker: every item after "!TILESET" is tried as a code until one
// equals the wanted code (paths and headings read as 0, which no tile has), and the item after
// it is the tile's path. So the first pair of a code listed twice wins. Past the list's end the
// search would only find the code in a grid, whose next code is no path: it stops at the next
// heading.
std::optional<std::string> ReadTilePath(TextFile& file, std::int16_t code) {
  FindHeading(file, "!TILESET");
  while (!AtFileEnd(file) && !NextItemIsHeading(file)) {
    if (ReadInteger(file) == code) return ReadItem(file);
  }
  return std::nullopt;
}

void ReadGridAndFighting(TextFile& file, const std::string& section, MapData& map) {
  for (int i = 0; i < kMapColumns * kMapRows; ++i) {
    if (AtFileEnd(file)) {
      Fail(file.path + ": the grid of " + section + " ends after " + std::to_string(i) + " of 240 codes");
    }
    map.mapGrid[i] = ReadInteger(file);
  }
  FindHeading(file, "!FIGHTING", section);
  map.fighting = ReadInteger(file);
}

std::string ReadEdge(TextFile& file, const std::string& section, const std::string& edge) {
  FindHeading(file, section);
  FindHeading(file, edge, section);
  return ReadItem(file);
}

std::vector<std::string> ReadEnemyFiles(TextFile& file, const std::string& section) {
  FindHeading(file, section);
  FindHeading(file, "!ENEMIES", section);
  const std::int16_t count = ReadInteger(file);
  if (count == 1) return {ReadItem(file)};
  if (count != 2) {
    // Without this the battle would start with no enemy file at all.
    Fail(file.path + ": !ENEMIES of " + section + " lists " + std::to_string(count) +
         " enemies (1 or 2 expected)");
  }
  std::string first = ReadItem(file);
  return {std::move(first), ReadItem(file)};
}

void FindHeading(TextFile& file, const std::string& heading, const std::string& within) {
  if (SkipToKnownHeading(file, heading)) return;
  while (!AtFileEnd(file)) {
    if (ReadItem(file) == heading) return;
  }
  Fail(file.path + ": " + heading + " not found" + (within.empty() ? "" : " in " + within));
}

void LoadMap(Game& game, const std::string& file, const std::string& section) {
  OpenTextFile open(game.services.files, file, KeepMap{});
  TextFile& f = open.file;
  FindHeading(f, section);
  game.state.mapSection = section;
  game.state.mapFile = file;
  ReadGridAndFighting(f, section, game.map);
  ApplyChangedCells(game);
  TraceEvent(game.services,
             "map " + file + " " + section + ", fighting " + std::to_string(game.map.fighting));
}

void DrawMap(Game& game) {
  ClearScreen(game.services.screen);
  for (int row = 0; row < kMapRows; ++row) {
    for (int column = 0; column < kMapColumns; ++column) {
      if (const std::int16_t c = MapCell(game, column, row); c != 0) {
        LoadTile(game, TilePath(game, c));
        PutImage(game.services.screen, 16 * column, 16 * row, game.map.tileImage, RasterOp::Pset);
      }
      FlushKeyboard(game.services);
    }
  }
}

void LeaveMap(Game& game, const std::string& edge) {
  GameState& s = game.state;
  std::string name;
  {
    OpenTextFile open(game.services.files, s.mapFile, KeepMap{});
    name = ReadEdge(open.file, s.mapSection, edge);
  }
  if (name.empty()) return;
  WipeScreen(game);
  if (edge == "!NORTH") s.heroY = 11;
  if (edge == "!EAST") s.heroX = 0;
  if (edge == "!SOUTH") s.heroY = 0;
  if (edge == "!WEST") s.heroX = 19;
  LoadMap(game, s.mapFile, "!" + name);
  DrawMap(game);
}

void AttachWorldCommands(Game& game) {
  AttachCommand(game.commands, "@INITMAP",
                [&game](ScriptView, const Operands& o) { LoadMap(game, o.Text(0), "!" + o.Text(1)); });
  AttachCommand(game.commands, "@DRAWMAP", [&game](ScriptView, const Operands&) { DrawMap(game); });
  AttachCommand(game.commands, "@SETCELL", [&game](ScriptView, const Operands& o) {
    SetCell(game, o.Number(0), o.Number(1), o.Number(2));
  });
}
