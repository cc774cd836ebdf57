// The story's commands in a game whose definition asks for them: named values, their tests and
// blocks, and the values in the saved game; and the same words in a game that does not ask.
#include <gtest/gtest.h>

#include "support/explore_fixture.h"
#include "zodotool/lint.h"

namespace {

// The saved game's path in the game's own backslash form. Tests read it after a script's @SAVEDISK
// and overwrite its bytes before continuing.
const char* const kSave = "DATA\\SAVE.DAT";
// Keys sent instead of kNewGame by a run that goes on from the saved game. An earlier run of the
// same StoryGame must have saved, since the file is looked for in that game's directory; keys
// appended after these reach the continued game.
const std::string kContinue = "ENTER\nENTER\nDOWN\nENTER\n";

// An explore game whose new game runs `commands` after its @INIT; with the story's line when
// `story`.
struct StoryGame : ExploreGame {
  // `people` is handed to the fixture as the people block of the town's map, from !NPC to #NPC;
  // the default holds no scripts. The tests place their scripts relative to the hero's start at
  // (5, 5), so (5, 4) is the cell just above him.
  explicit StoryGame(const std::string& commands, bool story = true,
                     const std::string& people = "!NPC\n#NPC\n")
      : ExploreGame(people) {
    WriteText("DATA\\STARTUP\\DIBEGIN.SPT",
              "!STARTSCRIPT\n@INIT\n" + commands +
                  "\n@INITMAP, DATA\\MAPS\\TOWN.MAP, TOWN\n@DRAWMAP\n!ENDSCRIPT\n");
    // The !STORY section is what turns the story's words on. A test that writes this file again to
    // add entries has to repeat the section, or its commands become unknown words.
    if (story) WriteText("DATA\\STARTUP\\GAMEDEF.DAT", "!STORY\n");
  }
  // Starts a new game, sends `keys`, and asks for the state last, so that StateJson("state") and
  // Values() show what holds after the final key.
  RunResult Play(const std::string& keys = "") const { return Run(kNewGame + keys + State("state")); }
  // Cuts the values object out of the state as raw text, or gives "" when the state has none. The
  // text `"values":` is 9 characters long, so the cut starts at the opening brace; the length,
  // measured from `at` and less 8, takes in the closing one. It stops at the first }, which is
  // enough because the object is flat: names and numbers, nothing nested.
  std::string Values() const {
    const std::string json = StateJson("state");
    const std::size_t at = json.find("\"values\":");
    return at == std::string::npos ? "" : json.substr(at + 9, json.find('}', at) - at - 8);
  }
};

// The whole values object is compared, so a command that ran when it should have been skipped
// shows up as an extra name. Testing a value does not create it: NEVER and the untouched A are
// absent from the results. The names come out in alphabetical order, not in the order they were
// set: L is set before G, yet G is listed first.
TEST(Story, ValuesTestsAndBlocks) {
  // In the first nested case A is 0, so the outer test fails. The inner test would hold, but it is
  // merely counted, and its @ELSE goes with it; the outer @ELSE then sets S. In the @WRITE case
  // the third operand is the text @END: were it taken for the word, the block would end there, R
  // would be set, and the real @END would have no test. In the last case 32000 + 1000 = 33000 is
  // held at 32767, and -33000 at -32768.
  const struct {
    const char* name;
    std::string commands;
    std::string values;
  } cases[] = {
      {"set and add", "@SET, GOLD, 5\n@ADD, GOLD, -7\n@SET, KEY, 1", R"({"GOLD":-2,"KEY":1})"},
      {"a value never set is 0", "@IF, NEVER, =, 0\n@SET, R, 1\n@END", R"({"R":1})"},
      {"equal holds", "@SET, A, 3\n@IF, A, =, 3\n@SET, R, 1\n@ELSE\n@SET, R, 2\n@END", R"({"A":3,"R":1})"},
      {"not equal fails", "@SET, A, 3\n@IF, A, <>, 3\n@SET, R, 1\n@ELSE\n@SET, R, 2\n@END",
       R"({"A":3,"R":2})"},
      {"less and greater",
       "@IF, A, <, 1\n@SET, L, 1\n@END\n@IF, A, >, -1\n@SET, G, 1\n@END\n@IF, A, >, 0\n@SET, N, 1\n@END",
       R"({"G":1,"L":1})"},
      {"nested: an inner block of a skipped one never runs, nor its else",
       "@IF, A, =, 1\n@IF, A, =, 0\n@SET, R, 1\n@ELSE\n@SET, R, 2\n@END\n@ELSE\n@SET, S, 1\n@END",
       R"({"S":1})"},
      {"nested: both hold", "@IF, A, =, 0\n@IF, B, =, 0\n@SET, R, 1\n@END\n@SET, S, 1\n@END",
       R"({"R":1,"S":1})"},
      {"a skipped command's operands are read, never taken for words",
       "@IF, A, =, 1\n@WRITE, 0, 0, @END\n@SET, R, 1\n@END\n@SET, S, 1", R"({"S":1})"},
      // The new-game file gives hp 12 of 30, sp 3 and one COKE.
      {"statistics", "@IFSTAT, HP, =, 12\n@SET, R, 1\n@END\n@IFSTAT, HPMAX, >, 29\n@SET, S, 1\n@END",
       R"({"R":1,"S":1})"},
      {"item counts", "@IFITEM, COKE, =, 1\n@SET, R, 1\n@END\n@IFITEM, SPRITE, >, 0\n@SET, S, 1\n@END",
       R"({"R":1})"},
      {"kept within 16 bits", "@SET, A, 32000\n@ADD, A, 1000\n@SET, B, -32000\n@ADD, B, -1000",
       R"({"A":32767,"B":-32768})"},
  };
  // A new game is built for each case, so no value carries over from the one before.
  for (const auto& c : cases) {
    StoryGame game(c.commands);
    const RunResult run = game.Play();
    // ASSERT leaves the test at once: after a failed run there is no state worth comparing.
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(game.Values(), c.values) << c.name;
  }
}

TEST(Story, ArithmeticPastTheRangeNamesTheFileAndLine) {
  StoryGame game("@SET, A, 32000\n@ADD, A, 1000");
  const RunResult run = game.Play();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("DATA\\STARTUP\\DIBEGIN.SPT:4: @ADD A 1000: past the 16-bit range, kept at 32767"),
            std::string::npos)
      << run.err;
}

