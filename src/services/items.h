// The item reader and writer of the text data files (the rules are in items.cpp): a file is a
// sequence of items that end at commas and line ends; numbers are 16-bit.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// Where a read of a file from its start, item by item, ends after the first item equal to each
// heading (an item that begins with "!"): what a search for the heading from the start finds,
// known without the search. Made by IndexHeadings.
using HeadingEnds = std::map<std::string, std::size_t>;

// A text data file's bytes, read item by item from its start.
struct TextFile {
  std::string path;  // as the data named it, for messages
  std::vector<std::uint8_t> data;
  std::size_t pos = 0;
  std::shared_ptr<const HeadingEnds> headings = nullptr;  // of a map file kept in memory, else none
};

std::string ReadItem(TextFile& file);
std::int16_t ReadInteger(TextFile& file);
std::string ReadFixedItem(TextFile& file, int width);
// True when no item is left: the point where the item reader would run past the end.
bool AtFileEnd(const TextFile& file);
// True when the next item is a heading ("!..."), quoted or not; reads nothing.
bool NextItemIsHeading(const TextFile& file);
// The headings of the bytes, read once from the start as ReadItem reads them. At most
// kIndexedHeadings are kept, the first found; a file with more is searched for the others.
inline constexpr std::size_t kIndexedHeadings = 65536;
HeadingEnds IndexHeadings(const std::vector<std::uint8_t>& data);
// At the start of a file whose headings are known, moves just past the first item equal to
// `heading`, as reading item by item up to it would, and returns true. False, with nothing read,
// anywhere else and for a heading not known: the caller reads on item by item as ever (and meets
// the end of the file where the heading is missing).
bool SkipToKnownHeading(TextFile& file, const std::string& heading);
// Numeric value of an item's text: sign, digits, fraction, exponent, &H, &O; 0 without a number.
double ItemNumberValue(const std::string& text);
// Rounds halves to even; outside 16 bits is a failure naming the file.
std::int16_t RoundToInt16(double value, const std::string& where);

// The item writer: one record, its items separated by commas, texts quoted, a CR LF at its end.
using RecordItem = std::variant<std::string, std::int16_t>;
std::string FormatRecord(const std::vector<RecordItem>& items);
