// Small fixture games for the tests: a temporary game directory filled from code, and headless
// runs of the engine over it, in the test's own process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host.h"

struct RunResult {
  int status = -1;
  std::string err;  // what the run wrote on standard error
  Frame screen{};   // the screen when the run ended
};

class FixtureGame {
 public:
  FixtureGame();
  ~FixtureGame();
  FixtureGame(const FixtureGame&) = delete;
  FixtureGame& operator=(const FixtureGame&) = delete;

  std::filesystem::path dir;

  // A DOS path ("DATA\\X.SPT") inside the game directory, as a host path.
  std::filesystem::path PathOf(const std::string& dosPath) const;
  // Text with "\n" line ends, written with CR LF as the game's data files are.
  void WriteText(const std::string& dosPath, const std::string& text) const;
  void WriteBytes(const std::string& dosPath, const std::string& bytes) const;
  std::string ReadBytes(const std::string& dosPath) const;
  // An ImageFile of w x h pixels.
  void WriteImage(const std::string& dosPath, int w, int h, const std::vector<std::uint8_t>& pixels) const;
  void WriteSolidImage(const std::string& dosPath, int w, int h, std::uint8_t colour) const;
  // A masked pair: figure pixels (colour != 0 in `pixels`) in their colour, the rest transparent.
  void WriteMaskedPair(const std::string& first, const std::string& second, int w, int h,
                       const std::vector<std::uint8_t>& pixels) const;
  // Letters for A-Z, 0-9, the six punctuation marks and "-": each a 5 x 8 block in the colour
  // FontColour(c) at the top left of a 6 x 9 cell.
  void AddFont() const;
  static std::uint8_t FontColour(char c);
  // An intro script: the commands between "!STARTSCRIPT" and "!ENDSCRIPT".
  void WriteIntro(const std::string& commands) const;

  // Runs the engine headless over this directory with the given input script.
  RunResult Run(const std::string& input, const std::vector<std::string>& extraArgs = {}) const;
};

// The pixel at (x, y) of a frame.
inline std::uint8_t At(const Frame& frame, int x, int y) { return frame[y * kScreenWidth + x]; }
// The frame in a .raw screen dump.
Frame ReadRaw(const std::filesystem::path& path);
// The text drawn in the fixture's letters (AddFont) from font cell (column, row) to the row's end,
// trailing blanks cut; '?' for a cell that holds no letter and is not black.
std::string TextAt(const Frame& frame, int column, int row);

// A file's bytes, "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// The texts of a speech log (--speech-log), in order, without their ticks.
std::vector<std::string> SpokenTexts(const std::filesystem::path& speechLog);

// zododuri run in this process with `args` (the program's name first), its standard error
// captured and the screen read back from the .raw dump `screenFile` that the args name.
RunResult RunZododuri(std::vector<std::string> args, const std::filesystem::path& screenFile);
