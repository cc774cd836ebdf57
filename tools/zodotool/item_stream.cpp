// Reading a data file item by item for the tool, and the people's tiles of a map.
#include "item_stream.h"

#include <cctype>

#include "script/script.h"

// Only the start of the text is judged, so what follows the first digit does not matter: "&H1F"
// passes by its "1", "&17" as octal and "-.5" by the digit after the point. A sign is taken only
// before a decimal number, so "-&H1" fails.
bool HasLeadingNumber(const std::string& text) {
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (at(0) == '&') {
    const char kind = at(1);
    if (kind == 'H' || kind == 'h') return std::isxdigit(static_cast<unsigned char>(at(2))) != 0;
    if (kind == 'O' || kind == 'o') return at(2) >= '0' && at(2) <= '7';
    return at(1) >= '0' && at(1) <= '7';
  }
  if (at(i) == '+' || at(i) == '-') ++i;
  if (digit(at(i))) return true;
  return at(i) == '.' && digit(at(i + 1));
}

// Only spaces count as nothing left; a remaining tab or line end is still something to read.
bool ItemStream::AtEnd() const {
  for (std::size_t i = file.pos; i < file.data.size(); ++i) {
    if (file.data[i] != ' ') return false;
  }
  return true;
}

std::optional<std::string> ItemStream::Item() {
  if (AtEnd()) return std::nullopt;
  return ReadItem(file);
}

// An overflow still yields a number, with value 0 and its error set, so callers can tell it from
// the empty optional at the end of the file.
std::optional<NumberItem> ItemStream::Integer() {
  if (AtEnd()) return std::nullopt;
  const std::size_t start = file.pos;
  NumberItem number;
  try {
    number.value = ReadInteger(file);
  } catch (const FatalError& failure) {
    number.error = failure.message;
  }
  // The text the reader took: everything it consumed but the separators around the item.
  std::string raw(file.data.begin() + static_cast<std::ptrdiff_t>(start),
                  file.data.begin() + static_cast<std::ptrdiff_t>(file.pos));
  // Line feeds go first, so that a CR before one becomes the last character and the trimming below
  // reaches it: "12 ,\r\n" ends as "12".
  std::erase(raw, '\n');
  while (!raw.empty() && (raw.back() == ' ' || raw.back() == ',' || raw.back() == '\r')) raw.pop_back();
  while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t')) raw.erase(raw.begin());
  number.raw = raw;
  return number;
}

// The search goes forward only: a match leaves the stream just after it, a failure at the end of
// the file.
bool ItemStream::SeekItem(const std::string& wanted) {
  while (auto item = Item()) {
    if (*item == wanted) return true;
  }
  return false;
}

std::vector<std::pair<int, int>> PeopleTiles(ItemStream& map, const CommandTable& table,
                                             const std::string& heading) {
  std::vector<std::pair<int, int>> tiles;
  map.Rewind();
  if (!map.SeekItem(heading) || !map.SeekItem("!NPC")) return tiles;
  while (auto item = map.Item()) {
    if (*item == "#NPC") break;
    if (*item != "!NPSCRIPT") continue;
    const auto x = map.Integer();
    // A record cut off before its second number adds no tile.
    const auto y = x ? map.Integer() : std::nullopt;
    if (!y) break;
    tiles.emplace_back(x->value, y->value);
    // The record's list, read as the runner reads it, so that its operands are passed over.
    for (auto word = map.Item(); word && *word != "!ENDSCRIPT"; word = map.Item()) {
      // An operand that reads "!ENDSCRIPT" must not end the record, so a known command's operands
      // are consumed by type; an unknown word is passed over alone.
      if (const Command* command = FindCommand(table, *word, kPersonRunner)) {
        for (Operand operand : command->operands) {
          if (KindOf(operand).type == OperandType::Number ? !map.Integer() : !map.Item()) break;
        }
      }
    }
  }
  return tiles;
}
