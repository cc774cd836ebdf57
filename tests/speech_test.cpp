// The narration: what the game tells a player who cannot see the screen (--speech-log), the
// description of the hero's place (DESCRIBE), the cue of a refused step, and the log's own rules.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/explore_fixture.h"
#include "support/fixture.h"
#include "support/map_grid.h"

namespace {

struct Spoken {
  long tick;
  std::string text;
};

std::vector<Spoken> ReadLog(const std::filesystem::path& path) {
  std::vector<Spoken> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const std::size_t tab = line.find('\t');
    lines.push_back({std::stol(line.substr(0, tab)), line.substr(tab + 1)});
  }
  return lines;
}

std::vector<std::string> Texts(const std::vector<Spoken>& lines) {
  std::vector<std::string> texts;
  for (const Spoken& line : lines) texts.push_back(line.text);
  return texts;
}

// The town of ExploreGame with a tree east of the hero's cell (5, 5), the elder north of it, a
// sign at (2, 9), and an east edge that leads to FIELD.
struct Town : ExploreGame {
  explicit Town(
      const std::string& elder = "@DIALOGBOX\n@WRITE, 2, 17, HELLO\n@WRITE, 2, 18, THERE\n@KEY\n@KILLBOX\n")
      : ExploreGame("") {
    WriteSolidImage("DATA\\TILES\\TREE.TIL", 16, 16, 6);
    WriteSolidImage("DATA\\TILES\\ELDER.TIL", 16, 16, 7);
    WriteSolidImage("DATA\\TILES\\SIGN.TIL", 16, 16, 8);
    const std::string grid = MapGridText([](int column, int row) {
      if (column == 7 && row == 5) return 1;
      if (column == 5 && row == 4) return 20;
      if (column == 2 && row == 9) return 10;
      return -1;
    });
    WriteText(kTownMap,
              "!TILESET\n-1, DATA\\TILES\\GRASS.TIL\n1, DATA\\TILES\\TREE.TIL\n10, DATA\\TILES\\SIGN.TIL\n"
              "20, DATA\\TILES\\ELDER.TIL\n!TOWN\n" +
                  grid +
                  "!FIGHTING, 0\n!NORTH, \"\"\n!EAST, FIELD\n!SOUTH, \"\"\n!WEST, \"\"\n"
                  "!NPC\n!NPSCRIPT, 5, 4\n" +
                  elder +
                  "!ENDSCRIPT\n!NPSCRIPT, 2, 9\n@DIALOGBOX\n@WRITE, 2, 17, A SIGN\n@KEY\n@KILLBOX\n"
                  "!ENDSCRIPT\n#NPC\n!FIELD\n" +
                  MapGridText(-1) + "!FIGHTING, 0\n!NORTH, \"\"\n!EAST, \"\"\n!SOUTH, \"\"\n!WEST, TOWN\n");
  }
  std::vector<Spoken> Play(const std::string& input, std::vector<std::string> extra = {}) const {
    extra.insert(extra.end(), {"--speech-log", Out("speech.log").string()});
    const RunResult run = Run(input, extra);
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadLog(Out("speech.log"));
  }
};

TEST(Speech, ThePlaceIsDescribedByWhatIsInFrontThePeopleAndTheWayOut) {
  const Town town;
  const struct {
    const char* keys;
    const char* description;
  } cases[] = {
      {"",
       "TOWN. Column 5, row 5, facing north. In front: elder, to talk to. To talk to: elder, 1 north; "
       "sign, 3 west, 4 south. Way out: east to FIELD, 14 east."},
      {"RIGHT\n",
       "TOWN. Column 6, row 5, facing east. In front: tree, blocked. To talk to: elder, 1 west, 1 "
       "north; sign, 4 west, 4 south. Way out: east to FIELD, 13 east."},
      {"DOWN\n",
       "TOWN. Column 5, row 6, facing south. In front: grass, the way on. To talk to: elder, 2 north; "
       "sign, 3 west, 3 south. Way out: east to FIELD, 14 east."},
  };
  for (const auto& c : cases) {
    const std::vector<Spoken> log = town.Play(kNewGame + c.keys + "DESCRIBE\n");
    ASSERT_FALSE(log.empty()) << c.keys;
    EXPECT_EQ(log.back().text, c.description) << c.keys;
  }
  // At the map's edge: where it leads, or that it leads nowhere.
  EXPECT_EQ(
      town.Play("ENTER\nENTER\nDESCRIBE\n", {"--start", "\"DATA\\MAPS\\TOWN.MAP\",TOWN,0,5"}).back().text,
      "TOWN. Column 0, row 5, facing south. In front: grass, the way on. To talk to: elder, 5 east, 1 "
      "north; sign, 2 east, 4 south. Way out: east to FIELD, 19 east.");
  const std::vector<Spoken> west =
      town.Play("LEFT\nDESCRIBE\n", {"--start", "\"DATA\\MAPS\\TOWN.MAP\",TOWN,0,5"});
  EXPECT_NE(west.back().text.find("facing west. In front: the edge of the map, no way on."),
            std::string::npos)
      << west.back().text;
  const std::vector<Spoken> east =
      town.Play("RIGHT*14\nDESCRIBE\n", {"--start", "\"DATA\\MAPS\\TOWN.MAP\",TOWN,5,6"});
  EXPECT_NE(east.back().text.find("facing east. In front: the way out to FIELD."), std::string::npos)
      << east.back().text;
}

