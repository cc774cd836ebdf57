// The hero's place told to a player who cannot see the map: the map's name, the hero's cell and
// facing, what is in front, the nearest people and the ways out. It reads only what the game holds
// already (the grid, the tiles' paths, the kept bytes of the map file), never a file, so that a
// recorded or replayed run is the same whether the player asks or not.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "world/game.h"

namespace {

struct Way {
  const std::string& facing;
  int dx, dy;
  const char* edge;
  const char* name;
};

const Way kWays[] = {
    {kNorth, 0, -1, "!NORTH", "north"},
    {kEast, 1, 0, "!EAST", "east"},
    {kSouth, 0, 1, "!SOUTH", "south"},
    {kWest, -1, 0, "!WEST", "west"},
};

struct Cell {
  int column, row;
};

constexpr std::size_t kPeopleTold = 5;  // the nearest people the description names

// The map file as the game read it last, without opening it again; none when it is not kept.
std::optional<TextFile> KeptMapFile(const Game& game) {
  const KeptFile& kept = game.services.files.keptMap;
  if (kept.dosPath != game.state.mapFile || kept.data.empty()) return std::nullopt;
  return TextFile{kept.dosPath, kept.data, 0, kept.headings};
}

// The cells of the map's people: its "!NPSCRIPT" records, as the people's runner finds them.
std::vector<Cell> PeopleCells(const Game& game) {
  std::vector<Cell> cells;
  std::optional<TextFile> file = KeptMapFile(game);
  if (!file) return cells;
  try {
    FindHeading(*file, game.state.mapSection);
    FindHeading(*file, "!NPC", game.state.mapSection);
    while (!AtFileEnd(*file)) {
      const std::string word = ReadItem(*file);
      if (word == "#NPC") break;
      if (word != "!NPSCRIPT") continue;
      const int column = ReadInteger(*file);
      const int row = ReadInteger(*file);
      cells.push_back({column, row});
    }
  } catch (const FatalError&) {
    // A block the runner would fail on is the game's to report when the hero talks.
  }
  return cells;
}

// Where an edge leads: the next map's name, "" for none.
std::string EdgeLeadsTo(const Game& game, const char* edge) {
  std::optional<TextFile> file = KeptMapFile(game);
  if (!file) return "";
  try {
    return ReadEdge(*file, game.state.mapSection, edge);
  } catch (const FatalError&) {
    return "";
  }
}

bool OnMap(int column, int row) { return column >= 0 && column < kMapColumns && row >= 0 && row < kMapRows; }

std::int16_t CodeAt(const Game& game, int column, int row) {
  return game.map.mapGrid[static_cast<std::size_t>(row * kMapColumns + column)];
}

// A tile by its file's name, as authors name them: "DATA\TILES\TREE.TIL" is "tree".
std::string TileName(const Game& game, std::int16_t code) {
  if (code == 0) return "nothing";
  const auto found = game.map.tileSet.find(code);
  if (found == game.map.tileSet.end()) return "tile " + std::to_string(code);
  std::string name = found->second.substr(found->second.find_last_of("\\/:") + 1);
  name = name.substr(0, name.find('.'));
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name.empty() ? "tile " + std::to_string(code) : name;
}

bool HasPerson(const std::vector<Cell>& people, int column, int row) {
  return std::any_of(people.begin(), people.end(),
                     [&](const Cell& c) { return c.column == column && c.row == row; });
}

// "3 east, 1 north" from the hero's cell; "here" for his own.
std::string Offset(const GameState& s, int column, int row) {
  const int dx = column - s.heroX, dy = row - s.heroY;
  std::string text;
  if (dx != 0) text += std::to_string(std::abs(dx)) + (dx > 0 ? " east" : " west");
  if (dy != 0)
    text += (text.empty() ? "" : ", ") + std::to_string(std::abs(dy)) + (dy > 0 ? " south" : " north");
  return text.empty() ? "here" : text;
}

const Way* FacingWay(const std::string& facing) {
  for (const Way& way : kWays) {
    if (way.facing == facing) return &way;
  }
  return nullptr;
}

std::string InFront(const Game& game, const std::vector<Cell>& people) {
  const GameState& s = game.state;
  const Way* way = FacingWay(s.facing);
  if (!way) return "nothing";
  const int column = s.heroX + way->dx, row = s.heroY + way->dy;
  if (!OnMap(column, row)) {
    const std::string next = EdgeLeadsTo(game, way->edge);
    return next.empty() ? "the edge of the map, no way on" : "the way out to " + next;
  }
  const std::int16_t code = CodeAt(game, column, row);
  const std::string tile = TileName(game, code);
  if (HasPerson(people, column, row)) return tile + ", to talk to";
  return code < 0 ? tile + ", the way on" : tile + ", blocked";
}

int Distance(const GameState& s, const Cell& c) {
  return std::abs(c.column - s.heroX) + std::abs(c.row - s.heroY);
}

std::string NearestPeople(const Game& game, std::vector<Cell> people) {
  const GameState& s = game.state;
  std::stable_sort(people.begin(), people.end(),
                   [&](const Cell& a, const Cell& b) { return Distance(s, a) < Distance(s, b); });
  std::string text;
  for (std::size_t i = 0; i < people.size() && i < kPeopleTold; ++i) {
    const Cell& c = people[i];
    if (!OnMap(c.column, c.row)) continue;
    text += (text.empty() ? "" : "; ") + TileName(game, CodeAt(game, c.column, c.row)) + ", " +
            Offset(s, c.column, c.row);
  }
  return text;
}

// The nearest cell the hero can stand on along the edge, and where the edge leads.
std::string NearestExit(const Game& game) {
  const GameState& s = game.state;
  std::string best;
  int bestDistance = 0;
  for (const Way& way : kWays) {
    const std::string next = EdgeLeadsTo(game, way.edge);
    if (next.empty()) continue;
    for (int i = 0; i < (way.dx == 0 ? kMapColumns : kMapRows); ++i) {
      const int column = way.dx == 0 ? i : (way.dx > 0 ? kMapColumns - 1 : 0);
      const int row = way.dx != 0 ? i : (way.dy > 0 ? kMapRows - 1 : 0);
      if (CodeAt(game, column, row) >= 0) continue;
      const int distance = Distance(s, {column, row});
      if (!best.empty() && distance >= bestDistance) continue;
      best = std::string(way.name) + " to " + next + ", " + Offset(s, column, row);
      bestDistance = distance;
    }
  }
  return best;
}

std::string Trimmed(const std::string& text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? "" : text.substr(0, last + 1);
}

}  // namespace

std::string DescribeMap(const Game& game) {
  const GameState& s = game.state;
  if (!OnMap(s.heroX, s.heroY)) return "";
  const std::string name = s.mapSection.starts_with("!") ? s.mapSection.substr(1) : s.mapSection;
  const Way* way = FacingWay(s.facing);
  std::string text = name + ". Column " + std::to_string(s.heroX) + ", row " + std::to_string(s.heroY) +
                     ", facing " + (way ? way->name : Trimmed(s.facing)) + ".";
  const std::vector<Cell> people = PeopleCells(game);
  text += " In front: " + InFront(game, people) + ".";
  if (const std::string nearest = NearestPeople(game, people); !nearest.empty()) {
    text += " To talk to: " + nearest + ".";
  }
  if (const std::string exit = NearestExit(game); !exit.empty()) text += " Way out: " + exit + ".";
  return text;
}
