// A text data file read item by item as the game reads it, without ever ending the program:
// shared by items, map2png and lint, with the people's tiles of a map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/services.h"

struct CommandTable;

// A number item as ReadInteger reads it, with the text it was read from.
struct NumberItem {
  std::int16_t value = 0;
  std::string raw;    // the item's text, as ReadInteger took it
  std::string error;  // the reader's failure (overflow), empty when it read
};

// True when ReadInteger finds a number at the start of the text (an empty text reads 0 too, but
// is an empty item rather than a word in a number's place).
bool HasLeadingNumber(const std::string& text);

// A text data file read item by item. The reader's own failures never escape: the end of the
// file is an empty optional, an overflow the error of a NumberItem.
struct ItemStream {
  TextFile file;

  bool AtEnd() const;
  std::optional<std::string> Item();
  std::optional<NumberItem> Integer();
  // Reads items until one equals `wanted`; false when the file ends first.
  bool SeekItem(const std::string& wanted);
  // A fresh read from the start of the file.
  void Rewind() { file.pos = 0; }
};

// The tiles (column, row) of the records in the people's block that the game reads for the map
// under `heading`: the first "!NPC" after the heading, up to its "#NPC". Empty when there is none.
std::vector<std::pair<int, int>> PeopleTiles(ItemStream& map, const CommandTable& table,
                                             const std::string& heading);