// The map's name is said as the hero comes onto it.
TEST(Speech, ARefusedStepIsACueAFreeOneSaysNothingAndANewMapIsNamed) {
  const Town town;
  const struct {
    const char* start;
    const char* keys;
    std::vector<std::string> said;
  } cases[] = {
      {"5,5", "RIGHT\nRIGHT\n", {"TOWN", "(blocked)"}},  // the second step meets the tree
      {"5,5", "UP\n", {"TOWN", "(blocked)"}},            // the elder
      {"0,5", "LEFT\n", {"TOWN", "(blocked)"}},          // an edge that leads nowhere
      {"5,5", "DOWN\nLEFT\n", {"TOWN"}},
      {"19,5", "RIGHT\n", {"TOWN", "FIELD"}},  // crossing into FIELD
  };
  for (const auto& c : cases) {
    const std::vector<Spoken> log =
        town.Play(c.keys, {"--start", std::string("\"DATA\\MAPS\\TOWN.MAP\",TOWN,") + c.start});
    EXPECT_EQ(Texts(log), c.said) << c.start << " " << c.keys;
  }
}

TEST(Speech, TextsAreSaidAsOneLineWhenTheirScreenIsShown) {
  ExploreGame game("");
  game.WriteIntro(
      "@WRITE, 1, 1, FIRST LINE\n@WRITE, 1, 2, SECOND   LINE\n@KEY\n"
      "@FADEFONT, 2, 5, FADED IN, WHITE\n@DELAY-A, 3\n@FADEFONT, 2, 5, FADED IN, BLACK\n"
      "@WRITE, 1, 3, BEFORE A DELAY\n@DELAY-A, 5\n@WRITE, 1, 4, AT A KEY\n");
  const RunResult run = game.Run("ENTER\nENTER\n", {"--speech-log", game.Out("speech.log").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Spoken> log = ReadLog(game.Out("speech.log"));
  // A page's lines together, the blanks of its columns run together; the fade to black unsaid.
  EXPECT_EQ(Texts(log),
            (std::vector<std::string>{"FIRST LINE SECOND LINE", "FADED IN", "BEFORE A DELAY", "AT A KEY"}));
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].tick, 0);
  // The fade in takes 7 ticks, the delay 3 and the fade out 7: the delay of 5 starts at 17.
  EXPECT_EQ(log[1].tick, 0);
  EXPECT_EQ(log[2].tick, 17);
  EXPECT_EQ(log[3].tick, 22);
}

TEST(Speech, MenuEntriesAreToldWithTheirPlaceAsTheCursorReachesThem) {
  const Town town;
  // The title's entries, named by the game definition.
  town.WriteText("DATA\\STARTUP\\GAMEDEF.DAT", "!SCREEN\nTITLE MENU, \"NEW GAME\", \"GO ON\", \"QUIT\"\n");
  const std::vector<std::string> title = Texts(town.Play("ENTER\nENTER\nDOWN\nDOWN\nUP\n"));
  EXPECT_EQ(title,
            (std::vector<std::string>{"NEW GAME, 1 of 3", "GO ON, 2 of 3", "QUIT, 3 of 3", "GO ON, 2 of 3"}));
  // The status menu: its screen and the entry under the cursor as one line, then each move.
  const std::vector<std::string> status = Texts(town.Play(kNewGame + "ESC\nDOWN\nDOWN\n"));
  ASSERT_EQ(status.size(), 5u);
  EXPECT_EQ(status[1], "TOWN");
  EXPECT_EQ(
      status[2],
      "ZODODURI HEALTH 12 : 30 SP 3 : 10 ATTACK 5 DEFENSE 4 AGILITY 3 SKILL 2 ITEMS SKILLS BACK QUIT GAME "
      "ITEMS, 1 of 4");
  EXPECT_EQ(status[3], "SKILLS, 2 of 4");
  EXPECT_EQ(status[4], "BACK, 3 of 4");
  // A story's choice: each answer as the cursor reaches it (after the title's unnamed entry).
  const Town story("@CHOICE, ANSWER, \"GO ON\", \"STAY\", \"\", \"\"\n");
  story.WriteText("DATA\\STARTUP\\GAMEDEF.DAT", "!STORY\n");
  EXPECT_EQ(Texts(story.Play(kNewGame + "ENTER\nDOWN\nUP\nENTER\n")),
            (std::vector<std::string>{"1 of 3", "TOWN", "GO ON, 1 of 2", "STAY, 2 of 2", "GO ON, 1 of 2"}));
}

// The failure's screen is heard as its line.
TEST(Speech, AFatalFailureIsSaid) {
  ExploreGame game("");
  game.WriteIntro("@BANNER, 0, 0, DATA\\NONE.PIC");
  const RunResult run = game.Run("ENTER\n", {"--speech-log", game.Out("speech.log").string()});
  ASSERT_EQ(run.status, 1);
  const std::vector<Spoken> log = ReadLog(game.Out("speech.log"));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ("zododuri: " + log.back().text + "\n", run.err);
}

TEST(Speech, TheLogIsNeverWrittenOverTheRunsOwnFilesAndAFailureToWriteItIsNamed) {
  const Town town;
  std::ofstream(town.Out("keys.txt"), std::ios::binary) << "ENTER\n";
  const std::string keys = town.Out("keys.txt").string();
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"--input", keys, "--speech-log", keys}, 2, "--speech-log " + keys + " is the --input file"},
      {{"--input", keys, "--record", town.Out("run.rec").string(), "--speech-log",
        town.Out("run.rec").string()},
       2,
       "is the --record file"},
      {{"--input", keys, "--speech-log", town.dir.string()}, 1, "cannot create"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"zododuri", "--game", town.dir.string(), "--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = RunZododuri(args, town.Out("none.raw"));
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_EQ(ReadFile(keys), "ENTER\n");
}

}  // namespace
