// Presentation: font text, the dialog box and screen effects, sprites and pictures. Mostly end to
// end: fixture games whose intro scripts use the commands, checked on .raw screen dumps; the
// timing and the ramp of the fades in process, over a virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <set>

#include "backends/headless/headless_host.h"
#include "support/fixture.h"
#include "support/layers.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Frames built by hand, to compare the dumps with.

// A background with no 0 and no 255, different in every nearby pixel, so that anything drawn or
// restored in the wrong place shows.
std::uint8_t Pattern(int x, int y) { return static_cast<std::uint8_t>(1 + (x * 3 + y * 7) % 250); }

Frame PatternFrame() {
  Frame f{};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) f[y * kScreenWidth + x] = Pattern(x, y);
  }
  return f;
}

void Fill(Frame& f, int x1, int y1, int x2, int y2, std::uint8_t c) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) f[y * kScreenWidth + x] = c;
  }
}

void Outline(Frame& f, int x1, int y1, int x2, int y2, std::uint8_t c) {
  Fill(f, x1, y1, x2, y1, c);
  Fill(f, x1, y2, x2, y2, c);
  Fill(f, x1, y1, x1, y2, c);
  Fill(f, x2, y1, x2, y2, c);
}

// The fixture's letters are 5 x 8 blocks at the top left of their cell.
void Letter(Frame& f, int column, int row, char c) {
  Fill(f, 6 * column, 9 * row, 6 * column + 4, 9 * row + 7, FixtureGame::FontColour(c));
}

void Box(Frame& f) {
  Outline(f, 0, 144, 319, 199, 4);
  Outline(f, 1, 145, 318, 198, 40);
  Outline(f, 2, 146, 317, 197, 4);
  Fill(f, 3, 147, 316, 196, 0);
}

// "" when equal, else the number of differing pixels and the first of them.
std::string Diff(const Frame& actual, const Frame& expected) {
  int count = 0;
  std::string first;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    if (actual[i] == expected[i]) continue;
    if (count++ == 0) {
      char text[64];
      std::snprintf(text, sizeof text, "(%d,%d) is %d, expected %d", static_cast<int>(i % kScreenWidth),
                    static_cast<int>(i / kScreenWidth), actual[i], expected[i]);
      first = text;
    }
  }
  return count ? std::to_string(count) + " pixels differ, first " + first : "";
}

// ---------------------------------------------------------------------------------------------
// Fixture games.

// The pattern as four 160 x 100 pictures, and the commands that show them.
void AddPattern(const FixtureGame& game) {
  for (int q = 0; q < 4; ++q) {
    const int ox = q % 2 * 160, oy = q / 2 * 100;
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 160; ++x) pixels.push_back(Pattern(ox + x, oy + y));
    }
    game.WriteImage("DATA\\PIC\\P" + std::to_string(q) + ".BAN", 160, 100, pixels);
  }
}

const std::string kShowPattern =
    "@BANNER, 0, 0, DATA\\PIC\\P0.BAN\n@BANNER, 160, 0, DATA\\PIC\\P1.BAN\n"
    "@BANNER, 0, 100, DATA\\PIC\\P2.BAN\n@BANNER, 160, 100, DATA\\PIC\\P3.BAN\n";

// A 16 x 16 figure: transparent where (i + j) % 3 == 0, else colours 100-130.
std::uint8_t Figure(int i, int j) { return (i + j) % 3 == 0 ? 0 : static_cast<std::uint8_t>(100 + i + j); }

void AddSprites(const FixtureGame& game) {
  std::vector<std::uint8_t> figure;
  for (int j = 0; j < 16; ++j) {
    for (int i = 0; i < 16; ++i) figure.push_back(Figure(i, j));
  }
  game.WriteMaskedPair("DATA\\SPRITES\\HERO.SPR", "DATA\\SPRITES\\HERO.MSK", 16, 16, figure);
  game.WriteSolidImage("DATA\\SPRITES\\CURSOR.SPR", 16, 16, 0x0f);
}

