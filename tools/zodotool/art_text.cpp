/*
 * Turns the lines of a text-art file into ArtImage entries, stopping at the first error.
 * ReadArtFile loads the whole file, then Parser::Run walks it with the cursor `at`, which the
 * parser's methods share. Colour lines fill the legend; a heading starts a picture, and Grid moves
 * the cursor over the rows below it. Pictures finished before an error stay in the caller's
 * vector.
 */
#include "art_text.h"

#include <array>
#include <fstream>
#include <sstream>

#include "present/present.h"

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Also drops the CR that a CR LF file leaves on each line, which would otherwise count as a pixel.
std::string Trim(const std::string& line) {
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const auto last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

// Expects a trimmed line. Colour and heading lines hold blanks, so they end a grid without an
// empty line between.
bool IsGridRow(const std::string& line) {
  return !line.empty() && line.find_first_of(" \t") == std::string::npos && line[0] != ';';
}

struct Parser {
  std::filesystem::path path;
  std::vector<std::string> lines;
  // Not initialised: an entry means something only where `defined` is true, so test that first.
  std::array<int, 256> legend;
  std::array<bool, 256> defined{};
  // Zero-based index of the current line; Where adds one for messages.
  std::size_t at = 0;

  std::string Where(std::size_t line) const { return path.string() + ":" + std::to_string(line + 1); }

  std::string Colour(const std::vector<std::string>& w) {
    if (w.size() < 3 || w[1].size() != 1) return Where(at) + ": expected colour C N";
    const unsigned char c = static_cast<unsigned char>(w[1][0]);
    if (w[2] == "clear") {
      legend[c] = kClear;
    } else {
      std::size_t used = 0;
      int value = -1;
      try {
        value = std::stoi(w[2], &used);
      } catch (...) {
      }
      // A throw leaves `value` at -1 and is refused here; "12x" parses as 12 but uses 2 of 3
      // characters, so it fails too.
      if (used != w[2].size() || value < 0 || value > 255)
        return Where(at) + ": colour must be 0-255 or clear";
      legend[c] = value;
    }
    defined[c] = true;
    return "";
  }

  std::string Grid(ArtImage& art) {
    const std::size_t heading = at;
    IndexedImage& image = art.image;
    // Looks one line ahead, so `at` stops on the last row and the loop in Run steps to the line
    // after it.
    while (at + 1 < lines.size() && IsGridRow(Trim(lines[at + 1]))) {
      const std::string row = Trim(lines[++at]);
      if (image.height > 0 && static_cast<int>(row.size()) != image.width) {
        return Where(at) + ": row of " + std::to_string(row.size()) + " pixels in a grid " +
               std::to_string(image.width) + " wide";
      }
      image.width = static_cast<int>(row.size());
      // Unsigned, so that bytes above 127 don't become negative indexes.
      for (unsigned char c : row) {
        if (!defined[c])
          return Where(at) + ": character '" + std::string(1, static_cast<char>(c)) + "' has no colour";
        image.pixels.push_back(legend[c]);
      }
      ++image.height;
    }
    if (image.height == 0) return Where(heading) + ": no grid under the heading";
    return "";
  }

  std::string Heading(const std::vector<std::string>& w, std::vector<ArtImage>& images) {
    ArtImage art;
    // Taken before Grid moves `at` off the heading.
    art.where = Where(at);
    const std::string& word = w[0];
    if (word == "image" && (w.size() == 2 || w.size() == 3)) {
      art.outputs.assign(w.begin() + 1, w.end());
      if (std::string error = Grid(art); !error.empty()) return error;
    } else if (word == "letter" && w.size() == 2 && w[1].size() == 1) {
      const std::string base = "DATA\\FONT\\" + LetterBaseName(w[1][0]);
      art.outputs = {base + ".LTR", base + ".LSH"};
      if (std::string error = Grid(art); !error.empty()) return error;
    } else if (word == "png" && (w.size() == 3 || w.size() == 4)) {
      art.outputs.assign(w.begin() + 2, w.end());
      if (std::string error = ReadPngImage((path.parent_path() / w[1]).string(), art.image); !error.empty()) {
        return art.where + ": " + error;
      }
    } else {
      return Where(at) + ": unknown line: " + lines[at];
    }
    images.push_back(std::move(art));
    return "";
  }

  std::string Run(std::vector<ArtImage>& images) {
    for (; at < lines.size(); ++at) {
      const std::string line = Trim(lines[at]);
      if (line.empty() || line[0] == ';') continue;
      const std::vector<std::string> w = Words(line);
      // Rows cut off from their grid by an empty or comment line end up here.
      if (w.size() < 2) return Where(at) + ": a grid row without a heading: " + line;
      std::string error = w[0] == "colour" ? Colour(w) : Heading(w, images);
      if (!error.empty()) return error;
    }
    return "";
  }
};

}  // namespace

std::string ReadArtFile(const std::filesystem::path& path, std::vector<ArtImage>& images) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot open " + path.string();
  Parser parser;
  parser.path = path;
  for (std::string line; std::getline(in, line);) parser.lines.push_back(line);
  return parser.Run(images);
}
