// The new-game file: "@INIT" reads the 18 items of DATINIT.DAT into GameState.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/fixture.h"
#include "support/layers.h"

namespace {

// The tests only put the file here; "@INIT" finds it under a name of its own, so this path must
// stay equal to the one in the "file missing" message.
const char* const kNewGameFile = "DATA\\STARTUP\\DATINIT.DAT";

// The 18 items in order: ten numbers, the facing, two item slots and five skills. Line breaks and
// commas both end an item, and "" is an item that is empty, not one left out.
const std::string kElevenLines =
    "40, 38\n"
    "12, 11\n"
    "7, -3\n"
    "6, 2, 9, 4\n"
    "EAST\n"
    "\"DIET COKE\", \"\"\n"
    "NIGHT REQUIEM\n"
    "\"\"\n"
    "\"\"\n"
    "\"\"\n"
    "\"GUNBLADE SHOT\"\n";

// The facing gains a trailing blank, "EAST ", though the file says EAST. The map names stay empty
// because the file has no items for them.
const std::string kExpectedState =
    "{\"hpMax\":40,\"hp\":38,\"spMax\":12,\"sp\":11,\"atk\":7,\"def\":-3,\"agl\":6,\"skl\":2,"
    "\"heroX\":9,\"heroY\":4,\"facing\":\"EAST \",\"mapFile\":\"\",\"mapSection\":\"\","
    "\"items\":[\"DIET COKE\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"],"
    "\"skills\":[\"NIGHT REQUIEM\",\"\",\"\",\"\",\"GUNBLADE SHOT\"]}\n";

TEST(NewGame, TheItemsGiveTheSameStateHoweverTheyAreLaidOut) {
  // The last case separates its numbers by blanks alone and writes empty items as bare commas. Its
  // tail proves that reading stops at the 18th item: 99999 does not fit 16 bits and the quote
  // after it is never closed.
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"eleven lines", kElevenLines},
      {"one line, quoted facing",
       "40,38,12,11,7,-3,6,2,9,4,\"EAST \",\"DIET COKE\",\"\",NIGHT REQUIEM,\"\",\"\",\"\",GUNBLADE SHOT\n"},
      {"one line, items after the 18th",
       "40 38 12 11 7 -3 6 2 9 4,EAST,DIET COKE,,NIGHT REQUIEM,,,,"
       "GUNBLADE SHOT,99999,\"never read\n"},
  };
  for (const auto& c : cases) {
    FixtureGame game;
    game.WriteText(kNewGameFile, c.file);
    game.WriteIntro("@INIT");
    const auto state = game.dir / "state.json";
    const RunResult run = game.Run("ENTER\nSTATE " + state.string() + "\n");
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(ReadFile(state), kExpectedState) << c.name;
  }
}

TEST(NewGame, ASecondInitResetsTheHeroButNotTheMapOrTheLaterItemSlots) {
  FixtureGame fixture;
  fixture.WriteText(kNewGameFile, kElevenLines);
  fixture.WriteIntro("@INIT");
  ScriptRecords game;
  game.services.files.gameDir = fixture.dir;
  GameState& s = game.state;
  // Each value set from here on differs from the file's, so a field that is not reset shows up in
  // the final comparison.
  s.hero = HeroStats{99, 98, 97, 96, 95, 94, 93, 92};
  s.heroX = 1;
  s.heroY = 2;
  s.facing = kNorth;
  // The file fills slots 0 and 1 only: the second becomes empty, while "ITEM 2" to "ITEM 9" must
  // survive.
  for (std::size_t i = 0; i < s.items.size(); ++i) s.items[i] = "ITEM " + std::to_string(i);
  for (std::string& skill : s.skills) skill = "LEARNED";
  s.mapFile = "DATA\\MAPS\\W.MAP";
  s.mapSection = "!TOWN";
  RunStartScript(game, "DATA\\STARTUP\\INTRO.SPT");
  const std::string expected =
      "{\"hpMax\":40,\"hp\":38,\"spMax\":12,\"sp\":11,\"atk\":7,\"def\":-3,\"agl\":6,\"skl\":2,"
      "\"heroX\":9,\"heroY\":4,\"facing\":\"EAST \","
      "\"mapFile\":\"DATA\\\\MAPS\\\\W.MAP\",\"mapSection\":\"!TOWN\","
      "\"items\":[\"DIET COKE\",\"\",\"ITEM 2\",\"ITEM 3\",\"ITEM 4\",\"ITEM 5\","
      "\"ITEM 6\",\"ITEM 7\",\"ITEM 8\",\"ITEM 9\"],"
      "\"skills\":[\"NIGHT REQUIEM\",\"\",\"\",\"\",\"GUNBLADE SHOT\"]}";
  EXPECT_EQ(GameStateJson(s), expected);
}

TEST(NewGame, Failures) {
  const struct {
    const char* name;
    std::string file;  // "" for none
    std::string message;
  } cases[] = {
      {"file missing", "", "cannot open file: \"DATA\\STARTUP\\DATINIT.DAT\""},
      {"17 items", "40,38,12,11,7,-3,6,2,9,4,EAST,A,B,C,D,E,F\n", "DATINIT.DAT: input past end of file"},
      {"number outside 16 bits", "40,38,12,11,7,-3,6,2,40000,4,EAST,A,B,C,D,E,F,G\n",
       "DATINIT.DAT: number overflow: 40000"},
  };
  for (const auto& c : cases) {
    FixtureGame game;
    if (!c.file.empty()) game.WriteText(kNewGameFile, c.file);
    game.WriteIntro("@INIT");
    // 40000 is above 32767, the largest signed 16-bit number.
    const RunResult run = game.Run("ENTER\nENTER\n");
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
  }
}

TEST(NewGame, AWordWhereANumberBelongsReadsAsZero) {
  FixtureGame game;
  game.WriteText(kNewGameFile, "HIGH,38,12,11,7,-3,6,2,9,4,EAST,A,B,C,D,E,F,G\n");
  game.WriteIntro("@INIT");
  const auto state = game.dir / "state.json";
  const RunResult run = game.Run("ENTER\nSTATE " + state.string() + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // Only the start of the text is compared; hp still being 38 shows that the bad word used up
  // exactly one item.
  EXPECT_EQ(ReadFile(state).rfind("{\"hpMax\":0,\"hp\":38,", 0), 0u) << ReadFile(state);
}

}  // namespace
