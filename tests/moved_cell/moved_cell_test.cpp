// The engine's texts stand where the one table of cells says, for the game and for lint alike:
// this program links a table of its own in place of the game's (present/layout.cpp), with the
// status menu's hero name moved to where it runs off the screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/explore_fixture.h"
#include "zodotool/lint.h"

constexpr TextCells Moved() {
  TextCells cells;
  cells.statusName = {46, 2};  // "ZODODURI" ends at column 53, past the screen's 53 columns
  return cells;
}
const TextCells kTextCells = Moved();

TEST(MovedTextCell, TheGameAndLintBothFollowTheTable) {
  const ExploreGame fixture("");
  // The status menu draws the name at the moved cell: its last letter is off the screen.
  const RunResult run = fixture.Run(kNewGame + "ESC\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("image off the screen: 6x9 at (318,18)"), std::string::npos) << run.err;
  // lint checks the name where the game draws it.
  const std::vector<std::string> lines = LintGame(fixture.dir);
  EXPECT_NE(
      std::find(lines.begin(), lines.end(),
                "DATA/FONT: the text \"ZODODURI\" at column 46, row 2 runs off the screen at its letter "
                "\"I\" (see docs/authoring.md#screen)"),
      lines.end())
      << testing::PrintToString(lines);
}
