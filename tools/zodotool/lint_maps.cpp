// lint: map files, as LoadMap, DrawMap, LeaveMap, the encounter roll and the people's runner
// read them.
#include <algorithm>
#include <cstdio>

#include "lint.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string At(int x, int y) {
  char text[32];
  std::snprintf(text, sizeof text, "(%d, %d)", x, y);
  return text;
}

// Tile paths are read by trying each item as a code, so they must not look like one, and a
// blank or a comma would split them.
bool PathReadsAsCode(const std::string& path) {
  if (path.empty()) return true;
  const char c = path[0];
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == '&' ||
         path.find_first_of(" ,") != std::string::npos;
}

}  // namespace

MapFileFacts& Linter::FileFacts(ItemStream& in) {
  auto found = mapFiles.find(in.file.path);
  if (found != mapFiles.end()) return found->second;
  MapFileFacts& facts = mapFiles[in.file.path];
  in.Rewind();
  while (auto item = in.Item()) ++facts.itemCounts[*item];
  in.Rewind();
  facts.hasTileset = in.SeekItem("!TILESET");
  // As the game reads the list: every item up to the next heading is tried as a code (paths,
  // notes and empty lines read as 0), and the item after a code is its path; a code listed again
  // keeps its first tile.
  while (facts.hasTileset && !NextItemIsHeading(in.file)) {
    const auto code = in.Integer();
    if (!code) break;
    if (!code->error.empty()) {
      Report(in.file.path, "the tile list: number overflow: " + code->raw);
      break;
    }
    if (code->value == 0) continue;
    const auto path = in.Item();
    if (!path) {
      Report(in.file.path, "the tile list ends after code " + code->raw + " with no path");
      break;
    }
    if (PathReadsAsCode(*path)) {
      Report(in.file.path,
             "the tile path " + Quoted(*path) + " of code " + code->raw +
                 " breaks the rule of the tile list (no blank or comma, and no digit, sign, point "
                 "or \"&\" first)");
    }
    facts.tiles.emplace(code->value, *path);
  }
  return facts;
}

std::optional<std::string> Linter::TilePath(ItemStream& in, MapFileFacts& facts, std::int16_t code,
                                            const std::string& usedBy) {
  if (const auto tile = facts.tiles.find(code); tile != facts.tiles.end()) return tile->second;
  if (facts.missingCodes.insert(code).second) {
    Report(in.file.path, std::string(facts.hasTileset ? "" : "no \"!TILESET\": ") + "tile code " +
                             std::to_string(code) + " (" + usedBy +
                             ") is missing from the tile list (see docs/authoring.md#tile-list)");
  }
  return std::nullopt;
}

// Crossing an edge keeps the hero's other coordinate and puts him on the far side of the next map;
// a wall there holds him inside it.
void Linter::Arrival(const std::string& file, const std::string& heading, const std::string& edge,
                     const MapGrid& from, const std::string& nextHeading, const MapGrid& next) {
  const bool across = edge == "!NORTH" || edge == "!SOUTH";
  // The edge's line on this map, and the far side of the next where the hero arrives.
  const int last = across ? kMapRows - 1 : kMapColumns - 1;
  const int fixed = edge == "!NORTH" || edge == "!WEST" ? 0 : last;
  const int arrive = last - fixed;
  for (int i = 0; i < (across ? kMapColumns : kMapRows); ++i) {
    const int x = across ? i : fixed, y = across ? fixed : i;
    const int toX = across ? i : arrive, toY = across ? arrive : i;
    const std::int16_t code = next[toY * kMapColumns + toX];
    if (from[y * kMapColumns + x] >= 0 || code < 0) continue;
    Report(file, "crossing " + Quoted(edge) + " of map " + Quoted(heading) + " at " + At(x, y) +
                     " puts the hero on map " + Quoted(nextHeading) + " at " + At(toX, toY) +
                     ", a cell he cannot walk (tile code " + std::to_string(code) +
                     "): he stands in it (see docs/authoring.md#edges)");
    return;
  }
}

