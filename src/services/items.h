// The item reader and writer of the text data files (the rules are in items.cpp): a file is a
// sequence of items that end at commas and line ends; numbers are 16-bit.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// A text data file's bytes, read item by item from its start.
struct TextFile {
  std::string path;  // as the data named it, for messages
  std::vector<std::uint8_t> data;
  std::size_t pos = 0;
};

std::string ReadItem(TextFile& file);
std::int16_t ReadInteger(TextFile& file);
std::string ReadFixedItem(TextFile& file, int width);
// True when no item is left: the point where the item reader would run past the end.
bool AtFileEnd(const TextFile& file);
// True when the next item is a heading ("!..."), quoted or not; reads nothing.
bool NextItemIsHeading(const TextFile& file);
// Numeric value of an item's text: sign, digits, fraction, exponent, &H, &O; 0 without a number.
double ItemNumberValue(const std::string& text);
// Rounds halves to even; outside 16 bits is a failure naming the file.
std::int16_t RoundToInt16(double value, const std::string& where);

// The item writer: one record, its items separated by commas, texts quoted, a CR LF at its end.
using RecordItem = std::variant<std::string, std::int16_t>;
std::string FormatRecord(const std::vector<RecordItem>& items);
