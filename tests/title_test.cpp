// The program's start and the title screen's menu, end to end through the headless host.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/explore_fixture.h"
#include "support/fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t kCursorColour = 14;
constexpr int kCursorX = 85;
const int kRows[] = {108, 124, 140};

// A title screen with its three labels and a cursor of 10 x 9 pixels, before a game that
// reaches the exploration loop.
struct TitleGame : ExploreGame {
  TitleGame() : ExploreGame("!NPC\n#NPC\n") {
    WriteText("DATA\\STARTUP\\TITLE.SPT",
              "!STARTSCRIPT\n@WRITE, 16, 12, NEW GAME\n@WRITE, 16, 14, CONTINUE\n@WRITE, 16, 16, QUIT\n"
              "!ENDSCRIPT\n");
    WriteSolidImage("DATA\\STARTUP\\CURSOR.SPR", 10, 9, kCursorColour);
  }
};

// The row the cursor stands on, judged by its top-left pixel; -1 when none shows.
int CursorRow(const Frame& frame) {
  int found = -1;
  for (int y : kRows) {
    if (At(frame, kCursorX, y) == kCursorColour && At(frame, kCursorX + 9, y + 8) == kCursorColour) {
      if (found != -1) return -2;
      found = y;
    }
  }
  return found;
}

const std::string kToTitle = "ENTER\nENTER\n";

TEST(Title, TheCursorMovesRowByRowAndStopsAtTheEnds) {
  TitleGame game;
  std::string input = kToTitle + game.Shot("top") + "UP\n" + game.Shot("up");
  input += "DOWN\n" + game.Shot("middle") + "DOWN\n" + game.Shot("bottom");
  input += "DOWN\n" + game.Shot("down") + "UP\n" + game.Shot("back");
  const RunResult run = game.Run(input);
  ASSERT_EQ(run.status, 0) << run.err;
  const Frame top = game.ShotFrame("top");
  EXPECT_EQ(CursorRow(top), 108);
  EXPECT_EQ(At(top, 96, 108), FixtureGame::FontColour('N'));  // the title script's label
  EXPECT_EQ(game.ShotFrame("up"), top);
  EXPECT_EQ(CursorRow(game.ShotFrame("middle")), 124);
  const Frame bottom = game.ShotFrame("bottom");
  EXPECT_EQ(CursorRow(bottom), 140);
  EXPECT_EQ(game.ShotFrame("down"), bottom);
  // Each move puts back what the cursor covered: one row up from the bottom is the middle again.
  EXPECT_EQ(game.ShotFrame("back"), game.ShotFrame("middle"));
}

TEST(Title, OnlyAMoveSoundsTheTone) {
  const struct {
    const char* name;
    std::string keys;
    std::string sameSoundAs;  // keys of a run that must leave the same sound; "" for silence
  } cases[] = {
      {"up on the top row", "UP\n", ""},
      {"other keys", "A\nESC\nLEFT\nRIGHT\nF1\nCHAR 9\n", ""},
      {"down on the bottom row", "DOWN*3\n", "DOWN*2\n"},
  };
  for (const auto& c : cases) {
    TitleGame game;
    const fs::path wav = game.dir / "tone.wav";
    const RunResult run = game.Run(kToTitle + c.keys, {"--audio-out", wav.string()});
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    if (c.sameSoundAs.empty()) {
      EXPECT_FALSE(fs::exists(wav)) << c.name;
      continue;
    }
    TitleGame other;
    const fs::path otherWav = other.dir / "tone.wav";
    ASSERT_EQ(other.Run(kToTitle + c.sameSoundAs, {"--audio-out", otherWav.string()}).status, 0);
    ASSERT_TRUE(fs::exists(otherWav));
    EXPECT_EQ(ReadFile(wav), ReadFile(otherWav)) << c.name;
  }
}

TEST(Title, AMoveSoundsThreeHundredHertzForHalfATick) {
  TitleGame game;
  const fs::path wav = game.dir / "tone.wav";
  ASSERT_EQ(game.Run(kToTitle + "DOWN\n", {"--audio-out", wav.string()}).status, 0);
  const std::string bytes = ReadFile(wav);
  ASSERT_GT(bytes.size(), 44u);
  const std::size_t samples = (bytes.size() - 44) / 2;
  EXPECT_NEAR(static_cast<double>(samples), 44100 * 0.5 * kTickSeconds, 1.0);
  // A square wave of 300 Hz changes sign 600 times a second.
  const auto sample = [&](std::size_t k) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[44 + 2 * k]) |
                                     static_cast<unsigned char>(bytes[45 + 2 * k]) << 8);
  };
  int changes = 0;
  for (std::size_t i = 1; i < samples; ++i) {
    if ((sample(i) < 0) != (sample(i - 1) < 0)) ++changes;
  }
  EXPECT_NEAR(changes, 600 * 0.5 * kTickSeconds, 1.5);
}

