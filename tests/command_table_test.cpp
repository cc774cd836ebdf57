// The command table is the one description of the script commands: a command added to it alone is
// run by the runners, told by the trace and checked by lint, with no other place to edit.
#include <gtest/gtest.h>

#include <algorithm>

#include "backends/headless/headless_host.h"
#include "flow/flow.h"
#include "support/fixture.h"
#include "zodotool/lint.h"

namespace {

// A command the game does not have: it draws its text as "@WRITE" does.
Command Shout() {
  return {.word = "@SHOUT",
          .operands = {Operand::Column, Operand::Row, Operand::Text},
          .effect = [](ScriptView g, const Operands& o) {
            DrawFontText(g, o.Number(0), o.Number(1), o.Text(2));
          }};
}

// The opening shouts once on the screen and once past its right edge (its column 53 is off it).
struct ShoutingGame : FixtureGame {
  ShoutingGame() {
    AddFont();
    WriteIntro("@SHOUT, 2, 3, HI\n@SHOUT, 51, 4, FAR\n");
  }
};

std::vector<std::string> Lint(const ShoutingGame& fixture, bool withShout) {
  Linter lint(fixture.dir);
  if (withShout) lint.game.commands.commands.push_back(Shout());
  std::vector<std::string> lines = lint.Run();
  std::erase_if(lines, [](const std::string& line) { return line.rfind("DATA/STARTUP/INTRO.SPT", 0) != 0; });
  return lines;
}

TEST(CommandTable, ACommandAddedToTheTableIsRunTracedAndLinted) {
  const ShoutingGame fixture;

  HeadlessHost host(HeadlessOptions{});
  Game game;
  game.services.host = &host;
  game.services.files.gameDir = fixture.dir;
  game.services.trace = true;
  game.commands.commands.push_back(Shout());
  testing::internal::CaptureStderr();
  OpenScreen(game.services.screen);
  std::string failure;
  try {
    RunStartScript(game, "DATA\\STARTUP\\INTRO.SPT");
  } catch (const FatalError& error) {
    failure = error.message;
  }
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_EQ(TextAt(game.services.screen.pixels, 2, 3), "HI");
  // The text past the edge ends the game, as lint warns below.
  EXPECT_EQ(failure,
            "DATA\\STARTUP\\INTRO.SPT:4: @SHOUT 51, 4, \"FAR\": image off the screen: 6x9 at (318,36)");
  EXPECT_NE(trace.find("trace: DATA\\STARTUP\\INTRO.SPT:3: @SHOUT 2, 3, \"HI\"\n"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find("trace: DATA\\STARTUP\\INTRO.SPT:4: @SHOUT 51, 4, \"FAR\"\n"), std::string::npos)
      << trace;

  // lint reads the operands by the table and checks the text where the command draws it.
  EXPECT_EQ(
      Lint(fixture, true),
      std::vector<std::string>{"DATA/STARTUP/INTRO.SPT:4: the text \"FAR\" at column 51, row 4 runs off the "
                               "screen at its letter \"R\" (see docs/authoring.md#screen)"});
  // Without the table's line the word is unknown to it.
  EXPECT_EQ(
      Lint(fixture, false),
      std::vector<std::string>{
          "DATA/STARTUP/INTRO.SPT:3: unknown command word \"@SHOUT\" (see docs/authoring.md#commands)"});
}

// The runner's "not available yet" and the world's "no battle available" are for games built
// without the layers above; the program's wiring leaves neither to meet.
TEST(CommandTable, TheProgramsWiringLeavesNoEffectAndNoFieldActionEmpty) {
  Game game;
  WireGame(game);
  // A block's words have no effect of their own: a test has its verdict, an else or end none.
  for (const Command& command : game.commands.commands) {
    if (command.block == Block::None) {
      EXPECT_TRUE(command.effect) << command.word;
    }
    EXPECT_EQ(static_cast<bool>(command.test), command.block == Block::Test) << command.word;
  }
  EXPECT_TRUE(game.field.battle);
  EXPECT_TRUE(game.field.talk);
  EXPECT_TRUE(game.field.statusMenu);
}

}  // namespace
