// The item reader and writer of the text data files.
//
// A file is a sequence of items. An item ends at a comma or at a line end (CR, with the LF that
// follows it), a number also at a blank. Blanks before an item are skipped; an item that begins
// with a double quote runs to the next double quote and may hold commas, blanks and line ends.
#include "services/items.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "services/failure.h"

namespace {

constexpr int kEnd = -1;

int Peek(const TextFile& f) { return f.pos < f.data.size() ? f.data[f.pos] : kEnd; }

// A file whose lines end in LF alone (saved by a Unix editor) is one long item to the reader,
// so its failure says why.
std::string LineEndHint(const TextFile& f) {
  const auto has = [&f](std::uint8_t c) {
    return std::find(f.data.begin(), f.data.end(), c) != f.data.end();
  };
  if (!has('\n') || has('\r')) return "";
  return " (its lines end in LF alone; the game's text files need CR LF line ends)";
}

void SkipBlanksOrFail(TextFile& f) {
  while (Peek(f) == ' ') ++f.pos;
  if (Peek(f) == kEnd) Fail(f.path + ": input past end of file" + LineEndHint(f));
}

void SkipLeadingControls(TextFile& f) {
  while (Peek(f) == '\t' || Peek(f) == '\n' || Peek(f) == ' ') ++f.pos;
}

// After an item: blanks are skipped, then a comma, or a CR with a directly following LF, is
// consumed; any other character starts the next item.
void EndItem(TextFile& f) {
  while (Peek(f) == ' ') ++f.pos;
  if (Peek(f) == ',') {
    ++f.pos;
  } else if (Peek(f) == '\r') {
    ++f.pos;
    if (Peek(f) == '\n') ++f.pos;
  }
}

// The text of an unquoted item up to a stop character; LF characters inside are dropped.
std::string TakeUntil(TextFile& f, bool stopAtBlank) {
  std::string text;
  for (int c = Peek(f); c != kEnd && c != ',' && c != '\r' && !(stopAtBlank && c == ' '); c = Peek(f)) {
    if (c != '\n') text += static_cast<char>(c);
    ++f.pos;
  }
  return text;
}

int DigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

}  // namespace

std::string ReadItem(TextFile& f) {
  SkipBlanksOrFail(f);
  std::string text;
  if (Peek(f) == '"') {
    ++f.pos;
    for (int c = Peek(f); c != kEnd && c != '"'; c = Peek(f)) {
      if (c != 0) text += static_cast<char>(c);
      ++f.pos;
    }
    if (Peek(f) == '"') ++f.pos;
  } else {
    SkipLeadingControls(f);
    text = TakeUntil(f, false);
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  EndItem(f);
  return text;
}

std::string ReadFixedItem(TextFile& f, int width) {
  std::string text = ReadItem(f);
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

bool AtFileEnd(const TextFile& f) {
  std::size_t at = f.pos;
  while (at < f.data.size() && f.data[at] == ' ') ++at;
  return at >= f.data.size();
}

bool NextItemIsHeading(const TextFile& f) {
  std::size_t at = f.pos;
  while (at < f.data.size() && (f.data[at] == ' ' || f.data[at] == '\t' || f.data[at] == '\n')) ++at;
  if (at < f.data.size() && f.data[at] == '"') ++at;
  return at < f.data.size() && f.data[at] == '!';
}

HeadingEnds IndexHeadings(const std::vector<std::uint8_t>& data) {
  HeadingEnds ends;
  TextFile file;
  file.data = data;
  // AtFileEnd before each item, as every search does: ReadItem then never meets the end.
  while (!AtFileEnd(file)) {
    std::string item = ReadItem(file);
    if (!item.empty() && item[0] == '!' && ends.size() < kIndexedHeadings)
      ends.emplace(std::move(item), file.pos);
  }
  return ends;
}

bool SkipToKnownHeading(TextFile& file, const std::string& heading) {
  if (file.pos != 0 || !file.headings) return false;
  const auto known = file.headings->find(heading);
  if (known == file.headings->end()) return false;
  file.pos = known->second;
  return true;
}

double ItemNumberValue(const std::string& text) {
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0; };
  if (at(0) == '&') {
    int base = 8;
    i = 1;
    if (at(1) == 'H' || at(1) == 'h') {
      base = 16;
      i = 2;
    } else if (at(1) == 'O' || at(1) == 'o') {
      i = 2;
    }
    double value = 0;
    while (DigitValue(at(i)) < base) value = value * base + DigitValue(at(i++));
    return value;
  }
  double sign = 1;
  if (at(i) == '+' || at(i) == '-') sign = at(i++) == '-' ? -1 : 1;
  double value = 0;
  bool digits = false;
  while (at(i) >= '0' && at(i) <= '9') {
    value = value * 10 + (at(i++) - '0');
    digits = true;
  }
  if (at(i) == '.') {
    ++i;
    double scale = 0.1;
    while (at(i) >= '0' && at(i) <= '9') {
      value += (at(i++) - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  if (!digits || value == 0) return 0;
  const int e = at(i);
  if (e == 'E' || e == 'e' || e == 'D' || e == 'd') {
    std::size_t k = i + 1;
    double expSign = 1;
    if (at(k) == '+' || at(k) == '-') expSign = at(k++) == '-' ? -1 : 1;
    if (at(k) >= '0' && at(k) <= '9') {
      double exponent = 0;
      while (at(k) >= '0' && at(k) <= '9') exponent = std::min(exponent * 10 + (at(k++) - '0'), 1e6);
      value *= std::pow(10.0, expSign * exponent);
    }
  }
  return sign * value;
}

std::int16_t RoundToInt16(double value, const std::string& where) {
  const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
  if (!(rounded >= -32768 && rounded <= 32767)) {
    std::ostringstream text;
    text.precision(12);
    text << value;
    Fail(where + ": number overflow: " + text.str());
  }
  return static_cast<std::int16_t>(rounded);
}

std::int16_t ReadInteger(TextFile& f) {
  SkipBlanksOrFail(f);
  SkipLeadingControls(f);
  const std::string text = TakeUntil(f, true);
  EndItem(f);
  const double value = ItemNumberValue(text);
  if (!(std::fabs(value) <= 32768.5)) Fail(f.path + ": number overflow: " + text);
  return RoundToInt16(value, f.path);
}

std::string FormatRecord(const std::vector<RecordItem>& items) {
  std::string line;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) line += ',';
    if (const auto* text = std::get_if<std::string>(&items[i])) {
      line += '"' + *text + '"';
    } else {
      line += std::to_string(std::get<std::int16_t>(items[i]));
    }
  }
  return line + "\r\n";
}
