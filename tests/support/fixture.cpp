/*
 * Builds a throwaway game directory, runs the engine over it inside the test's own process and
 * reads back what the run left behind. The text, image and font writers all end in WriteBytes,
 * which makes missing folders on the way. AddFont and TextAt share a code: each letter is a solid
 * block whose colour stands for its character, so text on a dumped screen is read by colour, not
 * by shape. The input script and screen dump lie in the same directory, which the destructor
 * removes.
 */
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "flow/flow.h"
#include "program/program.h"
#include "services/services.h"

namespace fs = std::filesystem;

FixtureGame::FixtureGame() {
  // A folder of its own that no other test has: created new, or another name is tried.
  static std::mt19937 names{std::random_device{}()};
  // create_directory returns false for a name that already exists, which draws the next one; a
  // real failure, such as an unwritable temporary folder, throws and so ends the loop.
  for (;;) {
    char name[32];
    std::snprintf(name, sizeof name, "zodo-%08x", static_cast<unsigned>(names()));
    dir = fs::temp_directory_path() / name;
    if (fs::create_directory(dir)) break;
  }
  fs::create_directories(dir / "DATA" / "STARTUP");
}

FixtureGame::~FixtureGame() {
  std::error_code ec;
  // Entries cannot be removed from a folder without write permission, so the owner's rights come
  // back first. The error_code forms keep a failure from throwing out of the destructor.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir, ec);
}

fs::path FixtureGame::PathOf(const std::string& dosPath) const {
  std::string path = dosPath;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // The path must be relative: joining an absolute one would drop `dir` from the result.
  return dir / path;
}

void FixtureGame::WriteBytes(const std::string& dosPath, const std::string& bytes) const {
  const fs::path path = PathOf(dosPath);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void FixtureGame::WriteText(const std::string& dosPath, const std::string& text) const {
  std::string crlf;
  for (char c : text) {
    // Callers pass bare "\n"; text that already holds "\r\n" would end up with two carriage
    // returns.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  WriteBytes(dosPath, crlf);
}

std::string FixtureGame::ReadBytes(const std::string& dosPath) const { return ReadFile(PathOf(dosPath)); }

void FixtureGame::WriteImage(const std::string& dosPath, int w, int h,
                             const std::vector<std::uint8_t>& pixels) const {
  WriteBytes(dosPath, ImageFileBytes(w, h, pixels));
}

void FixtureGame::WriteSolidImage(const std::string& dosPath, int w, int h, std::uint8_t colour) const {
  WriteImage(dosPath, w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, colour));
}

void FixtureGame::WriteMaskedPair(const std::string& first, const std::string& second, int w, int h,
                                  const std::vector<std::uint8_t>& pixels) const {
  std::vector<std::uint8_t> mask(pixels.size());
  // The second image keeps the figure's colours and turns 0 into 255: pixels 0, 50 give mask 0 ->
  // 255, 50 -> 50.
  for (std::size_t i = 0; i < pixels.size(); ++i) mask[i] = pixels[i] ? pixels[i] : 255;
  WriteImage(first, w, h, pixels);
  WriteImage(second, w, h, mask);
}

// For the font's characters this is the character code itself: 'A' is 65, and 32 + 33 % 200 = 65.
// Each therefore has a colour of its own, and none is 0, which CellAt takes as black.
std::uint8_t FixtureGame::FontColour(char c) { return static_cast<std::uint8_t>(32 + (c - 32) % 200); }

void FixtureGame::AddFont() const {
  const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'?!:.,-";
  const char* names[] = {"APS", "QCM", "ECM", "CLN", "PER", "CMA"};
  for (char c : chars) {
    std::string base(1, c);
    // The position in this string picks the entry of `names`, so both must keep the same order:
    // '?' is at 1 and gives "QCM". Letters, digits and "-" are their own file names.
    if (const auto at = std::string("'?!:.,").find(c); at != std::string::npos) base = names[at];
    std::vector<std::uint8_t> pixels(6 * 9, 0);
    // The sixth column and ninth row stay 0, a gap that CellAt insists on.
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 5; ++x) pixels[y * 6 + x] = FontColour(c);
    }
    WriteMaskedPair("DATA\\FONT\\" + base + ".LTR", "DATA\\FONT\\" + base + ".LSH", 6, 9, pixels);
  }
}

void FixtureGame::WriteIntro(const std::string& commands) const {
  WriteText("DATA\\STARTUP\\INTRO.SPT", "INTRO\n!STARTSCRIPT\n" + commands + "\n!ENDSCRIPT\n");
}

RunResult FixtureGame::Run(const std::string& input, const std::vector<std::string>& extraArgs) const {
  const fs::path inputPath = dir / "input.txt";
  const fs::path shot = dir / "end.raw";
  std::ofstream(inputPath, std::ios::binary) << input;
  std::vector<std::string> args = {"zododuri", "--game",           dir.string(),   "--headless",
                                   "--input",  inputPath.string(), "--screenshot", shot.string()};
  // Extra arguments go last, after the fixed ones. Each run overwrites the input script and dump
  // of the run before.
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  return RunZododuri(std::move(args), shot);
}

RunResult RunZododuri(std::vector<std::string> args, const fs::path& screenFile) {
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, which must not change size until the run is
  // over.
  for (std::string& a : args) argv.push_back(a.data());
  RunResult result;
  testing::internal::CaptureStderr();
  result.status = ZododuriMain(static_cast<int>(argv.size()), argv.data());
  result.err = testing::internal::GetCapturedStderr();
  result.screen = ReadRaw(screenFile);
  return result;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> SpokenTexts(const fs::path& speechLog) {
  std::vector<std::string> texts;
  std::ifstream in(speechLog);
  // Without a tab, find gives npos and npos + 1 wraps to 0, so the whole line is kept.
  for (std::string line; std::getline(in, line);) texts.push_back(line.substr(line.find('\t') + 1));
  return texts;
}

Frame ReadRaw(const fs::path& path) {
  // Zeroed first, so a missing or short dump leaves the unread pixels at 0.
  Frame frame{};
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(frame.data()), frame.size());
  return frame;
}

namespace {

// Must hold the same characters as AddFont's list; one left out here would be read as '?'.
const std::string kFontChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'?!:.,-";

// One 6 x 9 cell of the fixture font at pixel (x, y): the letter, ' ' when black, '?' otherwise.
char CellAt(const Frame& f, int x, int y) {
  const std::uint8_t v = At(f, x, y);
  bool letter = v != 0, black = true;
  for (int j = 0; j < 9; ++j) {
    for (int i = 0; i < 6; ++i) {
      const std::uint8_t p = At(f, x + i, y + j);
      black = black && p == 0;
      // A letter needs colour v over the whole 5 x 8 block and 0 in the gap, so a cell drawn over
      // or out of line is no letter.
      letter = letter && p == ((i < 5 && j < 8) ? v : 0);
    }
  }
  if (black) return ' ';
  for (char c : kFontChars) {
    if (letter && FixtureGame::FontColour(c) == v) return c;
  }
  return '?';
}

// The font text at (column, row), read up to column 49 (inside every panel and the box), with
// trailing blanks dropped.
}  // namespace

std::string TextAt(const Frame& f, int column, int row) {
  std::string text;
  for (int c = column; c <= 49; ++c) text += CellAt(f, 6 * c, 9 * row);
  // For a row of blanks the search gives npos, which wraps to length 0 and yields "".
  return text.substr(0, text.find_last_not_of(' ') + 1);
}