void DrawFigure(Frame& f, int x, int y) {
  for (int j = 0; j < 16; ++j) {
    for (int i = 0; i < 16; ++i) {
      if (Figure(i, j)) f[(y + j) * kScreenWidth + x + i] = Figure(i, j);
    }
  }
}

// A fixture game with the font, the pattern and the sprites.
struct Scene {
  FixtureGame game;
  Scene() {
    game.AddFont();
    AddPattern(game);
    AddSprites(game);
  }
  // The input that lets the intro run: the start's key, then at each "@KEY" a dump named after
  // it and a key. The run ends at the wait after the intro.
  RunResult Run(const std::string& commands, const std::vector<std::string>& shots = {},
                const std::vector<std::string>& args = {}) {
    game.WriteIntro(commands);
    std::string input = "ENTER\n";
    for (const std::string& shot : shots) input += "SHOT " + (game.dir / shot).string() + "\nENTER\n";
    return game.Run(input, args);
  }
  Frame Dump(const std::string& shot) const { return ReadRaw(game.dir / shot); }
};

// ---------------------------------------------------------------------------------------------
// Font text.

TEST(FontText, LettersTakeSuccessiveCellsOfTheSixByNineGrid) {
  Scene s;
  const RunResult run = s.Run(kShowPattern + "@WRITE, 2, 17, \"ZODODURI'S\"\n@WRITE, 0, 0, coke\n");
  ASSERT_EQ(run.status, 0) << run.err;
  Frame expected = PatternFrame();
  const std::string name = "ZODODURI'S";
  for (std::size_t i = 0; i < name.size(); ++i) Letter(expected, 2 + static_cast<int>(i), 17, name[i]);
  const std::string coke = "COKE";
  for (std::size_t i = 0; i < coke.size(); ++i) Letter(expected, static_cast<int>(i), 0, coke[i]);
  EXPECT_EQ(Diff(run.screen, expected), "");
  // The apostrophe is the tenth letter: x 12 + 9 x 6 = 66 is the S, the APS files at 60.
  EXPECT_EQ(At(run.screen, 60, 153), FixtureGame::FontColour('\''));
  EXPECT_EQ(At(run.screen, 66, 153), FixtureGame::FontColour('S'));
}