// In a game without the line the words are unknown words: skipped, their operands read as
// further unknown words, nothing held and nothing saved beyond the usual file.
TEST(Story, WithoutTheLineTheWordsAreUnknownAndTheSaveIsTheUsualOne) {
  // The script stands at (8, 7), the cell east of where @MODLOCATION puts the hero, so ENTER
  // reaches it.
  const std::string people = "!NPC\n!NPSCRIPT, 8, 7\n@SET, TALKS, 1\n@SAVEDISK\n!ENDSCRIPT\n#NPC\n";
  // A would be 1 if @SET worked, and the block would then be skipped. With @IF an unknown word
  // there is no block, so @MODLOCATION runs and moves the hero from (5, 5) to (7, 7); that
  // position is the proof checked below.
  StoryGame plain("@SET, A, 1\n@IF, A, =, 0\n@MODLOCATION, 7, 7, EAST\n@END", false, people);
  const RunResult run = plain.Play("ENTER\nENTER\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string json = plain.StateJson("state");
  EXPECT_EQ(json.find("values"), std::string::npos) << json;
  EXPECT_NE(json.find("\"heroX\":7,\"heroY\":7"), std::string::npos) << json;
  const std::string save = plain.ReadBytes(kSave);
  EXPECT_EQ(save.find("VALUES"), std::string::npos);
  // The line count catches a story part written under some other name, which the search for VALUES
  // would miss.
  EXPECT_EQ(std::count(save.begin(), save.end(), '\n'), 29);
}

TEST(Story, ValuesAreSavedAndContinued) {
  // @ADD comes before @SAVEDISK, so the count written to the file includes the talk that saves it.
  // One talk takes two ENTER presses: the four sent below leave TALKS at 2.
  const std::string people = "!NPC\n!NPSCRIPT, 5, 4\n@ADD, TALKS, 1\n@SAVEDISK\n!ENDSCRIPT\n#NPC\n";
  StoryGame game("@SET, GOLD, 40", true, people);
  ASSERT_EQ(game.Play("ENTER\nENTER\nENTER\nENTER\n").status, 0);
  const std::string save = game.ReadBytes(kSave);
  // The comparison runs from the heading to the end of the file. It therefore fixes the count, the
  // order of the names, the CR LF line ends, and that the cells part follows the values, written
  // with 0 even when no cell was changed.
  EXPECT_EQ(save.substr(save.find("\"!VALUES\"")),
            "\"!VALUES\",2\r\n\"GOLD\",40\r\n\"TALKS\",2\r\n\"!CELLS\",0\r\n");

  // A separate run that has just the file to go by: TALKS at 2 can come from nowhere else, since
  // the start script sets GOLD alone.
  RunResult run = game.Run(kContinue + game.State("state"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(game.Values(), R"({"GOLD":40,"TALKS":2})");

  // A saved game written before the game used values continues with all of them 0.
  const std::string before = save.substr(0, save.find("\"!VALUES\""));
  game.WriteBytes(kSave, before);
  // The cut save has neither story part. One more talk brings TALKS from 0 to 1, and GOLD is
  // missing from the result, which also shows that continuing does not run the start script's @SET
  // again.
  run = game.Run(kContinue + "ENTER\nENTER\n" + game.State("state"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(game.Values(), R"({"TALKS":1})");
}

// Each case first has the game write a sound save, then swaps its story part for a broken one.
// What precedes the part is thus valid, and the failure can come from nothing but the part.
TEST(Story, AMalformedStoryPartOfTheSavedGameIsItsOneLineFailure) {
  // The map is 20 cells wide, so columns run from 0 to 19 and 20 is the first one off it. In the
  // case with fewer values than counted, the reader looks for a second name after A and meets the
  // end of the file instead.
  const struct {
    const char* name;
    std::string part;
    std::string message;
  } cases[] = {
      {"a count below 0", "\"!VALUES\",-1\r\n", "!VALUES: -1 values"},
      {"a count past the limit", "\"!VALUES\",5000\r\n", "!VALUES: 5000 values"},
      {"a name twice", "\"!VALUES\",2\r\n\"A\",1\r\n\"A\",2\r\n", "value 2 \"A\" is empty or given twice"},
      {"fewer values than counted", "\"!VALUES\",2\r\n\"A\",1\r\n", "past end of file"},
      {"a value past 16 bits", "\"!VALUES\",1\r\n\"A\",40000\r\n", "number overflow"},
      {"a cell off the map", "\"!VALUES\",0\r\n\"!CELLS\",1\r\n\"M\",\"!M\",20,0,1\r\n",
       "!CELLS: cell 1 (20, 0) is off the map"},
      {"a cell count past the limit", "\"!VALUES\",0\r\n\"!CELLS\",5000\r\n", "!CELLS: 5000 cells"},
  };
  for (const auto& c : cases) {
    StoryGame game("", true, "!NPC\n!NPSCRIPT, 5, 4\n@SAVEDISK\n!ENDSCRIPT\n#NPC\n");
    ASSERT_EQ(game.Play("ENTER\nENTER\n").status, 0);
    const std::string save = game.ReadBytes(kSave);
    // Checks that the heading is there before the save is cut at it. A story game writes the part
    // with a count of 0 even though no value was set.
    ASSERT_NE(save.find("\"!VALUES\",0\r\n"), std::string::npos) << save;
    game.WriteBytes(kSave, save.substr(0, save.find("\"!VALUES\"")) + c.part);
    const RunResult run = game.Run(kContinue + game.State("state"));
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find("SAVE.DAT"), std::string::npos) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    // One line end in the whole error output means one message, with no second complaint following
    // from the first.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name << ": " << run.err;
  }
}

TEST(Story, BadBlocksFailNamingTheFileAndLine) {
  std::string deep;
  for (int i = 0; i < 17; ++i) deep += "@IF, A, =, 0\n";
  const struct {
    const char* name;
    std::string commands;
    std::string message;
  } cases[] = {
      {"a block never ended", "@SET, A, 1\n@IF, A, =, 0", "DIBEGIN.SPT:4: the block opened here has no @END"},
      {"a skipped block never ended", "@IF, A, =, 1\n@SET, B, 1",
       "DIBEGIN.SPT:3: the block opened here has no @END"},
      {"nested too deep", deep, "DIBEGIN.SPT:19: @IF: blocks nested deeper than 16"},
      {"an else without its test", "@ELSE", "DIBEGIN.SPT:3: @ELSE without its test"},
      {"a second else", "@IF, A, =, 0\n@ELSE\n@ELSE\n@END", "DIBEGIN.SPT:5: @ELSE without its test"},
      {"an end without its test", "@END", "DIBEGIN.SPT:3: @END without its test"},
      {"an unknown test", "@IF, A, >=, 0\n@END", "DIBEGIN.SPT:3: the test \">=\" is none of"},
      {"an unknown statistic", "@IFSTAT, LUCK, =, 0\n@END",
       "DIBEGIN.SPT:3: the statistic \"LUCK\" is none of"},
      {"a value without its name", "@SET, \"\", 1", "DIBEGIN.SPT:3: a value without its name"},
  };
  for (const auto& c : cases) {
    StoryGame game(c.commands);
    const RunResult run = game.Play();
    // EXPECT, unlike ASSERT, lets the loop go on, so one run of the test shows which of the cases
    // fail.
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
  }
}

TEST(Story, TheTraceShowsTestsAndValues) {
  StoryGame game("@SET, A, 2\n@IF, A, >, 1\n@ADD, A, 1\n@END");
  const RunResult run = game.Run(kNewGame, {"--trace"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* line :
       {"trace: value A = 2", "DIBEGIN.SPT:4: @IF \"A\", \">\", 1: holds", "trace: value A = 3"}) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
  }
}

// Gives a field's value as raw JSON text, or "" when the field is absent. The 3 added to the
// name's length covers its two quotes and the colon: in `"hp":30,` the value starts 5 characters
// in and ends before the comma. A list is taken up to and including its first ], so it must hold
// no inner list and no ] in its strings. The quotes around the name keep hp from matching a longer
// name.
std::string Field(const std::string& json, const std::string& name) {
  const std::size_t at = json.find("\"" + name + "\":");
  if (at == std::string::npos) return "";
  const std::size_t start = at + name.size() + 3;
  const std::size_t end = json[start] == '[' ? json.find(']', start) + 1 : json.find_first_of(",}", start);
  return json.substr(start, end - start);
}

// The new-game file gives hp 12 of 30, sp 3 of 10, one COKE and NIGHT REQUIEM in slot 1.
TEST(Story, GiftsHealingStatisticsAndSkills) {
  // Nine gifts and the COKE the hero starts with make ten, which fills the bag exactly.
  const std::string nine =
      "@GIVE, COKE\n@GIVE, COKE\n@GIVE, COKE\n@GIVE, COKE\n@GIVE, COKE\n@GIVE, COKE\n"
      "@GIVE, COKE\n@GIVE, COKE\n@GIVE, COKE\n";
  // A take leaves a gap and does not move the rest up: COKE, SPRITE, COKE becomes an empty slot,
  // SPRITE, COKE, and a later gift would fill the gap. A skill, by contrast, has its own slot:
  // HOLY SAVIOR lands in the fourth while the second and third stay empty. Lowering HPMAX by 20
  // gives 30 - 20 = 10 and pulls hp down from 12 with it; raising HP by 100 stops at the maximum
  // of 30.
  const struct {
    const char* name;
    std::string commands;
    const char* field;
    std::string value;
  } cases[] = {
      {"a gift takes the first free slot", "@TAKE, COKE\n@GIVE, SPRITE\n@GIVE, COKE", "items",
       R"(["SPRITE","COKE","","","","","","","",""])"},
      {"a take empties the first slot holding it", "@GIVE, SPRITE\n@GIVE, COKE\n@TAKE, COKE", "items",
       R"(["","SPRITE","COKE","","","","","","",""])"},
      {"a take of what the hero lacks does nothing", "@TAKE, SPRITE", "items",
       R"(["COKE","","","","","","","","",""])"},
      {"a gift with all ten slots full gives nothing", nine + "@GIVE, SPRITE", "items",
       R"(["COKE","COKE","COKE","COKE","COKE","COKE","COKE","COKE","COKE","COKE"])"},
      {"heal", "@HEAL", "hp", "30"},
      {"heal sp", "@HEAL", "sp", "10"},
      {"a statistic changed", "@CHANGESTAT, SKL, 7", "skl", "9"},
      {"a lower maximum lowers hp", "@CHANGESTAT, HPMAX, -20", "hp", "10"},
      {"hp stays within its maximum", "@CHANGESTAT, HP, 100", "hp", "30"},
      {"kept within 16 bits", "@CHANGESTAT, ATK, 32767", "atk", "32767"},
      {"a skill taught into its slot", "@TEACH, HOLY SAVIOR", "skills",
       R"(["NIGHT REQUIEM","","","HOLY SAVIOR",""])"},
  };
  for (const auto& c : cases) {
    StoryGame game(c.commands);
    // The ENTER is for the case with a full bag, whose refused gift opens a box that waits for a
    // key. In the others it starts nothing, as the people block is empty.
    const RunResult run = game.Play("ENTER\n");
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(Field(game.StateJson("state"), c.field), c.value) << c.name << ": " << game.StateJson("state");
  }
}

TEST(Story, AFullBagIsToldInTheGamesText) {
  // Ten gifts on top of the starting COKE: nine fill the bag and the tenth is refused, which
  // brings up the message.
  const std::string full =
      "@GIVE, COKE\n@GIVE, COKE\n@GIVE, COKE\n@GIVE, COKE\n@GIVE, COKE\n@GIVE, COKE\n"
      "@GIVE, COKE\n@GIVE, COKE\n@GIVE, COKE\n@GIVE, COKE";
  for (const bool ownText : {false, true}) {
    StoryGame game(full);
    // The game's own ITEMS FULL text replaces the built-in one, and {HERO} in it is filled in with
    // the hero's name.
    if (ownText) game.WriteText("DATA\\STARTUP\\GAMEDEF.DAT", "!STORY\nITEMS FULL, \"NO ROOM, {HERO}\"\n");
    // The first shot is taken while the box waits for its key, the second after ENTER has closed
    // it and let the start script go on to @DRAWMAP.
    const RunResult run = game.Run(kNewGame + game.Shot("told") + "ENTER\n" + game.Shot("after"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(TextAt(game.ShotFrame("told"), 2, 17), ownText ? "NO ROOM, ZODODURI" : "NO ROOM FOR COKE");
    EXPECT_EQ(TileColour(game.ShotFrame("after"), 4, 10), kGrassColour) << "the box closed, the map drawn";
  }
}

TEST(Story, TheMoneyIsShownInTheStatusMenu) {
  for (const bool money : {true, false}) {
    StoryGame game("@SET, GOLD, 40");
    // The MONEY entry names the value to show. Without it the value is still set, but the menu has
    // no line for it.
    game.WriteText("DATA\\STARTUP\\GAMEDEF.DAT", money ? "!STORY\nMONEY, GOLD\n" : "!STORY\n");
    const RunResult run = game.Run(kNewGame + "ESC\n" + game.Shot("status"));
    ASSERT_EQ(run.status, 0) << run.err;
    // "GOLD 40" is seven characters long; cutting the row there keeps whatever stands further
    // right out of the comparison.
    EXPECT_EQ(TextAt(game.ShotFrame("status"), 2, 13).substr(0, 7), money ? "GOLD 40" : "       ") << money;
  }
}

TEST(Story, GiftsOfWhatTheCatalogueLacksFailNamingTheLine) {
  const struct {
    std::string commands, message;
  } cases[] = {
      {"@GIVE, SWORD", "DIBEGIN.SPT:3: no item \"SWORD\" in the game's catalogue"},
      {"@TAKE, SWORD", "DIBEGIN.SPT:3: no item \"SWORD\" in the game's catalogue"},
      {"@TEACH, FIREBALL", "DIBEGIN.SPT:3: no skill \"FIREBALL\" in the game's catalogue"},
      {"@CHANGESTAT, LUCK, 1", "DIBEGIN.SPT:3: the statistic \"LUCK\" is none of"},
      {"@INITMAP, DATA\\MAPS\\TOWN.MAP, TOWN\n@SETCELL, 20, 0, 0",
       "DIBEGIN.SPT:4: @SETCELL: the cell (20, 0) is off the map"},
      {"@INITMAP, DATA\\MAPS\\TOWN.MAP, TOWN\n@SETCELL, 0, 0, 7",
       "tile code 7 of !TOWN is not in the tile list"},
  };
  for (const auto& c : cases) {
    StoryGame game(c.commands);
    const RunResult run = game.Play();
    EXPECT_EQ(run.status, 1) << c.commands;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.commands << ": " << run.err;
  }
}

TEST(Story, AChoiceTakesItsAnswerIntoAValue) {
  // Answers count from 1, so a value of 0 can still mean that nothing was chosen. The cursor stops
  // at both ends and does not wrap: three DOWN on three answers stay on 3, and UP on the first
  // stays on 1. SPACE works like ENTER. ESC takes the last answer given wherever the cursor is: 4
  // of four, 2 of two. LEFT and A do not answer the choice.
  const struct {
    const char* keys;
    std::string answers;
    const char* values;
  } cases[] = {
      {"ENTER\n", "YES, NO, \"\", \"\"", R"({"ANSWER":1})"},
      {"SPACE\n", "YES, NO, \"\", \"\"", R"({"ANSWER":1})"},
      {"DOWN\nENTER\n", "YES, NO, \"\", \"\"", R"({"ANSWER":2})"},
      {"DOWN\nDOWN\nDOWN\nENTER\n", "A, B, C, \"\"", R"({"ANSWER":3})"},
      {"UP\nENTER\n", "A, B, C, D", R"({"ANSWER":1})"},
      {"DOWN\nUP\nENTER\n", "A, B, C, D", R"({"ANSWER":1})"},
      {"ESC\n", "A, B, C, D", R"({"ANSWER":4})"},
      {"LEFT\nA\nDOWN\nESC\n", "A, B, \"\", \"\"", R"({"ANSWER":2})"},
  };
  for (const auto& c : cases) {
    StoryGame game("@CHOICE, ANSWER, " + c.answers);
    const RunResult run = game.Play(c.keys);
    ASSERT_EQ(run.status, 0) << c.keys << ": " << run.err;
    EXPECT_EQ(game.Values(), c.values) << c.keys << c.answers;
  }
}

// The answers stand in the box, the cursor before the one it is on; after the choice the box is
// as before: closed again when the choice opened it, open and blank when it was open.
TEST(Story, AChoiceIsDrawnInTheBoxWithTheGamesCursor) {
  for (const bool boxOpen : {false, true}) {
    // With the box already open, the @KEY after the choice holds the script there, so the third
    // shot sees the box before @KILLBOX closes it. The last ENTER of the run below releases that
    // @KEY.
    StoryGame game(std::string(boxOpen ? "@DIALOGBOX\n" : "") +
                   "@CHOICE, A, \"BUY A COKE\", LEAVE, \"\", \"\"" + (boxOpen ? "\n@KEY\n@KILLBOX" : ""));
    const RunResult run = game.Run(kNewGame + game.Shot("first") + "DOWN\n" + game.Shot("second") +
                                   "ENTER\n" + game.Shot("after") + "ENTER\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const Frame first = game.ShotFrame("first"), second = game.ShotFrame("second"),
                after = game.ShotFrame("after");
    EXPECT_EQ(TextAt(first, 5, 17), "BUY A COKE");
    EXPECT_EQ(TextAt(first, 5, 18), "LEAVE");
    // Text rows are 9 pixels high, so 17 * 9 + 4 = 157 is the middle of row 17 and 166 the middle
    // of row 18. Pixel column 16 lies left of the answers' text, where the cursor is drawn; 14 is
    // its colour and 0 the empty box.
    EXPECT_EQ(At(first, 16, 17 * 9 + 4), 14) << "the cursor on the first answer";
    EXPECT_EQ(At(first, 16, 18 * 9 + 4), 0);
    EXPECT_EQ(At(second, 16, 17 * 9 + 4), 0);
    EXPECT_EQ(At(second, 16, 18 * 9 + 4), 14) << "the cursor on the second answer";
    if (boxOpen) {
      EXPECT_EQ(TextAt(after, 5, 17), "");
      // The cursor was last on the second answer, so that is the place where a leftover would
      // show.
      EXPECT_EQ(At(after, 16, 18 * 9 + 4), 0);
    } else {
      EXPECT_EQ(TileColour(after, 1, 10), kGrassColour) << "the box closed, the map drawn";
    }
  }
}

TEST(Story, AChoiceWithoutTwoAnswersOrWithOneTooLongFails) {
  // Empty answers are allowed just at the end, as padding up to the four operands @CHOICE reads;
  // YES, "", NO has a gap and is refused. The last message is cut short after a few letters,
  // enough to tell which answer is meant.
  const struct {
    std::string answers, message;
  } cases[] = {
      {"\"\", \"\", \"\", \"\"", "DIBEGIN.SPT:3: @CHOICE: a choice needs two to four answers"},
      {"YES, \"\", \"\", \"\"", "DIBEGIN.SPT:3: @CHOICE: a choice needs two to four answers"},
      {"YES, \"\", NO, \"\"", "DIBEGIN.SPT:3: @CHOICE: an answer after an empty one"},
      {"YES, " + std::string(47, 'X') + ", \"\", \"\"", "DIBEGIN.SPT:3: @CHOICE: the answer \"XXXX"},
  };
  for (const auto& c : cases) {
    StoryGame game("@CHOICE, A, " + c.answers);
    const RunResult run = game.Play("ENTER\n");
    EXPECT_EQ(run.status, 1) << c.answers;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.answers << ": " << run.err;
  }
}

// A changed cell is drawn at once, holds when the map is loaded again and is saved; a game
// without the line skips the word.
TEST(Story, AChangedCellIsDrawnKeptAndSaved) {
  // @SETCELL comes before @SAVEDISK, so the change is part of the save made in the same talk.
  const std::string people = "!NPC\n!NPSCRIPT, 5, 4\n@SETCELL, 2, 2, 0\n@SAVEDISK\n!ENDSCRIPT\n#NPC\n";
  for (const bool story : {true, false}) {
    StoryGame game("", story, people);
    // The shot stands between the two ENTER presses of the talk: the script has changed the cell,
    // and no reload of the map has had a chance to redraw it.
    ASSERT_EQ(game.Run(kNewGame + "ENTER\n" + game.Shot("changed") + "ENTER\n").status, 0);
    // Tile code 0 shows as colour 0 here, while a game that skips the word keeps its grass.
    EXPECT_EQ(TileColour(game.ShotFrame("changed"), 2, 2), story ? 0 : kGrassColour) << story;
    const std::string save = game.ReadBytes(kSave);
    if (!story) {
      EXPECT_EQ(save.find("CELLS"), std::string::npos);
      continue;
    }
    // The cell's record holds the map file, the map's heading, the column, the row and the new
    // tile code. Both file and heading are needed, because one file can hold several maps.
    EXPECT_EQ(save.substr(save.find("\"!CELLS\"")),
              "\"!CELLS\",1\r\n\"DATA\\MAPS\\TOWN.MAP\",\"!TOWN\",2,2,0\r\n");
    const RunResult run = game.Run(kContinue + game.Shot("continued") + game.State("state"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(TileColour(game.ShotFrame("continued"), 2, 2), 0);
    // The neighbouring cell shows that the map itself was loaded as usual and the one cell changed
    // on top of it.
    EXPECT_EQ(TileColour(game.ShotFrame("continued"), 3, 2), kGrassColour);
    // A saved game written before the game changed cells continues with none changed.
    game.WriteBytes(kSave, save.substr(0, save.find("\"!CELLS\"")));
    ASSERT_EQ(game.Run(kContinue + game.Shot("before")).status, 0);
    EXPECT_EQ(TileColour(game.ShotFrame("before"), 2, 2), kGrassColour);
  }
}

// A step script runs each time the hero steps onto its cell, and can test a value to run once; a
// game without the line never runs it. The hero starts at (5, 5).
TEST(Story, AStepScriptRunsWhenTheHeroStepsOntoItsCell) {
  const std::string people =
      "!NPC\n!STEPSCRIPT, 5, 3\n@ADD, STEPS, 1\n@IF, ONCE, =, 0\n@SET, ONCE, 1\n@ADD, FIRST, 1\n@END\n"
      "!ENDSCRIPT\n!STEPSCRIPT, 9, 9\n@SET, ELSEWHERE, 1\n!ENDSCRIPT\n#NPC\n";
  for (const bool story : {true, false}) {
    StoryGame game("", story, people);
    // The path is (5, 4), (5, 3), (5, 4), (5, 3), so the script's cell is entered twice: STEPS
    // reaches 2, while ONCE lets FIRST be added to on the first visit alone. ELSEWHERE must be
    // absent, as (9, 9) is not on the path.
    const RunResult run = game.Play("UP\nUP\nDOWN\nUP\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(game.Values(), story ? R"({"FIRST":1,"ONCE":1,"STEPS":2})" : "") << story;
  }
}

// A step finds its step scripts as a scan of the people block from the map's heading finds them,
// though the block is scanned only for a step onto a cell where one stands: what that scan would
// read otherwise for some cell, or fail on, is read so at every step. The hero starts at (5, 5);
// a step script at (5, 4) sets B.
TEST(Story, AStepFindsItsScriptsAsAScanOfThePeopleBlockDoes) {
  std::string grid;
  // A map of 240 open cells, 20 to a row and so 12 rows. The twentieth cell of a row ends the line
  // where the others put a comma.
  for (int cell = 0; cell < 240; ++cell) grid += cell % 20 < 19 ? "-1," : "-1\n";
  const std::string b = "!STEPSCRIPT, 5, 4\n@SET, B, 1\n!ENDSCRIPT\n";
  // A record's row is read only when its column matches the hero's. Going UP to (5, 4) passes over
  // the record at column 9, whose 99999 goes unread; four steps RIGHT lead to column 9, where it
  // is read and overflows. In the third case the first record's row would be the word !STEPSCRIPT;
  // left unread, it opens the next record. In the last case the people text closes the town and
  // adds a whole second map: the first step loads CAVE, and the second must find the script at (5,
  // 3) under that heading.
  const struct {
    const char* name;
    std::string people, keys;
    std::string values;  // or the failure's words
  } cases[] = {
      {"a row past the 16-bit range, in another column",
       "!NPC\n!STEPSCRIPT, 9, 99999\n!ENDSCRIPT\n" + b + "#NPC\n", "UP\n", R"({"B":1})"},
      {"a row past the 16-bit range, in the column stepped onto",
       "!NPC\n!STEPSCRIPT, 9, 99999\n!ENDSCRIPT\n" + b + "#NPC\n", "RIGHT\nRIGHT\nRIGHT\nRIGHT\n",
       "number overflow: 99999"},
      {"a row that is a record's word, in another column", "!NPC\n!STEPSCRIPT, 9, " + b + "#NPC\n", "UP\n",
       R"({"B":1})"},
      {"the scripts of the map the hero is on, of the same file",
       "!NPC\n!STEPSCRIPT, 5, 4\n@INITMAP, DATA\\MAPS\\TOWN.MAP, CAVE\n@DRAWMAP\n!ENDSCRIPT\n#NPC\n!CAVE\n" +
           grid +
           "!FIGHTING, 0\n!NORTH, \"\"\n!EAST, \"\"\n!SOUTH, \"\"\n!WEST, \"\"\n!NPC\n!STEPSCRIPT, 5, "
           "3\n@SET, "
           "CAVE, 1\n!ENDSCRIPT\n#NPC\n",
       "UP\nUP\n", R"({"CAVE":1})"},
  };
  for (const auto& c : cases) {
    StoryGame game("", true, c.people);
    const RunResult run = game.Play(c.keys);
    // An expected object starts with a brace, and anything else is the wording of a failure; this
    // one field thus also decides which status is expected.
    if (c.values.starts_with("{")) {
      EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
      EXPECT_EQ(game.Values(), c.values) << c.name;
    } else {
      EXPECT_EQ(run.status, 1) << c.name;
      EXPECT_NE(run.err.find(c.values), std::string::npos) << c.name << ": " << run.err;
    }
  }
}

// An entry script runs when play starts on the map and when it goes on there from a saved game.
TEST(Story, AnEntryScriptRunsWhenPlayStartsOrGoesOnOnItsMap) {
  const std::string people =
      "!NPC\n!ENTRYSCRIPT\n@ADD, ENTERED, 1\n!ENDSCRIPT\n!NPSCRIPT, 5, 4\n@SAVEDISK\n!ENDSCRIPT\n#NPC\n";
  for (const bool story : {true, false}) {
    StoryGame game("", story, people);
    // The entry script runs once as play starts, and the talk at (5, 4) then saves ENTERED as 1.
    // Continuing below runs it again on top of the saved value: 1 + 1 = 2.
    ASSERT_EQ(game.Play("ENTER\nENTER\n").status, 0);
    EXPECT_EQ(game.Values(), story ? R"({"ENTERED":1})" : "") << story;
    const RunResult run = game.Run(kContinue + game.State("state"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(game.Values(), story ? R"({"ENTERED":2})" : "") << story;
  }
}

TEST(Story, TheStorysEntriesOfTheDefinition) {
  // Entries are counted from 1 within their section. MONEY with an empty name and MONEY with no
  // operand are separate failures with separate messages.
  const struct {
    std::string file, message;
  } cases[] = {
      {"!STORY\nWEALTH, GOLD\n",
       "section !STORY, entry 1 (WEALTH): unknown entry: the story's entries are MONEY and ITEMS FULL"},
      {"!STORY\nMONEY, \"\"\n", "section !STORY, entry 1 (MONEY): the money without its value's name"},
      {"!STORY\nMONEY\n", "section !STORY, entry 1 (MONEY): the entry ends before its value's name"},
  };
  for (const auto& c : cases) {
    StoryGame game("");
    game.WriteText("DATA\\STARTUP\\GAMEDEF.DAT", c.file);
    const RunResult run = game.Play();
    EXPECT_EQ(run.status, 1) << c.file;
    // The error output is compared whole, so the message must be a single line with the program's
    // name and the file before it, and nothing after it.
    EXPECT_EQ(run.err, "zododuri: DATA\\STARTUP\\GAMEDEF.DAT: " + c.message + "\n");
  }
}

// lint knows the words in a game that asks for them and reads their operands; in any other game
// they are unknown command words, as the game skips them.
TEST(Story, LintKnowsTheWordsOnlyInAGameThatAsks) {
  for (const bool story : {true, false}) {
    StoryGame game("@SET, A, 1\n@IF, A, =, 1\n@WRITE, 2, 3, HI\n@END", story);
    Linter lint(game.dir);
    std::vector<std::string> lines = lint.Run();
    // The fixture's other files may have findings of their own; just those about the start script
    // matter here.
    std::erase_if(lines,
                  [](const std::string& line) { return line.find("DIBEGIN.SPT") == std::string::npos; });
    if (story) {
      // The text after << is evaluated only when the check fails, so front() is reached only with
      // at least one line present.
      EXPECT_EQ(lines, std::vector<std::string>{}) << lines.front();
    } else {
      ASSERT_FALSE(lines.empty());
      EXPECT_NE(lines[0].find("unknown command word \"@SET\""), std::string::npos) << lines[0];
    }
  }
}

// lint's warnings of a story, each naming the file and the line: the lines lint gives for the game
// with the case's scripts beyond those it gives for the same game without them.
TEST(Story, LintWarnsOfWhatTheStoryGetsWrong) {
  const std::string begin = "DATA/STARTUP/DIBEGIN.SPT:", town = "DATA/MAPS/TOWN.MAP:";
  const std::string steps = "!NPC\n!STEPSCRIPT, 0, 0\n@SET, A, 1\n!ENDSCRIPT\n#NPC\n";
  const std::string none = "!NPC\n#NPC\n";
  std::string deep = "@SET, A, 0\n";
  for (int i = 0; i < 17; ++i) deep += "@IF, A, =, 0\n";
  for (int i = 0; i < 17; ++i) deep += "@END\n";
  // A box open at a test whose branch closes it (lines 3 to 7).
  const std::string box = "@SET, A, 1\n@DIALOGBOX\n@IF, A, =, 1\n@KEY\n@KILLBOX\n";
  const std::string initMap = "@INITMAP, DATA\\MAPS\\TOWN.MAP, TOWN\n";
  const struct {
    const char* name;
    std::string commands;
    std::string line;  // "" for no warning
    std::string people = "!NPC\n#NPC\n";
    std::string tune = "";  // DATA\TUNES\T.TUN
    bool wall = false;      // the cell (0, 0) of the map a wall
  } cases[] = {
      {"a value tested, never set", "@IF, NEVER, =, 0\n@END",
       begin + "3: the value \"NEVER\" is tested, but no script sets it: it is always 0"},
      {"a value set, then tested", "@SET, A, 1\n@IF, A, =, 1\n@END", ""},
      {"a value set by a choice", "@CHOICE, A, YES, NO, \"\", \"\"\n@IF, A, =, 1\n@END", ""},
      {"a value set by a step script", "@IF, STEPPED, =, 1\n@END", "",
       "!NPC\n!STEPSCRIPT, 5, 3\n@ADD, STEPPED, 1\n!ENDSCRIPT\n#NPC\n"},
      {"a block without its end", "@SET, A, 1\n@IF, A, =, 0\n@SET, B, 1",
       begin + "4: the block opened here has no @END before !ENDSCRIPT"},
      {"an else without its test", "@ELSE", begin + "3: @ELSE without its test"},
      {"blocks nested too deep", deep, begin + "20: @IF: blocks nested deeper than 16"},
      {"an end without its test", "@SET, A, 1\n@IF, A, =, 0\n@END\n@END", begin + "6: @END without its test"},
      {"a choice of one answer", "@CHOICE, A, YES, \"\", \"\", \"\"",
       begin + "3: \"@CHOICE\": a choice needs two to four answers (see docs/authoring.md#choice)"},
      {"a choice with too many answers", "@CHOICE, A, ONE, TWO, THREE, FOUR, FIVE",
       begin + "3: \"@CHOICE\" has more than four answers: \"FIVE\" is read as the next command word"},
      {"a choice with an answer too long", "@CHOICE, A, YES, " + std::string(47, 'N') + ", \"\", \"\"",
       begin + "3: \"@CHOICE\": the answer \"NNNN"},
      {"a choice with an answer after an empty one", "@CHOICE, A, YES, \"\", NO, \"\"",
       begin + "3: \"@CHOICE\": an answer after an empty one"},
      {"a choice's letters", "@CHOICE, A, YES, \"NO~\", \"\", \"\"", begin + "3: no letter for \"~\""},
      {"a step script off the map", "",
       town + "22: the step script is off the map: the hero never steps there (step script at (20, 3) of map "
              "\"!TOWN\")",
       "!NPC\n!STEPSCRIPT, 20, 3\n@SET, A, 1\n!ENDSCRIPT\n#NPC\n"},
      {"a step script on a wall", "",
       town + "22: the step script stands on a cell the hero cannot walk onto (tile code 0), and no @SETCELL "
              "opens it",
       steps, "", true},
      {"a step script on a wall that a changed cell opens",
       "@INITMAP, DATA\\MAPS\\TOWN.MAP, TOWN\n@SETCELL, 0, 0, -1", "", steps, "", true},
      {"a step script's commands", "",
       town +
           "23: unknown command word \"@WRTIE\" (see docs/authoring.md#commands) (step script at (1, 1) of "
           "map \"!TOWN\")",
       "!NPC\n!STEPSCRIPT, 1, 1\n@WRTIE\n!ENDSCRIPT\n#NPC\n"},
      {"an entry script's commands", "",
       town + "23: \"@GIVE\": no item \"SWORD\" in the game's catalogue (entry script of map \"!TOWN\")",
       "!NPC\n!ENTRYSCRIPT\n@GIVE, SWORD\n!ENDSCRIPT\n#NPC\n"},
      {"a test of the free slots, by the empty name", "@IFITEM, \"\", >, 0\n@SET, A, 1\n@END", ""},
      {"a gift of the empty name", "@GIVE, \"\"",
       begin + "3: \"@GIVE\": no item \"\" in the game's catalogue"},
      {"a changed cell off the map", "@INITMAP, DATA\\MAPS\\TOWN.MAP, TOWN\n@SETCELL, 0, 12, 0",
       begin + "4: \"@SETCELL\" at (0, 12) is off the map"},
      {"a tune it reads, its LF line ends as good as CR LF", "@TUNE, DATA\\TUNES\\T.TUN", "", none,
       "TEMPO 90\nC4 D4/8 R/8\n"},
      {"a tune it cannot read", "@TUNE, DATA\\TUNES\\T.TUN", "DATA/TUNES/T.TUN:2: \"H4\" is no note", none,
       "C4\r\nC4 H4\r\n"},
      {"a tune note out of range", "@TUNE, DATA\\TUNES\\T.TUN",
       "DATA/TUNES/T.TUN:1: the note \"A9\" is out of range: notes run from C2 to B8 (see "
       "docs/authoring.md#tunes-of-your-own)",
       none, "A9\n"},
      {"a missing tune", "@TUNE, DATA\\TUNES\\NONE.TUN", begin + "3: cannot open \"DATA\\TUNES\\NONE.TUN\""},
      {"a tune out of the game", "@TUNE, ..\\T.TUN",
       begin + "3: the path \"..\\T.TUN\" leaves the game directory"},
      // The game ends there only when the block runs: lint reads on.
      {"an end of the game in a block", "@SET, A, 1\n@IF, A, =, 1\n@TERMINATE\n@END\n@KILLBOX",
       begin + "7: \"@KILLBOX\" with no dialog box open"},
      // Each branch starts from the state at the test, and the end joins both: what is open in one
      // branch only counts as open for a command that needs it.
      {"a box closed in both branches", box + "@ELSE\n@KEY\n@KILLBOX\n@END", ""},
      {"a box closed in both branches, closed again", box + "@ELSE\n@KEY\n@KILLBOX\n@END\n@KILLBOX",
       begin + "12: \"@KILLBOX\" with no dialog box open"},
      {"a box closed in the test's branch only", box + "@END\n@KILLBOX", ""},
      {"a box closed in the else branch only", box + "@ELSE\n@KEY\n@END\n@KILLBOX", ""},
      {"a box opened in neither branch", "@SET, A, 1\n@IF, A, =, 1\n@KEY\n@ELSE\n@KEY\n@END\n@KILLBOX",
       begin + "9: \"@KILLBOX\" with no dialog box open"},
      {"a box never opened in a block without an else", "@SET, A, 1\n@IF, A, =, 1\n@KEY\n@END\n@KILLBOX",
       begin + "7: \"@KILLBOX\" with no dialog box open"},
      {"a box closed in each of nested branches",
       "@SET, A, 1\n@DIALOGBOX\n@IF, A, =, 1\n@IF, A, =, "
       "2\n@KILLBOX\n@ELSE\n@KILLBOX\n@END\n@ELSE\n@KILLBOX\n@END",
       ""},
      {"a box closed in each of nested branches, closed again",
       "@SET, A, 1\n@DIALOGBOX\n@IF, A, =, 1\n@IF, A, =, "
       "2\n@KILLBOX\n@ELSE\n@KILLBOX\n@END\n@ELSE\n@KILLBOX\n@"
       "END\n@KILLBOX",
       begin + "14: \"@KILLBOX\" with no dialog box open"},
      {"a box opened only in a branch that ends the game",
       "@SET, A, 1\n@IF, A, =, 1\n@DIALOGBOX\n@TERMINATE\n@END\n@KILLBOX",
       begin + "8: \"@KILLBOX\" with no dialog box open"},
      {"a map loaded in each branch",
       "@SET, A, 1\n@IF, A, =, 1\n" + initMap + "@ELSE\n" + initMap + "@END\n@DRAWMAP", ""},
      {"a map loaded in the test's branch, drawn in the else",
       "@SET, A, 1\n@IF, A, =, 1\n" + initMap + "@ELSE\n@DRAWMAP\n@END",
       begin + "7: \"@DRAWMAP\" with no map loaded"},
  };
  const auto lint = [](const StoryGame& game) {
    Linter linter(game.dir);
    return linter.Run();
  };
  const StoryGame plain("");
  // What lint says of the bare fixture game, gathered once; it is taken away from each case's
  // result below.
  const std::vector<std::string> before = lint(plain);
  for (const auto& c : cases) {
    StoryGame game(c.commands, true, c.people);
    // Written as bytes, so the tune keeps the line ends its case spells out, LF in one and CR LF
    // in another.
    if (!c.tune.empty()) game.WriteBytes("DATA\\TUNES\\T.TUN", c.tune);
    if (c.wall) {
      std::string map = game.ReadBytes(kTownMap);
      // The searched text is 5 + 2 + 2 = 9 characters and so is its replacement, so the file keeps
      // its length and the first cell alone turns from -1 to 0.
      map.replace(map.find("!TOWN\r\n-1"), 9, "!TOWN\r\n 0");
      game.WriteBytes(kTownMap, map);
    }
    std::vector<std::string> lines = lint(game);
    // A line is dropped when its whole text, line number included, is also in the bare game's
    // result; a nonzero count serves as true.
    std::erase_if(lines,
                  [&](const std::string& line) { return std::count(before.begin(), before.end(), line); });
    if (c.line.empty()) {
      EXPECT_EQ(lines, std::vector<std::string>{}) << c.name;
      continue;
    }
    // Exactly one finding is wanted, so a case also fails when its mistake sets off a second
    // warning. The message is built on failure alone, and lines[1] is read only when there are two
    // lines or more.
    ASSERT_EQ(lines.size(), 1u) << c.name << ": " << (lines.empty() ? "none" : lines[0] + "\n" + lines[1]);
    // rfind from position 0 tests for a prefix, which is why a case may leave out the end of a
    // long warning.
    EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << c.name << ": " << lines[0];
  }
}

}  // namespace
