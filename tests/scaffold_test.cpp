// zodotool new: the scaffold a new author starts from, made, checked and played as the author
// would: lint clean, a headless run from the title into its map, a person that talks.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/fixture.h"
#include "support/png_read.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = ZODO_BINARY_DIR;

struct TempDir {
  fs::path dir = fs::temp_directory_path() / ("zodo_scaffold_" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(dir); }
  ~TempDir() { fs::remove_all(dir); }
};

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Output {
  int status = -1;
  std::string out;
};

// Runs a program of the build with the arguments (already quoted where needed).
Output RunBuilt(const fs::path& dir, const std::string& program, const std::string& args) {
  const ProgramOutput run =
      RunProgramCall({{"/bin/sh", "-c", kBin + "/" + program + " " + args + " 2>&1"}, dir, {}, {}});
  return {run.status, run.out};
}

bool InCell(int x, int y, int column, int row) { return x / 16 == column && y / 16 == row; }

// The pixels where the screen differs from the map inside `hero`; a difference elsewhere, out of
// the places `skipped`, fails the test.
template <typename Hero, typename Skipped>
int HeroPixels(const Frame& screen, const std::vector<std::uint8_t>& map, Hero hero, Skipped skipped) {
  int count = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint8_t seen = At(screen, x, y), expected = map[y * kScreenWidth + x];
      if (hero(x, y)) {
        count += seen != expected;
      } else if (!skipped(x, y)) {
        EXPECT_EQ(seen, expected) << "at (" << x << ", " << y << ")";
        if (seen != expected) return -1;
      }
    }
  }
  return count;
}

TEST(Scaffold, NewGamePassesLintAndPlaysFromTheTitleIntoItsMap) {
  TempDir t;
  const fs::path game = t.dir / "mygame", build = game / "build";
  const Output made = RunBuilt(t.dir, "zodotool", "new " + game.string() + " --title 'The Green Road'");
  ASSERT_EQ(made.status, 0) << made.out;
  EXPECT_NE(made.out.find("zododuri --game " + build.string()), std::string::npos) << made.out;
  // The sources beside the built tree, commented, with the title in place.
  for (const char* file : {"data/STARTUP/INTRO.SPT", "data/STARTUP/TITLE.SPT", "data/STARTUP/DIBEGIN.SPT",
                           "data/STARTUP/DATINIT.DAT", "data/MAPS/WORLD.MAP", "data/ENEMIES/SLIME.ENM",
                           "art/font.txt", "art/tiles.txt", "build/DATA/SAVE.DAT"}) {
    EXPECT_TRUE(fs::is_regular_file(game / file)) << file;
  }
  EXPECT_NE(Bytes(game / "data/STARTUP/TITLE.SPT").find("@WRITE,19,5,\"THE GREEN ROAD\""), std::string::npos);
  EXPECT_EQ(Bytes(game / "data/STARTUP/INTRO.SPT").find("MY NEW GAME"), std::string::npos);

  const Output lint = RunBuilt(t.dir, "zodotool", "lint " + build.string());
  EXPECT_EQ(lint.out, "");
  EXPECT_EQ(lint.status, 0);

  // Key after the black screen, key after the introduction, NEW GAME, the opening's box.
  const fs::path keys = t.dir / "keys.txt", shot = t.dir / "map.raw", talk = t.dir / "talk.raw";
  std::ofstream(keys) << "ENTER\nENTER\nENTER\nENTER\nSHOT " << shot.string() << "\nDOWN\nLEFT\nENTER\nSHOT "
                      << talk.string() << "\n";
  const Output played =
      RunBuilt(t.dir, "zododuri", "--game " + build.string() + " --headless --input " + keys.string());
  ASSERT_EQ(played.status, 0) << played.out;

  // The map as map2png draws it, but for the hero at (4, 6) and the outlines of the two people.
  const fs::path drawn = t.dir / "meadow.png";
  ASSERT_EQ(RunBuilt(t.dir, "zodotool",
                     "map2png 'DATA\\MAPS\\WORLD.MAP' MEADOW " + drawn.string() + " --game " + build.string())
                .status,
            0);
  const std::vector<std::uint8_t> map = ReadPngIndices(drawn);
  const Frame screen = ReadRaw(shot);
  ASSERT_EQ(map.size(), screen.size());
  EXPECT_GT(HeroPixels(
                screen, map, [](int x, int y) { return InCell(x, y, 4, 6); },
                [](int x, int y) { return InCell(x, y, 8, 3) || InCell(x, y, 3, 7); }),
            50);

  // One step down and a turn to the sign: its record talks in the dialog box.
  const Frame box = ReadRaw(talk);
  EXPECT_EQ(At(box, 0, 144), 4);
  EXPECT_EQ(At(box, 1, 145), 40);
  int lit = 0;
  for (int x = 12; x < 300; ++x) lit += At(box, x, 156) != 0;
  EXPECT_GT(lit, 20);
}

