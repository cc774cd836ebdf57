// The comforts a game may ask for in its GAMEDEF.DAT (section !COMFORTS), end to end through the
// headless host: each changes what the game does only with its line, and the same run without
// the line plays as the engine always has.
#include <gtest/gtest.h>

#include <functional>

#include "support/explore_fixture.h"
#include "support/fixture.h"

namespace {

// A game with a long introduction that writes A, then B at its end, a title whose first label is
// NEW GAME drawn over what the introduction left, and a map.
struct ComfortGame : ExploreGame {
  explicit ComfortGame(const std::string& comfort) : ExploreGame("!NPC\n#NPC\n") {
    WriteIntro("@WRITE, 0, 0, A\n@DELAY-A, 100\n@MUSIC\n@WRITE, 1, 0, B");
    WriteText("DATA\\STARTUP\\TITLE.SPT", "!STARTSCRIPT\n@WRITE, 16, 12, NEW GAME\n!ENDSCRIPT\n");
    if (!comfort.empty()) WriteText("DATA\\STARTUP\\GAMEDEF.DAT", "!COMFORTS\n" + comfort + "\n");
  }
};

bool AtTitle(const Frame& frame) { return TextAt(frame, 16, 12) == "NEW GAME"; }
// At the title, the introduction cut short: its screen cleared, its B never written.
bool SkippedToTitle(const Frame& frame) { return AtTitle(frame) && TextAt(frame, 0, 0).empty(); }

struct ComfortCase {
  const char* name;
  const char* line;
  std::string input;                                            // SHOT "end" is taken after it
  std::function<bool(const ComfortGame&, const Frame&)> asked;  // what the comfort does
};

void PrintTo(const ComfortCase& c, std::ostream* out) { *out << c.name; }

class Comfort : public testing::TestWithParam<ComfortCase> {};

TEST_P(Comfort, ChangesTheGameOnlyWithItsLine) {
  const ComfortCase& c = GetParam();
  for (const bool on : {true, false}) {
    ComfortGame game(on ? c.line : "");
    const RunResult run = game.Run(c.input + game.Shot("end") + game.State("end"));
    ASSERT_EQ(run.status, 0) << (on ? "on: " : "off: ") << run.err;
    EXPECT_EQ(c.asked(game, game.ShotFrame("end")), on) << (on ? "with the line" : "without it");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Comforts, Comfort,
    testing::Values(
        // Escape at the first wait: straight to the title.
        ComfortCase{"EscapeAtTheFirstWaitSkipsTheIntroduction", "ESCAPE SKIPS INTRODUCTION", "ESC\n",
                    [](const ComfortGame&, const Frame& f) { return SkippedToTitle(f); }},
        // Escape typed during the delay ends it, and the Down typed before it never reaches the
        // title (its cursor stays on the first row and the intro's B is never drawn).
        ComfortCase{"EscapeDuringTheDelaySkipsTheRest", "ESCAPE SKIPS INTRODUCTION",
                    "ENTER\nWAIT 20\nTYPE DOWN\nTYPE ESC\nWAIT 5\n",
                    [](const ComfortGame&, const Frame& f) {
                      return SkippedToTitle(f) && At(f, 85, 108) == 14 && At(f, 85, 124) != 14;
                    }},
        // Escape opens the status menu; with the line a second Escape closes it.
        ComfortCase{"EscapeClosesTheStatusMenu", "ESCAPE CLOSES STATUS", kNewGame + "ESC\nESC\n",
                    [](const ComfortGame&, const Frame& f) { return TileColour(f, 10, 2) == kGrassColour; }},
        ComfortCase{"ContinueWithoutASaveSaysSo", "CONTINUE SAYS NO SAVE", "ENTER\nENTER\nDOWN\nENTER\n",
                    [](const ComfortGame&, const Frame& f) { return TextAt(f, 20, 17) == "NO SAVED GAME"; }}),
    [](const testing::TestParamInfo<ComfortCase>& param) { return param.param.name; });

// The introduction's delays poll the keyboard for Escape; an input script's SHOT after the key
// that starts it is still taken where the game itself next polls, at the wait after the
// introduction (with B written), as it is without the line.
TEST(Comforts, AProbeWaitsForTheGamesOwnPollWhileTheIntroductionIsSkippable) {
  for (const char* line : {"ESCAPE SKIPS INTRODUCTION", ""}) {
    ComfortGame game(line);
    const RunResult run = game.Run("ENTER\n" + game.Shot("intro") + "ENTER\n");
    ASSERT_EQ(run.status, 0) << line << ": " << run.err;
    EXPECT_EQ(TextAt(game.ShotFrame("intro"), 0, 0), "AB") << line;
  }
}

}  // namespace
