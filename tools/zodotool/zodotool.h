// zodotool: the story author's tool. The command line (main.cpp) reads each subcommand's words
// and options; each subcommand below takes them as read and returns the exit status.
#pragma once

#include <optional>
#include <string>

// What `zodotool --version` prints; the one place the tool's version is written.
constexpr const char* kToolVersion = "zodotool " ZODO_VERSION;

struct Png2ImgArgs {
  std::string in, out;
  std::string mask;  // the second image of a masked pair, when given
  bool nearest = false;
};

struct Map2PngArgs {
  std::string mapFile, name, out;
  std::string gameDir = ".";
  bool gameNamed = false;  // --game given
  bool people = true;      // false: --no-people
};

int ItemsCommand(const std::string& file, bool asIntegers);
int Png2ImgCommand(const Png2ImgArgs& args);
int Img2PngCommand(const std::string& in, const std::string& out, const std::string& over);
int Map2PngCommand(const Map2PngArgs& args);
int LintCommand(const std::string& dir);
int BuildGameCommand(const std::string& src, const std::string& out);
int PaletteCommand(const std::string& out);
int NewCommand(const std::string& dir, const std::optional<std::string>& title);
int Map2TmxCommand(const std::string& mapFile, const std::string& outDir, const std::string& gameDir);
int Tmx2MapCommand(const std::string& worldFile, const std::string& outMap, const std::string& gameDir);
