// The start-script runner, end to end through the headless host.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/fixture.h"

namespace {

// The second command sets the hero to 5, 7 even with a space before its comma. The lower-case line
// is not a command, so its 1, 1, NORTH are passed over as plain words, as is the extra start
// marker at the end.
TEST(StartScript, ModLocationPadsTheFacingAndLowerCaseWordsAreSkipped) {
  FixtureGame game;
  game.WriteIntro(
      "@modlocation, 1, 1, NORTH\n"
      "@MODLOCATION , 5, 7, EAST\n"
      "!STARTSCRIPT\n");
  const auto state = game.dir / "state.json";
  // The first ENTER answers the wait for a key before the intro, so STATE writes the game as the
  // finished script left it.
  const RunResult run = game.Run("ENTER\nSTATE " + state.string() + "\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string json = ReadFile(state);
  EXPECT_NE(json.find("\"heroX\":5,\"heroY\":7,\"facing\":\"EAST \""), std::string::npos) << json;
}

// 40000 stops a run with "number overflow" when it is read (see Failures), so status 0 and heroX
// still 0 show that reading ended at the marker.
TEST(StartScript, ItemsAfterTheEndAreNeverRead) {
  FixtureGame game;
  game.WriteText("DATA\\STARTUP\\INTRO.SPT",
                 "notes, \"anything\"\n!STARTSCRIPT\n!ENDSCRIPT\n@MODLOCATION, 40000, 1, EAST\n");
  const auto state = game.dir / "state.json";
  const RunResult run = game.Run("ENTER\nSTATE " + state.string() + "\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadFile(state).find("\"heroX\":0,"), std::string::npos);
}

TEST(StartScript, OperandsAreNeverTakenForMarkers) {
  FixtureGame game;
  // "!ENDSCRIPT" as the facing operand is an operand; the list goes on to the real end.
  game.WriteIntro("@MODLOCATION, 3, 4, !ENDSCRIPT\n@MODLOCATION, 6, 8, WEST");
  const auto state = game.dir / "state.json";
  const RunResult run = game.Run("ENTER\nSTATE " + state.string() + "\n");
  EXPECT_EQ(run.status, 0) << run.err;
  // If the first command's operand had ended the list, the hero would not have reached 6, 8.
  EXPECT_NE(ReadFile(state).find("\"heroX\":6,\"heroY\":8,\"facing\":\"WEST \""), std::string::npos);
}

// In the last case @MODLOCATION needs three operands: it takes 1, then !ENDSCRIPT as the second,
// and the file ends before a third.
TEST(StartScript, Failures) {
  const struct {
    const char* name;
    std::string script;
    std::string message;
  } cases[] = {
      {"overflow", "X\n!STARTSCRIPT\n@MODLOCATION, 40000, 1, EAST\n!ENDSCRIPT\n", "number overflow"},
      {"no start marker", "@MODLOCATION, 1, 1, EAST\n", "past end of file"},
      {"no end marker", "!STARTSCRIPT\n@MODLOCATION, 1, 1, EAST\n", "past end of file"},
      {"operands run into the end", "!STARTSCRIPT\n@MODLOCATION, 1\n", "past end of file"},
  };
  for (const auto& c : cases) {
    FixtureGame game;
    game.WriteText("DATA\\STARTUP\\INTRO.SPT", c.script);
    const RunResult run = game.Run("ENTER\nENTER\n");
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find("INTRO.SPT"), std::string::npos) << c.name << ": " << run.err;
  }
}

// A text that cannot be drawn is named with the script's file, its line and the text, not only
// with what the drawing knows (a rectangle, a letter's file).
TEST(StartScript, ATextThatCannotBeDrawnNamesTheScriptLineAndText) {
  // The first text fails at the letter that would span x 318 to 324 on a screen 320 wide; its y is
  // row 17 times 9, or 153. The second fails because the fixture's font has no file for "(".
  const struct {
    const char* command;
    std::string message;
  } cases[] = {
      {"@WRITE, 2, 17, \"A TEXT TOO LONG FOR THE WIDTH OF THE SCREEN, FAR TOO LONG\"",
       "DATA\\STARTUP\\INTRO.SPT:4: @WRITE 2, 17, \"A TEXT TOO LONG FOR THE WIDTH OF THE SCREEN, FAR TOO "
       "LONG\": image off the screen: 6x9 at (318,153)"},
      {"@WRITE, 2, 17, \"HELLO (YOU)\"",
       "DATA\\STARTUP\\INTRO.SPT:4: @WRITE 2, 17, \"HELLO (YOU)\": cannot open file: \"DATA\\FONT\\(.LTR\""},
  };
  for (const auto& c : cases) {
    FixtureGame game;
    game.AddFont();
    game.WriteText("DATA\\STARTUP\\INTRO.SPT",
                   std::string("INTRO\n!STARTSCRIPT\n@DIALOGBOX\n") + c.command + "\n!ENDSCRIPT\n");
    const RunResult run = game.Run("ENTER\nENTER\n");
    EXPECT_EQ(run.status, 1) << c.command;
    EXPECT_EQ(run.err, "zododuri: " + c.message + "\n") << c.command;
  }
}

// A fixture has no INTRO.SPT until a test writes one.
TEST(StartScript, MissingScriptIsNamed) {
  FixtureGame game;
  const RunResult run = game.Run("ENTER\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("DATA\\STARTUP\\INTRO.SPT"), std::string::npos) << run.err;
}

}  // namespace
