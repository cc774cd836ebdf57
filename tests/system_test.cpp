// What the program asks of the system, the same on every system: text outside ASCII becomes the
// same names on the disk and the PC's codes when typed, and the program finds its own folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "backends/sdl/sdl_keys.h"
#include "platform/program_start.h"
#include "services/files.h"
#include "services/text_path.h"
#include "support/fixture.h"

namespace fs = std::filesystem;

TEST(System, NamesOutsideAsciiAreTheSameNamesOnTheDisk) {
  FixtureGame game;
  // A game folder, a data file found through a DOS path in it, and an output file (a SHOT).
  const std::string folder = "w\xC3\xB6rld-\xE4\xB8\x96\xE7\x95\x8C";  // wörld-世界
  const std::string shot = "\xC3\xBC.png";                             // ü.png
  const fs::path gameDir = game.dir / PathOfText(folder);
  fs::create_directories(gameDir / "DATA");
  std::FILE* file = OpenCFile(gameDir / "DATA" / PathOfText(shot), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("bytes", file);
  std::fclose(file);

  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(game.dir))
    names.insert(TextOfPath(entry.path().filename()));
  EXPECT_TRUE(names.count(folder)) << "the folder's name on the disk differs from its text";
  Files files;
  files.gameDir = gameDir;
  EXPECT_EQ(TextOfPath(ResolvePath(files, "DATA\\" + shot).filename()), shot);
  EXPECT_EQ(ReadWholeFile(files, "data\\" + shot).size(), 5u);
}

TEST(System, TypedLettersOutsideAsciiBecomeThePcsCodesAndOthersAreLeftOut) {
  const struct {
    const char* typed;
    std::string codes;
  } cases[] = {
      {"a", "a"},
      {"\xC3\xA4", "\x84"},              // ä
      {"\xC3\x84\xC3\xA9", "\x8E\x82"},  // Ä é
      {"\xE2\x82\xAC", ""},              // € has no PC code
      {"x\xFF", "x"},                    // a byte that is no UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(TypedKeyCodes(c.typed), c.codes) << c.typed;
}

TEST(System, TheProgramsFolderHoldsTheProgram) {
  const fs::path folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  std::error_code ec;
  EXPECT_TRUE(fs::exists(folder / "zodo_tests", ec) || fs::exists(folder / "zodo_tests.exe", ec)) << folder;
}