// The scaffold's person uses the story's commands: Rowan greets the hero once (the value MET) and
// asks a question (@CHOICE into ANSWER); the first answer saves the game with its values, and the
// second time he speaks otherwise and takes the second answer. (Keys: his greeting, the choice,
// the answer's line, then GAME SAVED after the first answer.)
TEST(Scaffold, ThePersonRemembersTheHeroAndAsksAQuestion) {
  TempDir t;
  const fs::path game = t.dir / "mygame", build = game / "build";
  ASSERT_EQ(RunBuilt(t.dir, "zodotool", "new " + game.string()).status, 0);
  const fs::path keys = t.dir / "keys.txt", first = t.dir / "first.json", second = t.dir / "second.json";
  const fs::path greeted = t.dir / "greeted.raw", again = t.dir / "again.raw";
  // The opening, then from (4, 6) up to (4, 3) and right to (7, 3), facing Rowan at (8, 3).
  std::ofstream(keys) << "ENTER\nENTER\nENTER\nENTER\nUP\nUP\nUP\nRIGHT\nRIGHT\nRIGHT\nRIGHT\n"
                      << "ENTER\nSHOT " << greeted.string() << "\nENTER\nENTER\nENTER\nENTER\nSTATE "
                      << first.string() << "\nENTER\nSHOT " << again.string()
                      << "\nENTER\nDOWN\nENTER\nENTER\nSTATE " << second.string() << "\n";
  const Output played = RunBuilt(
      t.dir, "zododuri", "--game " + build.string() + " --headless --no-encounters --input " + keys.string());
  ASSERT_EQ(played.status, 0) << played.out;
  EXPECT_NE(Bytes(first).find("\"values\":{\"ANSWER\":1,\"MET\":1}"), std::string::npos) << Bytes(first);
  EXPECT_NE(Bytes(second).find("\"values\":{\"ANSWER\":2,\"MET\":1}"), std::string::npos) << Bytes(second);
  const std::string save = Bytes(build / "DATA" / "SAVE.DAT");
  EXPECT_NE(save.find("\"!VALUES\",2\r\n\"ANSWER\",1\r\n\"MET\",1\r\n"), std::string::npos) << save;
  EXPECT_NE(Bytes(greeted), Bytes(again)) << "Rowan says the same the second time";
}

// An author's quick test of one scene: --start goes straight onto the map, the hero at the cell
// facing south; the screen is the map as the player sees it with the hero on it.
TEST(Scaffold, StartPutsTheHeroOnTheMapAtOnce) {
  TempDir t;
  const fs::path game = t.dir / "mygame", build = game / "build";
  ASSERT_EQ(RunBuilt(t.dir, "zodotool", "new " + game.string()).status, 0);
  const fs::path keys = t.dir / "keys.txt", shot = t.dir / "start.raw", state = t.dir / "state.json";
  std::ofstream(keys) << "SHOT " << shot.string() << "\nSTATE " << state.string() << "\n";
  const std::string run = "--game " + build.string() + " --headless --input " + keys.string() + " --start ";
  const Output started = RunBuilt(t.dir, "zododuri", run + "'\"DATA\\MAPS\\WORLD.MAP\",MEADOW,5,5'");
  ASSERT_EQ(started.status, 0) << started.out;
  const std::string json = Bytes(state);
  for (const char* field :
       {"\"heroX\":5,", "\"heroY\":5,", "\"facing\":\"SOUTH\"", "\"mapSection\":\"!MEADOW\""}) {
    EXPECT_NE(json.find(field), std::string::npos) << field << " in " << json;
  }
  const fs::path drawn = t.dir / "meadow.png";
  ASSERT_EQ(RunBuilt(t.dir, "zodotool",
                     "map2png 'DATA\\MAPS\\WORLD.MAP' '!MEADOW' " + drawn.string() + " --no-people --game " +
                         build.string())
                .status,
            0);
  const std::vector<std::uint8_t> map = ReadPngIndices(drawn);
  const Frame screen = ReadRaw(shot);
  ASSERT_EQ(map.size(), screen.size());
  // The hero's figure is 16 x 17 from the top left of his cell (5, 5).
  EXPECT_GT(HeroPixels(
                screen, map, [](int x, int y) { return x >= 80 && x < 96 && y >= 80 && y <= 96; },
                [](int, int) { return false; }),
            50);

  // What is wrong with the place is the game's own failure; a malformed place is a usage error.
  const Output noMap = RunBuilt(t.dir, "zododuri", run + "'\"DATA\\MAPS\\WORLD.MAP\",POND,5,5'");
  EXPECT_EQ(noMap.status, 1);
  EXPECT_NE(noMap.out.find("!POND not found"), std::string::npos) << noMap.out;
  const Output offMap = RunBuilt(t.dir, "zododuri", run + "'\"DATA\\MAPS\\WORLD.MAP\",MEADOW,25,5'");
  EXPECT_EQ(offMap.status, 1);
  EXPECT_NE(offMap.out.find("outside the map"), std::string::npos) << offMap.out;
  for (const char* bad : {"MEADOW", "'\"DATA\\MAPS\\WORLD.MAP\",MEADOW,5'", "'A,B,C,D,E'"}) {
    const Output refused = RunBuilt(t.dir, "zododuri", run + bad);
    EXPECT_EQ(refused.status, 2) << bad;
    EXPECT_NE(refused.out.find("MAPFILE"), std::string::npos) << refused.out;
  }
}