TEST(FontText, SpelledOutPunctuationAndTheScreenEdges) {
  Scene s;
  // 53 letters fill a row from column 0 to x 317; row 21 ends at y 197.
  const std::string full(53, 'A');
  const RunResult run = s.Run(kShowPattern + "@WRITE, 3, 5, \"'?!:.,\"\n@WRITE, 0, 21, " + full + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  Frame expected = PatternFrame();
  const std::string marks = "'?!:.,";
  for (std::size_t i = 0; i < marks.size(); ++i) Letter(expected, 3 + static_cast<int>(i), 5, marks[i]);
  for (int i = 0; i < 53; ++i) Letter(expected, i, 21, 'A');
  EXPECT_EQ(Diff(run.screen, expected), "");
}

TEST(FontText, BlanksAndRepeatsLeaveCellsAsTheyWere) {
  Scene s;
  const RunResult run = s.Run(kShowPattern +
                              "@WRITE, 0, 3, XYZ\n@WRITE, 0, 3, \"A B\"\n"     // Y stays under the blank
                              "@WRITE, 4, 8, \"\"\n@WRITE, 4, 8, \"     \"\n"  // nothing at all
                              "@WRITE, 1, 10, HI\n@WRITE, 1, 10, HI\n");       // twice is once
  ASSERT_EQ(run.status, 0) << run.err;
  Frame expected = PatternFrame();
  Letter(expected, 0, 3, 'A');
  Letter(expected, 1, 3, 'Y');
  Letter(expected, 2, 3, 'B');
  Letter(expected, 1, 10, 'H');
  Letter(expected, 2, 10, 'I');
  EXPECT_EQ(Diff(run.screen, expected), "");
}

TEST(FontText, LetterImagesHoldAtMostEightyBytes) {
  Scene s;
  // 4 x 19 = 76 pixels: 80 data bytes, the most that fits.
  s.game.WriteMaskedPair("DATA\\FONT\\W.LTR", "DATA\\FONT\\W.LSH", 4, 19, std::vector<std::uint8_t>(76, 77));
  RunResult run = s.Run("@WRITE, 1, 1, W\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(At(run.screen, 6, 9), 77);
  EXPECT_EQ(At(run.screen, 9, 27), 77);
  // 7 x 11 = 77 pixels: 81 bytes.
  s.game.WriteMaskedPair("DATA\\FONT\\M.LTR", "DATA\\FONT\\M.LSH", 7, 11, std::vector<std::uint8_t>(77, 77));
  run = s.Run("@WRITE, 1, 1, M\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("DATA\\FONT\\M.LTR"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("81"), std::string::npos) << run.err;
}

TEST(FontText, DrawsLetterByLetterUntilAFileIsMissing) {
  Scene s;
  std::filesystem::remove(s.game.PathOf("DATA\\FONT\\Q.LSH"));
  const RunResult run = s.Run(kShowPattern + "@WRITE, 0, 0, AQ\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("DATA\\FONT\\Q.LSH"), std::string::npos) << run.err;
  // A is whole; Q's letter image went on with Or before its mask was looked for.
  EXPECT_EQ(At(run.screen, 0, 0), FixtureGame::FontColour('A'));
  EXPECT_EQ(At(run.screen, 6, 0), Pattern(6, 0) | FixtureGame::FontColour('Q'));
}

// ---------------------------------------------------------------------------------------------
// Dialog box.

TEST(DialogBox, FramesInteriorAndAnExactRestore) {
  Scene s;
  const RunResult run = s.Run(kShowPattern +
                                  "@DIALOGBOX\n@KEY\n"
                                  "@WRITE, 2, 17, HELLO\n@CLRBOX, 1\n@WRITE, 2, 18, BYE\n@KEY\n"
                                  "@KILLBOX\n",
                              {"open.raw", "text.raw"});
  ASSERT_EQ(run.status, 0) << run.err;
  Frame box = PatternFrame();
  Box(box);
  EXPECT_EQ(Diff(s.Dump("open.raw"), box), "");
  Letter(box, 2, 18, 'B');
  Letter(box, 3, 18, 'Y');
  Letter(box, 4, 18, 'E');
  EXPECT_EQ(Diff(s.Dump("text.raw"), box), "");
  EXPECT_EQ(Diff(run.screen, PatternFrame()), "");
}

TEST(DialogBox, ClearLayouts) {
  Scene s;
  // A solid picture over the whole interior shows what each layout blanks.
  s.game.WriteSolidImage("DATA\\PIC\\FILL.BAN", 314, 50, 9);
  const std::string fill = "@BANNER, 3, 147, DATA\\PIC\\FILL.BAN\n";
  const RunResult run = s.Run(kShowPattern + "@DIALOGBOX\n" + fill + "@CLRBOX, 0\n@KEY\n" + fill +
                                  "@CLRBOX, 1\n@KEY\n" + fill + "@CLRBOX, 2\n@KEY\n" + fill + "@CLRBOX, -1\n",
                              {"zero.raw", "one.raw", "two.raw"});
  ASSERT_EQ(run.status, 0) << run.err;
  Frame expected = PatternFrame();
  Box(expected);
  EXPECT_EQ(Diff(s.Dump("one.raw"), expected), "");
  Fill(expected, 3, 147, 46, 196, 9);
  EXPECT_EQ(Diff(s.Dump("zero.raw"), expected), "") << "layout 0 keeps x 3-46";
  Box(expected);
  Fill(expected, 0, 147, 2, 196, 0);
  EXPECT_EQ(Diff(s.Dump("two.raw"), expected), "") << "other layouts blank the left frame too";
  EXPECT_EQ(Diff(run.screen, expected), "") << "layout -1";
}

TEST(DialogBox, SecondOpenDropsTheFirstStrip) {
  Scene s;
  const RunResult run =
      s.Run(kShowPattern + "@DIALOGBOX\n@WRITE, 2, 17, HI\n@KEY\n@DIALOGBOX\n@KILLBOX\n", {"first.raw"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Frame first = s.Dump("first.raw");
  Frame expected = PatternFrame();
  Box(expected);
  Letter(expected, 2, 17, 'H');
  Letter(expected, 3, 17, 'I');
  EXPECT_EQ(Diff(first, expected), "");
  EXPECT_EQ(Diff(run.screen, first), "") << "the close restores the screen of the second open";
}

// ---------------------------------------------------------------------------------------------
// Wipe, fades, waits, the end: end to end.

TEST(Effects, WipeLeavesTheScreenBlack) {
  Scene s;
  const RunResult run = s.Run(kShowPattern + "@DIALOGBOX\n@CLRSCREEN\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Diff(run.screen, Frame{}), "");
}

// Both delays and the wipe, measured on the virtual clock by where --max-ticks stops the run.
// The clock starts at 36000 s, 0.65 of a tick before a tick ends.
TEST(Effects, DelaysAndTheWipeLastTheirTicks) {
  const struct {
    const char* commands;
    int ticks;  // the run passes this many ticks, but not one more
  } cases[] = {
      {"@DELAY-A, 100", 99},  // 0.65 + 99 ticks
      {"@DELAY-A, 1", 0},
      {"@DELAY-A, 0", 0},
      {"@DELAY-A, -5", 0},
      {"@DELAY-B, 2", 18},  // the whole second turns 0.65 ticks after the start, then at 18.65
      {"@DELAY-B, 0", 0},
      {"@DELAY-B, -1", 0},
      {"@CLRSCREEN", 19},  // 20 pauses of one tick, the first 0.65
      {"@TERMINATE", 19},  // the end wipes the screen
  };
  for (const auto& c : cases) {
    Scene s;
    if (c.ticks > 0) {
      EXPECT_EQ(s.Run(c.commands, {}, {"--max-ticks", std::to_string(c.ticks)}).status, 3) << c.commands;
    }
    EXPECT_EQ(s.Run(c.commands, {}, {"--max-ticks", std::to_string(c.ticks + 1)}).status, 0) << c.commands;
  }
}

TEST(Effects, FadeModesAreComparedInUpperCase) {
  Scene s;
  const RunResult run = s.Run(kShowPattern +
                                  "@FADEFONT, 2, 3, HI, white\n@KEY\n"
                                  "@FADEFONT, 2, 3, HI, BLACK\n@KEY\n"
                                  "@FADEFONT, 10, 5, HI, Both\n"
                                  "@FADEFONT, 20, 7, HI, GREY\n",
                              {"white.raw", "black.raw", "both.raw"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Text cell (row 3, column 2) is x 8-15, y 16-23; the text takes two cells.
  const auto cellColours = [](const Frame& f, int row, int column) {
    std::set<int> colours;
    for (int y = 8 * (row - 1); y < 8 * row; ++y) {
      for (int x = 8 * (column - 1); x < 8 * (column + 1); ++x) colours.insert(At(f, x, y));
    }
    return colours;
  };
  EXPECT_EQ(cellColours(s.Dump("white.raw"), 3, 2), (std::set<int>{0, 31}));
  EXPECT_EQ(cellColours(s.Dump("black.raw"), 3, 2), (std::set<int>{0}));
  // BOTH waits for a key in white: the "both.raw" dump is taken at that wait.
  EXPECT_EQ(cellColours(s.Dump("both.raw"), 5, 10), (std::set<int>{0, 31}));
  Frame expected = PatternFrame();
  Fill(expected, 8, 16, 23, 23, 0);
  Fill(expected, 72, 32, 87, 39, 0);
  EXPECT_EQ(Diff(run.screen, expected), "") << "only the faded cells change; GREY prints nothing";
}

TEST(Effects, TerminateEndsTheRunWithoutReadingOn) {
  Scene s;
  // Were the overflowing operand read, the run would fail.
  const RunResult run = s.Run(kShowPattern + "@TERMINATE\n@MODLOCATION, 40000, 1, EAST\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Diff(run.screen, Frame{}), "");
}

// ---------------------------------------------------------------------------------------------
// Sprites and pictures.

const std::string kHero = "DATA\\SPRITES\\HERO.SPR, DATA\\SPRITES\\HERO.MSK";

TEST(Sprites, MaskedSpriteDrawnAndErased) {
  Scene s;
  const RunResult run = s.Run(kShowPattern + "@PUTSPRITE, 100, 50, " + kHero + ", 0, 1, 0\n@KEY\n" +
                                  "@KILLSPRITE, 100, 50, 0, 0\n@KEY\n" + "@PUTSPRITE, 19, 11, " + kHero +
                                  ", 2, 1, 1\n@KEY\n" + "@KILLSPRITE, 19, 11, 2, 1\n",
                              {"drawn.raw", "erased.raw", "corner.raw"});
  ASSERT_EQ(run.status, 0) << run.err;
  Frame expected = PatternFrame();
  DrawFigure(expected, 100, 50);
  EXPECT_EQ(Diff(s.Dump("drawn.raw"), expected), "");
  EXPECT_EQ(Diff(s.Dump("erased.raw"), PatternFrame()), "");
  // Tile (19, 11) is pixel (304, 176); its patch (304,176)-(319,192) comes back whole.
  expected = PatternFrame();
  DrawFigure(expected, 304, 176);
  EXPECT_EQ(Diff(s.Dump("corner.raw"), expected), "");
  EXPECT_EQ(Diff(run.screen, PatternFrame()), "");
}

TEST(Sprites, OverlappingSpritesComeOffInReverseOrder) {
  Scene s;
  const std::string draw =
      "@PUTSPRITE, 100, 50, " + kHero + ", 0, 1, 0\n@PUTSPRITE, 108, 58, " + kHero + ", 1, 1, 0\n";
  const RunResult run =
      s.Run(kShowPattern + draw + "@KILLSPRITE, 108, 58, 1, 0\n@KILLSPRITE, 100, 50, 0, 0\n@KEY\n" + draw +
                "@KILLSPRITE, 100, 50, 0, 0\n@KILLSPRITE, 108, 58, 1, 0\n",
            {"reverse.raw"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Diff(s.Dump("reverse.raw"), PatternFrame()), "");
  // In the order of drawing, the second patch brings back the part of the first sprite under it.
  Frame expected = PatternFrame();
  DrawFigure(expected, 100, 50);
  Frame restored = PatternFrame();
  for (int y = 58; y <= 65; ++y) {
    for (int x = 108; x <= 115; ++x) restored[y * kScreenWidth + x] = expected[y * kScreenWidth + x];
  }
  EXPECT_EQ(Diff(run.screen, restored), "");
}

TEST(Sprites, UnmaskedSpritesXorAndBadSlotsDoNothing) {
  Scene s;
  const std::string cursor = "DATA\\SPRITES\\CURSOR.SPR, \"\"";
  const RunResult run =
      s.Run(kShowPattern + "@PUTSPRITE, 40, 40, " + cursor + ", 1, 0, 0\n@KEY\n" + "@PUTSPRITE, 40, 40, " +
                cursor + ", 1, 0, 0\n@KEY\n" + "@KILLSPRITE, 40, 40, 1, 0\n@KEY\n" +
                // Bad slots read no file and draw or restore nothing.
                "@KILLSPRITE, 40, 40, 1, 0\n@PUTSPRITE, 0, 0, NO.SPR, NO.MSK, 3, 1, 0\n"
                "@PUTSPRITE, 0, 0, NO.SPR, NO.MSK, -1, 1, 0\n@KILLSPRITE, 0, 0, 3, 0\n"
                "@KILLSPRITE, 0, 0, -1, 0\n@KILLSPRITE, 80, 80, 1, 0\n",
            {"once.raw", "twice.raw", "erased.raw"});
  ASSERT_EQ(run.status, 0) << run.err;
  Frame once = PatternFrame();
  for (int y = 40; y < 56; ++y) {
    for (int x = 40; x < 56; ++x) once[y * kScreenWidth + x] ^= 0x0f;
  }
  EXPECT_EQ(Diff(s.Dump("once.raw"), once), "");
  EXPECT_EQ(Diff(s.Dump("twice.raw"), PatternFrame()), "") << "the second Xor takes it off";
  EXPECT_EQ(Diff(s.Dump("erased.raw"), once), "") << "the patch saved at the second draw holds the sprite";
  // Erasing elsewhere copies the patch there: (80,80)-(95,96) gets (40,40)-(55,56) of `once`.
  Frame copied = once;
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 16; ++x)
      copied[(80 + y) * kScreenWidth + 80 + x] = once[(40 + y) * kScreenWidth + 40 + x];
  }
  EXPECT_EQ(Diff(run.screen, copied), "");
}

TEST(Pictures, BannerCoversExactlyItsRectangle) {
  Scene s;
  s.game.WriteSolidImage("DATA\\SPRITES\\DRINK.BAN", 40, 30, 255);
  // The most a picture file may hold: 7 + 4 + 320 x 102 = 32651 bytes.
  s.game.WriteSolidImage("DATA\\PIC\\WIDE.BAN", 320, 102, 0);
  const RunResult run = s.Run(kShowPattern + "@BANNER, 6, 40, DATA\\SPRITES\\DRINK.BAN\n@KEY\n" +
                                  "@BANNER, 0, 98, DATA\\PIC\\WIDE.BAN\n",
                              {"banner.raw"});
  ASSERT_EQ(run.status, 0) << run.err;
  Frame expected = PatternFrame();
  Fill(expected, 6, 40, 45, 69, 255);
  EXPECT_EQ(Diff(s.Dump("banner.raw"), expected), "");
  Fill(expected, 0, 98, 319, 199, 0);
  EXPECT_EQ(Diff(run.screen, expected), "");
}

// ---------------------------------------------------------------------------------------------
// Failures: status 1 and one line naming the file or the position.

TEST(Presentation, FailuresNameTheFileOrThePosition) {
  const struct {
    const char* name;
    std::string commands;
    std::string message;
  } cases[] = {
      {"letter without files", "@WRITE, 0, 0, \"A&\"", "DATA\\FONT\\&.LTR"},
      {"letter past the right edge", "@WRITE, 53, 0, A", "(318,0)"},
      {"letter past the bottom", "@WRITE, 0, 22, A", "(0,198)"},
      {"letter left of the screen", "@WRITE, -1, 0, A", "(-6,0)"},
      {"sprite past the right edge", "@PUTSPRITE, 305, 0, " + kHero + ", 0, 1, 0", "(305,0)"},
      {"sprite past the bottom", "@PUTSPRITE, 0, 184, " + kHero + ", 0, 1, 0", "(0,184)"},
      {"sprite off in tiles", "@PUTSPRITE, 19, 12, " + kHero + ", 0, 1, 1", "(304,192)"},
      {"sprite above the screen", "@PUTSPRITE, 0, -1, " + kHero + ", 0, 1, 0", "(0,-1)"},
      {"sprite tiles overflow", "@PUTSPRITE, 2048, 0, " + kHero + ", 0, 1, 1", "32768"},
      {"sprite file missing", "@PUTSPRITE, 0, 0, DATA\\SPRITES\\NO.SPR, X, 0, 1, 0", "DATA\\SPRITES\\NO.SPR"},
      {"mask missing", "@PUTSPRITE, 0, 0, DATA\\SPRITES\\HERO.SPR, DATA\\NO.MSK, 0, 1, 0", "DATA\\NO.MSK"},
      {"sprite file too long", "@PUTSPRITE, 0, 0, DATA\\SPRITES\\BIG.SPR, \"\", 0, 0, 0",
       "DATA\\SPRITES\\BIG.SPR"},
      {"erase off the screen", "@PUTSPRITE, 0, 0, " + kHero + ", 0, 1, 0\n@KILLSPRITE, 310, 0, 0, 0",
       "(310,0)"},
      {"picture missing", "@BANNER, 0, 0, DATA\\NO.BAN", "DATA\\NO.BAN"},
      {"picture off the screen", "@BANNER, 290, 0, DATA\\SPRITES\\DRINK.BAN", "(290,0)"},
      {"picture of 32768 bytes", "@BANNER, 0, 0, DATA\\PIC\\HUGE.BAN", "DATA\\PIC\\HUGE.BAN"},
      {"picture larger than its file", "@BANNER, 0, 0, DATA\\PIC\\LIAR.BAN", "larger than its buffer"},
      {"box closed while none is open", "@KILLBOX", "dialog box"},
      {"fade outside the text cells", "@FADEFONT, 0, 1, X, WHITE", "column 0"},
  };
  for (const auto& c : cases) {
    Scene s;
    s.game.WriteSolidImage("DATA\\SPRITES\\DRINK.BAN", 40, 30, 9);
    s.game.WriteSolidImage("DATA\\SPRITES\\BIG.SPR", 509, 1, 9);  // 513 data bytes
    s.game.WriteBytes("DATA\\PIC\\HUGE.BAN", std::string(32768, '\0'));
    // A 100 x 100 header with no pixels after it, in an 11-byte file.
    s.game.WriteBytes("DATA\\PIC\\LIAR.BAN", std::string("\xfd\0\0\0\0\x04\0\x20\x03\x64\0", 11));
    const RunResult run = s.Run(c.commands);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name << ": " << run.err;
  }
}

// ---------------------------------------------------------------------------------------------
// In process, over a virtual clock.

// Headless game: the engine's HeadlessHost over an input script.
struct Headless {
  HeadlessHost host;
  std::unique_ptr<PresentRecords> game = std::make_unique<PresentRecords>();
  std::unique_ptr<InputScript> script;
  explicit Headless(const std::string& input, double clock = 36000)
      : host(HeadlessOptions{clock, 1000000, ""}), script(AttachScript(*game, host, input)) {}
  double Ticks(double since) { return (host.Now() - since) / kTickSeconds; }
};

TEST(Effects, WipeTakesTwentyPausesAndDropsTypedKeys) {
  Headless h("A\nTYPE B\nC\n");
  EXPECT_EQ(PollKey(h.game->services), "A");  // B is in the buffer now
  const double start = h.host.Now();
  WipeScreen(*h.game);
  EXPECT_GT(h.Ticks(start), 19.0);
  EXPECT_LE(h.Ticks(start), 20.0);
  EXPECT_NEAR(h.host.Now() - start, 1.1, 0.06);
  EXPECT_EQ(PollKey(h.game->services), "C");
}

TEST(Effects, DelaysCountClockChangesFromAnyStart) {
  const double boundary = 655410 * kTickSeconds;
  for (double clock : {36000.0, boundary, boundary - 1e-9, boundary + 1e-9, 0.0, 49151.99}) {
    const struct {
      bool seconds;
      std::int16_t count;
      double low, high;  // in ticks
    } cases[] = {
        {false, 0, 0, 0},
        {false, -3, 0, 0},
        {false, 1, 0, 1},
        {false, 2, 1, 2},
        {false, 18, 17, 18},
        {true, 0, 0, 0},
        {true, -1, 0, 0},
        {true, 1, 0, 1 / kTickSeconds + 1},
        {true, 2, 1 / kTickSeconds - 1, 2 / kTickSeconds + 1},
    };
    for (const auto& c : cases) {
      Headless h("", clock);
      const double start = h.host.Now();
      if (c.seconds) {
        DelaySeconds(*h.game, c.count);
      } else {
        DelayTicks(*h.game, c.count);
      }
      // The waits end a hair (1e-7 s) past the tick.
      EXPECT_GE(h.Ticks(start), c.low - 1e-5) << clock << " " << c.seconds << " " << c.count;
      EXPECT_LE(h.Ticks(start), c.high + 1e-5) << clock << " " << c.seconds << " " << c.count;
    }
  }
}

TEST(Effects, WaitForKeyDropsWaitingKeysAndTakesTheNext) {
  Headless h("A\nTYPE B\nC\nD\n");
  EXPECT_EQ(PollKey(h.game->services), "A");
  WaitForKey(*h.game);  // drops B, takes C
  EXPECT_EQ(PollKey(h.game->services), "D");
}

// A host that keeps every frame handed to it: one at each pause of the effects.
class RecordingHost final : public Host, public InputSource {
 public:
  std::vector<Frame> shown;
  std::deque<std::string> keys;
  double now = 36000;

  void Show(const Frame& frame) override { shown.push_back(frame); }
  void PumpEvents(KeyBuffer&) override {}
  void OnKeyPoll(KeyBuffer& buffer) override {
    if (buffer.keys.empty() && !keys.empty()) {
      buffer.Push(keys.front());
      keys.pop_front();
    }
  }
  void IdleWait(KeyBuffer&, double, PollLoop) override {
    now += 0.001;
    if (now > 40000) throw ProgramEnd{3};
  }
  double Now() override { return now; }
  void SleepUntil(double seconds, KeyBuffer&) override { now = std::max(now, seconds); }
  void Sound(double, double seconds, KeyBuffer&) override { now += seconds; }
  void ShowFatal(const Frame&) override {}
};

struct Recorded {
  RecordingHost host;
  std::unique_ptr<PresentRecords> game = std::make_unique<PresentRecords>();
  Recorded() {
    game->services.host = &host;
    game->services.input = &host;
    OpenScreen(game->services.screen);
    FillBox(game->services.screen, 0, 0, 319, 199, 7);
    ShowScreen(game->services);
    host.shown.clear();
  }
};

// The brightest colour in the two text cells at (row 4, columns 6-7): the text's colour.
int TextColour(const Frame& f) {
  int brightest = 0;
  for (int y = 24; y < 32; ++y) {
    for (int x = 40; x < 56; ++x) brightest = std::max<int>(brightest, At(f, x, y));
  }
  return brightest;
}

TEST(Effects, FadesStepThroughTheGreyRamp) {
  const std::vector<int> in = {18, 20, 22, 24, 26, 28, 30};
  const std::vector<int> out = {30, 28, 26, 24, 22, 20, 18};
  std::vector<int> both = in;
  both.push_back(31);  // the wait for a key, in white
  both.insert(both.end(), out.begin(), out.end());
  const struct {
    const char* mode;
    std::vector<int> paused;  // the colour at each pause
    int last;
  } cases[] = {
      {"WHITE", in, 31}, {"white", in, 31}, {"BLACK", out, 0}, {"bLaCk", out, 0},
      {"BOTH", both, 0}, {"GREY", {}, 7},   {"", {}, 7},
  };
  for (const auto& c : cases) {
    Recorded r;
    r.host.keys = {"\r"};
    SetTextColour(r.game->services.screen, 3);
    const double start = r.host.now;
    FadeText(*r.game, 6, 4, "HI", c.mode);
    std::vector<int> paused;
    for (const Frame& f : r.host.shown) paused.push_back(TextColour(f));
    EXPECT_EQ(paused, c.paused) << c.mode;
    EXPECT_EQ(TextColour(r.game->services.screen.pixels), c.last) << c.mode;
    EXPECT_EQ(r.game->services.screen.text.colour, 15) << c.mode;
    // Seven one-tick pauses a fade, the first of them possibly short.
    const double ticks = (r.host.now - start) / kTickSeconds;
    if (std::string(c.mode) == "WHITE") {
      EXPECT_GT(ticks, 6.0);
      EXPECT_LE(ticks, 7.0);
    }
  }
}

TEST(Effects, WipeClosesInFromTopAndBottom) {
  Recorded r;
  WipeScreen(*r.game);
  ASSERT_EQ(r.host.shown.size(), 20u);
  for (int k = 0; k < 20; ++k) {
    Frame expected{};
    Fill(expected, 0, 0, 319, 199, 7);
    Fill(expected, 0, 0, 319, 5 * k, 0);
    Fill(expected, 0, 199 - 5 * k, 319, 199, 0);
    EXPECT_EQ(Diff(r.host.shown[k], expected), "") << "pause " << k;
  }
  EXPECT_EQ(Diff(r.game->services.screen.pixels, Frame{}), "");
}

}  // namespace