void Linter::Map(const std::string& referrer, const std::string& dosPath, const std::string& heading,
                 const std::string& missing) {
  auto in = OpenText(referrer, dosPath);
  if (!in) return;
  const std::string file = in->file.path;
  if (!mapsDone.insert(file + "\n" + heading).second) return;
  MapFileFacts& facts = FileFacts(*in);
  const std::string map = "map " + Quoted(heading);

  in->Rewind();
  if (!in->SeekItem(heading)) {
    Report(file, missing);
    return;
  }
  if (const int count = facts.itemCounts[heading]; count > 1) {
    Report(file, "the heading " + Quoted(heading) + " occurs " + std::to_string(count) +
                     " times; no other item may equal a map's heading");
  }

  MapGrid grid{};
  for (std::size_t k = 0; k < grid.size(); ++k) {
    const auto number = in->Integer();
    if (!number) {
      Report(file, map + " has only " + std::to_string(k) + " of its 240 tile codes: the file ends");
      return;
    }
    if (!number->error.empty()) {
      Report(file, map + ": tile code " + std::to_string(k + 1) + ": number overflow: " + number->raw);
    } else if (!HasLeadingNumber(number->raw)) {
      Report(file, map + " has only " + std::to_string(k) + " of its 240 tile codes before " +
                       (number->raw.empty() ? "an empty item" : Quoted(number->raw)) +
                       " (see docs/authoring.md#grids)");
      return;
    }
    grid[k] = number->value;
  }
  const std::size_t gridEnd = in->file.pos;
  if (const auto next = in->Item(); next && HasLeadingNumber(*next)) {
    Report(file, map + " has more than 240 tile codes (see docs/authoring.md#grids)");
  }

  in->file.pos = gridEnd;
  std::int16_t fighting = 0;
  if (!in->SeekItem("!FIGHTING")) {
    Report(file, map + " has no \"!FIGHTING\" after its tile codes");
  } else if (const auto value = in->Integer(); !value) {
    Report(file, map + ": \"!FIGHTING\" has no value");
  } else {
    fighting = value->value;
  }

  if (fighting == 1) {
    in->Rewind();
    in->SeekItem(heading);
    if (!in->SeekItem("!ENEMIES")) {
      Report(file, map + " has fighting on but no \"!ENEMIES\" (see docs/authoring.md#encounters)");
    } else if (const auto count = in->Integer(); !count || (count->value != 1 && count->value != 2)) {
      Report(file, "the \"!ENEMIES\" count of " + map + " is " + (count ? Quoted(count->raw) : "missing") +
                       "; an encounter can use only 1 or 2");
    } else {
      for (int i = 0; i < count->value; ++i) {
        const auto enemy = in->Item();
        if (!enemy) {
          Report(file, "the \"!ENEMIES\" list of " + map + " runs into the end of the file");
          break;
        }
        const std::size_t resume = in->file.pos;
        Enemy(file, *enemy);
        in->file.pos = resume;
      }
    }
  }

  grids[file + "\n" + heading] = grid;
  for (const char* edge : kEdges) {
    in->Rewind();
    in->SeekItem(heading);
    if (!in->SeekItem(edge)) {
      Report(file, map + " has no " + Quoted(edge) +
                       ": crossing that edge reads past the end of the file (see docs/authoring.md#edges)");
      continue;
    }
    const auto name = in->Item();
    if (!name) {
      Report(file, "the " + Quoted(edge) + " of " + map + " has no name after it");
    } else if (!name->empty()) {
      Map(file, dosPath, "!" + *name,
          "the neighbour " + Quoted(*name) + " beyond " + edge + " of " + map + " names no map");
      if (const auto next = grids.find(file + "\n!" + *name); next != grids.end()) {
        Arrival(file, heading, edge, grid, "!" + *name, next->second);
      }
    }
  }

  PeopleBlock(*in, heading);
  StandingPeople(*in, heading, grid);

  // The tiles, each at every cell that shows it.
  std::map<std::int16_t, std::vector<ImagePlace>> places;
  std::map<std::int16_t, std::string> firstUse;
  for (int row = 0; row < kMapRows; ++row) {
    for (int column = 0; column < kMapColumns; ++column) {
      const std::int16_t code = grid[row * kMapColumns + column];
      if (code == 0) continue;
      places[code].push_back({16 * column, 16 * row});
      firstUse.emplace(code, "used by " + map + " at " + At(column, row));
    }
  }
  for (const auto& [code, cells] : places) {
    if (const auto path = TilePath(*in, facts, code, firstUse[code])) {
      const auto info = Image(file, *path, ImageKind::Tile, cells);
      // A tile that falls off the screen is reported (and fatal) already.
      const bool fits = info && std::all_of(cells.begin(), cells.end(), [&](const ImagePlace& p) {
                          return p.x + info->width <= kScreenWidth && p.y + info->height <= kScreenHeight;
                        });
      if (fits && (info->width != 16 || info->height != 16)) {
        Report(DisplayName(*path), "the tile is " + std::to_string(info->width) + " x " +
                                       std::to_string(info->height) +
                                       " pixels; a map cell is 16 x 16, so the map shows black stripes or "
                                       "overlapping tiles (see docs/authoring.md#tiles)");
      }
    }
  }
}

