/*
 * Builds a text summary of the running game from a const Game. AuthorViewLines gathers the fixed
 * lines, then the named values, and trims the result to the view's size. The line about the person
 * faced comes from rereading the map file, which gives the line number where that person's record
 * starts.
 */
#include "platform/author_view.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "world/game.h"

namespace {

struct Cell {
  int column = 0, row = 0;
};

// Rows grow southwards and columns eastwards. An unknown facing gives no cell, and the result may
// lie off the map, so callers check it with OnMap.
std::optional<Cell> CellInFront(const GameState& state) {
  Cell cell{state.heroX, state.heroY};
  if (state.facing == kNorth) {
    --cell.row;
  } else if (state.facing == kSouth) {
    ++cell.row;
  } else if (state.facing == kWest) {
    --cell.column;
  } else if (state.facing == kEast) {
    ++cell.column;
  } else {
    return std::nullopt;
  }
  return cell;
}

bool OnMap(const Cell& cell) {
  return cell.column >= 0 && cell.column < kMapColumns && cell.row >= 0 && cell.row < kMapRows;
}

std::string TileLine(const Game& game) {
  const Cell here{game.state.heroX, game.state.heroY};
  if (!OnMap(here)) return "TILE -";
  // The grid is stored row by row; the OnMap test above keeps the index inside it.
  const std::int16_t code = game.map.mapGrid[static_cast<std::size_t>(here.row * kMapColumns + here.column)];
  // Negative codes can be walked on; zero and above block.
  return "TILE " + std::to_string(code) + (code < 0 ? " WALKS" : " BLOCKS");
}

// The line of the map file's !NPSCRIPT record for `cell` in the current map's people, found as
// the game finds it when the hero talks (by its items, a comma or blank between them), or 0.
int PersonLine(const Game& game, const Cell& cell) {
  const std::filesystem::path path = ResolvePath(game.services.files, game.state.mapFile);
  std::error_code ec;
  // file_size returns the largest value on failure, so an unreadable size is refused along with a
  // file over the limit.
  if (!std::filesystem::is_regular_file(path, ec) ||
      std::filesystem::file_size(path, ec) > kScriptOrMapLimit.bytes)
    return 0;
  std::ifstream in(path, std::ios::binary);
  // The stages only move forward: find the section's name, then the next !NPC, then read records
  // until #NPC.
  enum { Heading, People, Record } stage = Heading;
  std::vector<std::string> record;
  int line = 0, recordLine = 0;
  for (std::string text; std::getline(in, text);) {
    ++line;
    for (char& c : text) {
      if (c == ',') c = ' ';
    }
    std::istringstream items(text);
    for (std::string item; items >> item;) {
      if (stage == Heading) {
        if (item == game.state.mapSection) stage = People;
      } else if (stage == People) {
        if (item == "!NPC") stage = Record;
      } else if (item == "#NPC") {
        return 0;
      } else if (item == "!NPSCRIPT") {
        record.clear();
        // The keyword's line is remembered because its coordinates may stand on a later line.
        recordLine = line;
      } else if (recordLine && record.size() < 2) {
        // Only the first two items after !NPSCRIPT are kept, as column and row; the rest of the
        // record is skipped.
        record.push_back(item);
        // The comparison is between texts, so "05" does not match column 5. The first matching
        // record wins.
        if (record.size() == 2 && record[0] == std::to_string(cell.column) &&
            record[1] == std::to_string(cell.row)) {
          return recordLine;
        }
      }
    }
  }
  return 0;
}

std::string PersonText(const Game& game) {
  const auto cell = CellInFront(game.state);
  if (!cell || !OnMap(*cell) || game.state.mapFile.empty()) return "FACES NOBODY";
  const int line = PersonLine(game, *cell);
  if (line == 0) return "FACES NOBODY";
  return "FACES !NPSCRIPT " + std::to_string(cell->column) + "," + std::to_string(cell->row) + " (LINE " +
         std::to_string(line) + ")";
}

}  // namespace

std::vector<std::string> AuthorViewLines(const Game& game) {
  const GameState& state = game.state;
  std::vector<std::string> lines = {
      "MAP  " + (state.mapSection.empty() ? std::string("-") : state.mapSection),
      "FILE " + (state.mapFile.empty() ? std::string("-") : state.mapFile),
      "CELL " + std::to_string(state.heroX) + "," + std::to_string(state.heroY) + " FACING " + state.facing,
      TileLine(game),
      PersonText(game),
      state.values.empty() ? "NO VALUES SET" : "VALUES",
  };
  std::size_t left = state.values.size();
  for (const auto& [name, value] : state.values) {
    // Six lines precede the values, so 18 values fill all 24 lines. With 19, 17 are shown and the
    // last line is "...".
    if (lines.size() == kAuthorViewLines - 1 && left > 1) {
      lines.push_back("...");
      break;
    }
    lines.push_back(" " + name + " = " + std::to_string(value));
    --left;
  }
  for (std::string& line : lines) {
    // Cut last, so the limit holds for long names and paths too.
    if (line.size() > kAuthorViewColumns) line.resize(kAuthorViewColumns);
  }
  return lines;
}