TEST(Title, OtherKeysAreReadAndIgnored) {
  TitleGame game;
  const RunResult run = game.Run(kToTitle + game.Shot("before") + "A\nz\nESC\nLEFT\nRIGHT\nF1\nBACKSPACE\n" +
                                 game.Shot("after") + "DOWN\n" + game.Shot("moved"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(game.ShotFrame("after"), game.ShotFrame("before"));
  EXPECT_EQ(CursorRow(game.ShotFrame("moved")), 124);
}

TEST(Title, SpaceAndEnterOnNewGameDoTheSame) {
  TitleGame enter, space;
  for (TitleGame* game : {&enter, &space}) {
    const RunResult run = game->Run(kToTitle + (game == &enter ? "ENTER\n" : "SPACE\n") +
                                    game->Shot("explore") + game->State("state"));
    ASSERT_EQ(run.status, 0) << run.err;
  }
  // The opening script's values and map, the hero on it.
  EXPECT_NE(enter.StateJson("state").find("\"hpMax\":30,\"hp\":12,"), std::string::npos);
  EXPECT_NE(enter.StateJson("state").find("\"mapSection\":\"!TOWN\""), std::string::npos);
  EXPECT_EQ(TileColour(enter.ShotFrame("explore"), 5, 5), HeroColour("NORTH"));
  EXPECT_EQ(TileColour(enter.ShotFrame("explore"), 0, 0), kGrassColour);
  EXPECT_EQ(space.StateJson("state"), enter.StateJson("state"));
  EXPECT_EQ(space.ShotFrame("explore"), enter.ShotFrame("explore"));
}

TEST(Title, QuitWipesTheScreenAndEndsWithStatusZero) {
  for (const char* key : {"ENTER", "SPACE"}) {
    TitleGame game;
    // Had the quit row not ended the program, the next key would move the cursor.
    const RunResult run = game.Run(kToTitle + "DOWN*2\n" + key + "\nUP\n");
    EXPECT_EQ(run.status, 0) << key << ": " << run.err;
    EXPECT_EQ(run.screen, Frame{}) << key;
  }
}

TEST(Title, ContinueWithoutASavedGameChangesNothing) {
  const struct {
    const char* name;
    std::string save;  // "-" for no file
  } cases[] = {
      {"no save file", "-"},
      {"flag 0", "\"!SAVE\",0\r\n\"!HP\",42\r\n"},
      // A file without the marker is damaged and says so (save_test.cpp).
      {"empty", ""},
  };
  for (const auto& c : cases) {
    TitleGame game;
    if (c.save != "-") game.WriteBytes("DATA\\SAVE.DAT", c.save);
    std::string input = kToTitle + "DOWN\n" + game.Shot("before") + "ENTER\n" + game.Shot("enter") +
                        "SPACE\n" + game.Shot("space") + "UP\n" + game.Shot("up") + "DOWN*2\n" +
                        game.Shot("down") + "UP*2\nENTER\n" + game.State("new");
    const RunResult run = game.Run(input);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    const Frame before = game.ShotFrame("before");
    EXPECT_EQ(CursorRow(before), 124) << c.name;
    EXPECT_EQ(game.ShotFrame("enter"), before) << c.name;
    EXPECT_EQ(game.ShotFrame("space"), before) << c.name;
    EXPECT_EQ(CursorRow(game.ShotFrame("up")), 108) << c.name;
    EXPECT_EQ(CursorRow(game.ShotFrame("down")), 140) << c.name;
    // New game still works afterwards.
    EXPECT_NE(game.StateJson("new").find("\"hpMax\":30,\"hp\":12,"), std::string::npos) << c.name;
    if (c.save != "-") {
      EXPECT_EQ(game.ReadBytes("DATA\\SAVE.DAT"), c.save) << c.name;
    }
  }
}

TEST(ProgramStart, KeysTypedDuringTheIntroductionAreDropped) {
  TitleGame game;
  game.WriteIntro("@WRITE, 1, 1, INTRO\n@DELAY-A, 3");
  // The screen is black until the first key; DOWN typed while the introduction plays is dropped
  // by the second wait, which takes the ENTER after it.
  const RunResult run = game.Run(game.Shot("black") + "ENTER\nTYPE DOWN\n" + game.Shot("intro") + "ENTER\n" +
                                 game.Shot("title"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(game.ShotFrame("black"), Frame{});
  const Frame intro = game.ShotFrame("intro");
  EXPECT_EQ(At(intro, 6, 9), FixtureGame::FontColour('I'));
  EXPECT_EQ(CursorRow(intro), -1);
  const Frame title = game.ShotFrame("title");
  EXPECT_EQ(CursorRow(title), 108);
  EXPECT_EQ(At(title, 6, 9), FixtureGame::FontColour('I'));  // what the introduction left stays
}

}  // namespace