// A person stands on a tile of their own that the hero cannot enter; a record on open ground is
// most often one cell off from the person's tile, so facing the drawn person does nothing.
void Linter::StandingPeople(ItemStream& in, const std::string& heading,
                            const std::array<std::int16_t, kMapColumns * kMapRows>& grid) {
  for (const auto& [column, row] : PeopleTiles(in, game.commands, heading)) {
    if (column < 0 || column >= kMapColumns || row < 0 || row >= kMapRows) continue;
    const std::int16_t code = grid[row * kMapColumns + column];
    if (code >= 0) continue;
    Report(in.file.path, "the person at " + At(column, row) + " of map " + Quoted(heading) +
                             " stands on a cell the hero can walk onto (tile code " + std::to_string(code) +
                             "), with no person's tile there; put the record on the person's tile, a "
                             "positive code (see docs/authoring.md#people)");
  }
}

void Linter::PeopleBlock(ItemStream& in, const std::string& heading) {
  const std::string file = in.file.path;
  const std::string map = "map " + Quoted(heading);
  in.Rewind();
  in.SeekItem(heading);
  if (!in.SeekItem("!NPC")) {
    Report(file, map +
                     " has no \"!NPC\" block after it: talking there reads past the end of the file (see "
                     "docs/authoring.md#people)");
    return;
  }
  if (!blocksDone.insert(file + "\n" + std::to_string(in.file.pos)).second) return;
  while (true) {
    const auto item = in.Item();
    if (!item) {
      Report(file, "the people's block of " + map + " has no \"#NPC\" (see docs/authoring.md#people)");
      return;
    }
    if (*item == "#NPC") return;
    if (game.commands.story && (*item == "!STEPSCRIPT" || *item == "!ENTRYSCRIPT")) {
      if (!StoryRecord(in, *item, heading)) return;
      continue;
    }
    if (*item != "!NPSCRIPT") continue;
    const auto x = in.Integer();
    const auto y = x ? in.Integer() : std::nullopt;
    if (!y) {
      Report(file, "a record of the people's block of " + map + " runs into the end of the file");
      return;
    }
    const std::string person = "person at " + At(x->value, y->value) + " of " + map;
    for (const NumberItem* n : {&*x, &*y}) {
      if (!n->error.empty()) {
        Report(file, person + ": number overflow: " + n->raw);
      } else if (!HasLeadingNumber(n->raw)) {
        Report(file, person + ": the position " + Quoted(n->raw) + " is not a number (read as 0)");
      }
    }
    // The hero faces tiles of the map and the ring just outside it, nothing further.
    if (x->value < -1 || x->value > kMapColumns || y->value < -1 || y->value > kMapRows) {
      Report(file, "the " + person + " can never be faced");
    }
    RunState state;
    // After a "@TERMINATE" the rest of the list is only ever scanned, as a skipped record is.
    if (!CommandList(in, ListPlace{file, person, kPersonRunner, true}, state)) return;
  }
}