// --trace tells each command with its file and line, each map and battle; the run is the same.
TEST(Scaffold, TraceTellsWhatTheScriptsDoAndChangesNothing) {
  TempDir t;
  const fs::path game = t.dir / "mygame", build = game / "build";
  ASSERT_EQ(RunBuilt(t.dir, "zodotool", "new " + game.string()).status, 0);
  const auto play = [&](const std::string& name, const std::string& extra) {
    const fs::path keys = t.dir / (name + ".txt"), shot = t.dir / (name + ".raw");
    std::ofstream(keys) << "ENTER\nENTER\nENTER\nENTER\nSHOT " << shot.string() << "\n";
    Output run = RunBuilt(t.dir, "zododuri",
                          "--game " + build.string() + " --headless --input " + keys.string() + extra);
    EXPECT_EQ(run.status, 0) << run.out;
    return std::pair{run.out, Bytes(shot)};
  };
  const auto [quiet, plain] = play("plain", "");
  const auto [told, traced] = play("traced", " --trace");
  EXPECT_EQ(quiet, "");
  EXPECT_EQ(plain, traced) << "the trace changed the run";
  for (const char* line :
       {"trace: DATA\\STARTUP\\DIBEGIN.SPT:", ": @INITMAP \"DATA\\MAPS\\WORLD.MAP\", \"MEADOW\"\n",
        "trace: map DATA\\MAPS\\WORLD.MAP !MEADOW, fighting "}) {
    EXPECT_NE(told.find(line), std::string::npos) << line << " in\n" << told;
  }
  // The sources are not a playable tree: the program says how to build them.
  const Output sources = RunBuilt(t.dir, "zododuri", "--game " + game.string() + " --headless");
  EXPECT_EQ(sources.status, 2);
  EXPECT_NE(sources.out.find("zodotool build-game"), std::string::npos) << sources.out;
}

TEST(Scaffold, RefusesATitleWithoutLettersAndADirectoryInUse) {
  TempDir t;
  const Output noLetter = RunBuilt(t.dir, "zodotool", "new " + (t.dir / "a").string() + " --title '50% OFF'");
  EXPECT_EQ(noLetter.status, 1);
  EXPECT_NE(noLetter.out.find("'%', which has no letter"), std::string::npos) << noLetter.out;
  EXPECT_FALSE(fs::exists(t.dir / "a"));

  fs::create_directories(t.dir / "used");
  std::ofstream(t.dir / "used/notes.txt") << "mine";
  const Output used = RunBuilt(t.dir, "zodotool", "new " + (t.dir / "used").string());
  EXPECT_EQ(used.status, 1);
  EXPECT_NE(used.out.find("is not empty"), std::string::npos) << used.out;
  EXPECT_EQ(RunBuilt(t.dir, "zodotool", "new").status, 2);
}

// The manual page's examples of new, build-game and the play that follows run as written, one
// after the other, in the layout that new writes.
TEST(Scaffold, TheManualPagesExamplesOfNewAndBuildGameRunAsWritten) {
  TempDir t;
  std::string page = Bytes(fs::path(ZODO_FIXTURES).parent_path().parent_path() / "dist/man/zodotool.1.in");
  std::vector<std::string> commands;
  std::istringstream in(page);
  bool example = false;
  for (std::string line; std::getline(in, line);) {
    if (line == ".EX" || line == ".EE") example = line == ".EX";
    if (!example) continue;
    for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, 1, '-');
    if (line.rfind("zodotool new ", 0) == 0) commands.insert(commands.begin(), line);
    if (line.rfind("zodotool build-game ", 0) == 0) commands.push_back(line);
  }
  ASSERT_EQ(commands.size(), 2u) << page;
  for (const std::string& command : commands) {
    const Output run = RunBuilt(t.dir, "zodotool", command.substr(command.find(' ') + 1));
    EXPECT_EQ(run.status, 0) << command << "\n" << run.out;
  }
  EXPECT_TRUE(fs::is_regular_file(t.dir / "mygame/build/DATA/STARTUP/INTRO.SPT"));
}

}  // namespace
