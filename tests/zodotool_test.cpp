// zodotool for story authors: items, map2png and lint, run as the author runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "support/fixture.h"
#include "support/map_grid.h"
#include "support/png_read.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Holds the result of one zodotool run. The status starts at -1, which no test here expects, so a
// result that was never filled in cannot pass for a run that ended with 0, 1 or 2.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs build/zodotool with the words: its status, standard output and standard error.
ToolRun Tool(const std::vector<std::string>& words) {
  // The program's own path goes first, as argv[0], and the caller's words follow in their order.
  // They stay separate strings; nothing is joined or quoted here.
  std::vector<std::string> argv = {ZodotoolPath()};
  argv.insert(argv.end(), words.begin(), words.end());
  const ProgramOutput output = RunProgram(argv);
  // The braces fill ToolRun by position, so this order must follow its fields. Standard output and
  // standard error are both strings, and swapping them would still compile.
  return {output.status, output.out, output.err};
}

// Splits at LF and drops it. A final LF adds no empty last line, so "7\n" gives one line and an
// empty text gives none; the lint and map2png tests rely on that when they count reported lines. A
// CR before the LF would stay in the line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// 240 codes, 20 to a line: `fill` everywhere but row 0 and the people's cells (3, 4) and (5, 4),
// which hold `top`.
std::string Grid(int fill, int top) {
  // The column and row count from 0 and the lambda picks the code of each cell. Grid(-1, 2)
  // therefore starts with "2, 2, 2" for the wall of row 0. Faults that cut or extend the text
  // depend on the ", " between codes and on the line break after each row.
  return MapGridText(
      [=](int column, int row) {
        // The conditional binds more loosely than ||, so the whole test picks `top`. Cell (5, 4)
        // gets `top` although the default people's block has a record only for (3, 4); a test that
        // adds a second person can use it.
        return row == 0 || (row == 4 && (column == 3 || column == 5)) ? top : fill;
      },
      ", ");
}

// Paths are spelled with backslashes, as the game's own files spell them. The fixture turns one
// into a real path with PathOf, while lint's reports use forward slashes.
const std::string kMap = "DATA\\MAPS\\WORLD.MAP";
const std::string kEnemy = "DATA\\ENEMY\\RAT.ENM";

// Builds a map file with two maps, TOWN and FIELD. The parameters change TOWN; FIELD is fixed,
// open ground everywhere, without fighting or people. FIELD comes last, and the faults count on
// that: they use rfind to hit FIELD's marker where TOWN has the same one. TOWN's northern
// neighbour is FIELD, so a fault in either map can be seen through the other.
std::string MapText(const std::string& townGrid = Grid(-1, 2),
                    const std::string& townExtras =
                        "!FIGHTING, 1\n"
                        "!ENEMIES, 1, DATA\\ENEMY\\RAT.ENM\n!NORTH, FIELD\n!EAST,\n!SOUTH,\n!WEST,\n",
                    const std::string& people =
                        "!NPSCRIPT, 3, 4\n@DIALOGBOX\n@WRITE, 2, 17, \"HELLO, HERO\"\n"
                        "@KEY\n@KILLBOX\n@SAVEDISK\n!ENDSCRIPT\n") {
  // The tile list gives code -1 a path in lower case, while WriteCleanGame writes the same file in
  // upper case. The clean game passes lint, so the two spellings must lead to one file. Codes
  // missing from this list, such as 3, are a fault of their own.
  return "WORLD OF THE TESTS\n!TILESET\n-1, data\\tiles\\grass.til\n2, DATA\\TILES\\WALL.TIL\n"
         "!TOWN\n" +
         townGrid + townExtras + "!NPC\n" + people +
         "#NPC\n"
         "!FIELD\n" +
         Grid(-1, -1) + "!FIGHTING, 0\n!NORTH,\n!EAST,\n!SOUTH,\n!WEST,\n!NPC\n#NPC\n";
}

// Builds an enemy file whose name and first three markers can be replaced. The markers are one
// block so that a test can change their order or put a word where a number belongs. The fixed rest
// holds drop level 1 in "!ITMLV", which has to match a drink the game knows.
std::string EnemyText(const std::string& name = "RAT",
                      const std::string& markers = "!HP, 10, 10\n!SP, 0, 0\n!ATK, 4\n") {
  return "A RAT OF THE FIELDS\n!GRAPHIC, DATA\\ENEMY\\RAT.IMG\n!NAME, " + name + "\n" + markers +
         "!DEF, 1\n!AGL, 2\n!SKL, 0\n!ITMLV, 1\n";
}

// The file is read as 18 items, not as lines: 2 + 2 + 2 + 4 numbers, the facing, two quoted items,
// then five more. The empty quoted items count too, so leaving one out makes the file short. A
// file that stops after the second line has 4 of the 18.
const std::string kNewGame =
    "30, 30\n10, 10\n5, 3\n4, 2, 5, 5\nSOUTH\n\"DIET COKE\", \"\"\nNIGHT REQUIEM\n\"\"\n\"\"\n\"\"\n\"\"\n";

void WriteScript(const FixtureGame& game, const std::string& name, const std::string& commands) {
  game.WriteText("DATA\\STARTUP\\" + name, name + "\n!STARTSCRIPT\n" + commands + "\n!ENDSCRIPT\n");
}

// A small game with every kind of file the game reaches, which lint passes.
void WriteCleanGame(const FixtureGame& game) {
  // The letters come first because lint checks the texts of scripts, enemies and the new-game file
  // against them. Faults about letters later remove or replace single letter files of this font.
  game.AddFont();
  // The box opened here is closed before the script ends, since closing one that is not open is a
  // fault. The fade mode is in lower case, so the clean game also shows that "both" is accepted as
  // BOTH.
  WriteScript(game, "INTRO.SPT",
              "@DIALOGBOX\n@WRITE, 2, 17, ZODODURI'S TALE\n@KEY\n@KILLBOX\n@MUSIC\n"
              "@FADEFONT, 10, 12, \"PRESS A KEY\", both");
  WriteScript(game, "TITLE.SPT", "@BANNER, 100, 40, DATA\\PICS\\TITLE.BAN\n@WRITE, 17, 12, NEW GAME");
  // The order matters: the map is loaded before it is drawn, and the hero is placed once a map is
  // there. Cell (5, 5) is grass and lies inside the 20 x 12 grid; a hero at column 20 would be off
  // the map.
  WriteScript(game, "DIBEGIN.SPT",
              "@INIT\n@INITMAP, DATA\\MAPS\\WORLD.MAP, TOWN\n@DRAWMAP\n@MODLOCATION, 5, 5, SOUTH\n"
              "@PUTSPRITE, 2, 2, DATA\\SPRITES\\BIRD.SPR, DATA\\SPRITES\\BIRD.MSK, 2, 1, 1");
  game.WriteText("DATA\\STARTUP\\DATINIT.DAT", kNewGame);
  game.WriteText("DATA\\SAVE.DAT", "\"!SAVE\",0\n");  // no game saved yet
  game.WriteSolidImage("DATA\\STARTUP\\CURSOR.SPR", 16, 16, 15);
  // One picture of 16 x 16 pixels, all in colour 5, serves the hero's four facings and the bird.
  // The vector's size has to equal width times height as passed to WriteMaskedPair.
  const std::vector<std::uint8_t> figure(16 * 16, 5);
  for (const char* facing : {"NORTH", "EAST", "SOUTH", "WEST"}) {
    const std::string base = std::string("DATA\\SPRITES\\JON") + facing;
    game.WriteMaskedPair(base + ".SPR", base + ".MSK", 16, 16, figure);
  }
  game.WriteMaskedPair("DATA\\SPRITES\\BIRD.SPR", "DATA\\SPRITES\\BIRD.MSK", 16, 16, figure);
  game.WriteSolidImage("DATA\\PICS\\TITLE.BAN", 120, 40, 9);
  // Grass is solid colour 2 and the wall solid colour 6, so a single pixel tells which tile was
  // drawn. The map2png test reads these two numbers back from the game's frame; change them in
  // both places.
  game.WriteSolidImage("DATA\\TILES\\GRASS.TIL", 16, 16, 2);
  game.WriteSolidImage("DATA\\TILES\\WALL.TIL", 16, 16, 6);
  game.WriteText(kMap, MapText());
  // The enemy file is reached through TOWN's "!ENEMIES" line, and its "!GRAPHIC" line leads on to
  // the picture below.
  game.WriteText(kEnemy, EnemyText());
  game.WriteSolidImage("DATA\\ENEMY\\RAT.IMG", 65, 65, 12);
  // The effects share the size of the enemy picture, 65 x 65. That is 4225 pixels and well under
  // the 16384 bytes that lint names as the buffer for enemies and effects.
  const std::vector<std::uint8_t> effect(65 * 65, 14);
  for (const char* name : {"SLASH", "TWINSTR", "HOLYSAV", "GUNSHOT"}) {
    const std::string base = std::string("DATA\\BATTLE\\") + name;
    game.WriteMaskedPair(base + ".ATG", base + ".AGS", 65, 65, effect);
  }
  // The drops of item level 1 and every skill's banner (slot 1 from the file, the others learned).
  for (const char* banner : {"DICO", "DISP", "NTRQM", "TWSTK", "SDRQM", "HLSV", "GBSH"}) {
    game.WriteSolidImage(std::string("DATA\\SPRITES\\") + banner + ".BAN", 40, 30, 3);
  }
}

// An ImageFile whose header claims `length` data bytes, holding `bytes` of them.
std::string ImageBytes(int w, int h, int length, int bytes) {
  // The head is 7 bytes, of which bytes 5 and 6 hold `length`, low byte first. The data starts
  // with the width times 8 and the height, two bytes each. For w = 16 and length = 260 that gives
  // 4, 1 for the length and 128, 0 for the width. The casts are needed because braces refuse a
  // narrowing from int to char.
  std::string data = {'\xfd',
                      0,
                      0,
                      0,
                      0,
                      static_cast<char>(length & 255),
                      static_cast<char>(length >> 8),
                      static_cast<char>((w * 8) & 255),
                      static_cast<char>((w * 8) >> 8),
                      static_cast<char>(h),
                      static_cast<char>(h >> 8)};
  // The width and height already count as 4 of the `bytes`, so a full 16 x 16 image needs 4 + 256
  // = 260. With length 260 and bytes 200 the file is 207 long and ends before its claimed data
  // does. `bytes` must be at least 4, or the resize would cut into the size fields.
  data.resize(7 + static_cast<std::size_t>(bytes), 1);
  return data;
}

TEST(ZodotoolItems, ShowsHowTheGameSplitsEachLine) {
  FixtureGame game;
  const fs::path file = game.dir / "items.txt";
  // Written as raw bytes because the line ends are what is tested. A comma inside quotes does not
  // split, and spaces around an item go. An empty line is one empty item, a lone comma is two. An
  // LF without a CR ends nothing, so "bare" and "lf" join into "barelf".
  game.WriteBytes("items.txt", "  \"a, b\"  , word\r\n12 34,56\r\n\r\n,\r\nbare\nlf\r\n\"caf\xe9\"\r\n");
  const ToolRun text = Tool({"items", file.string()});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(Lines(text.out), (std::vector<std::string>{"\"a, b\"", "\"word\"", "\"12 34\"", "\"56\"", "\"\"",
                                                       "\"\"", "\"\"", "\"barelf\"", "\"caf\\u00E9\""}));
  game.WriteBytes("numbers.txt", "12 34,56\r\n-3, 2.5, 3.5\r\nDATA\\X.MAP, &H10\r\n");
  const ToolRun numbers = Tool({"items", (game.dir / "numbers.txt").string(), "--int"});
  EXPECT_EQ(numbers.status, 0);
  // Read as numbers, a space separates too: "12 34" is one text item but two numbers. Halves round
  // to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A word gives 0, and &H10 is hexadecimal
  // for 16.
  EXPECT_EQ(Lines(numbers.out), (std::vector<std::string>{"12", "34", "56", "-3", "2", "4", "0", "16"}));
}

// A number must fit 16 signed bits, at most 32767. For "7, 40000, 8" the listing prints 7, stops
// at 40000 with status 1 and does not go on to 8. A file that cannot be opened also ends with 1,
// while a missing argument is a usage error and ends with 2.
TEST(ZodotoolItems, OverflowEndsTheListingAsItEndsTheGame) {
  FixtureGame game;
  game.WriteBytes("numbers.txt", "7, 40000, 8\r\n");
  const ToolRun run = Tool({"items", (game.dir / "numbers.txt").string(), "--int"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "7\n");
  EXPECT_EQ(Tool({"items", (game.dir / "missing.txt").string()}).status, 1);
  EXPECT_EQ(Tool({"items"}).status, 2);
}

TEST(ZodotoolMap2Png, DrawsTheMapAsTheGameDoesWithPeopleMarked) {
  FixtureGame game;
  WriteCleanGame(game);
  // Replaces the clean game's intro with one that loads and draws the map, so the screenshot shows
  // the bare map. It must run after WriteCleanGame, which writes an intro of its own.
  game.WriteIntro("@INITMAP, DATA\\MAPS\\WORLD.MAP, TOWN\n@DRAWMAP");
  const fs::path shot = game.dir / "game.raw";
  const RunResult run = game.Run("ENTER\nSHOT " + shot.string() + "\n");
  // A failed run may leave no screenshot, so the test stops here instead of reading one.
  ASSERT_EQ(run.status, 0) << run.err;
  const Frame drawn = ReadRaw(shot);

  const fs::path png = game.dir / "town.png";
  ASSERT_EQ(
      Tool({"map2png", "DATA\\MAPS\\WORLD.MAP", "TOWN", png.string(), "--game", game.dir.string()}).status,
      0);
  int w = 0, h = 0;
  const std::vector<std::uint8_t> pixels = ReadPngIndices(png, w, h);
  // The sizes are asserted before the loop, because it indexes both pictures by the screen's width
  // and height and would run past the end of a smaller one.
  ASSERT_EQ(w, kScreenWidth);
  ASSERT_EQ(h, kScreenHeight);
  ASSERT_EQ(pixels.size(), drawn.size());
  // The person of the map stands at (3, 4): two outlines mark the cell, the rest is the game's.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Measures the pixel from the top left corner of cell (3, 4), which lies at 3 * 16 = 48 and
      // 4 * 16 = 64.
      const int dx = x - 48, dy = y - 64;
      // Within 0 to 15 only 0 and 15 divide by 15, so this is the outermost ring of the cell.
      // Pixel (48, 70) has dx = 0 and is expected in colour 14; (49, 70) has dx = 1, falls in the
      // inner ring and is expected in colour 0; (50, 70) must equal the game's pixel.
      const bool outer = dx >= 0 && dx <= 15 && dy >= 0 && dy <= 15 && (dx % 15 == 0 || dy % 15 == 0);
      const bool inner =
          dx >= 1 && dx <= 14 && dy >= 1 && dy <= 14 && (dx == 1 || dx == 14 || dy == 1 || dy == 14);
      const int expected = outer ? 14 : inner ? 0 : At(drawn, x, y);
      // An assertion rather than an expectation, so a wrong picture stops at its first differing
      // pixel instead of reporting tens of thousands. Cell (5, 4) has the same tile but no record,
      // so the comparison also proves that it gets no outline.
      ASSERT_EQ(pixels[y * kScreenWidth + x], expected) << "at (" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(At(drawn, 0, 0), 6);    // the wall of row 0
  // Pixel (80, 80) belongs to cell (5, 5), which holds code -1. Together with the wall pixel this
  // shows that the frame really holds the map; two equal blank pictures would not pass.
  EXPECT_EQ(At(drawn, 80, 80), 2);  // grass

  // A map path from the current directory is taken too; a missing map ends with status 1.
  const fs::path second = game.dir / "field.png";
  EXPECT_EQ(
      Tool({"map2png", game.PathOf(kMap).string(), "FIELD", second.string(), "--game", game.dir.string()})
          .status,
      0);
  EXPECT_TRUE(fs::exists(second));
  EXPECT_EQ(
      Tool({"map2png", "DATA\\MAPS\\WORLD.MAP", "CAVE", second.string(), "--game", game.dir.string()}).status,
      1);
  EXPECT_EQ(Tool({"map2png", "DATA\\MAPS\\WORLD.MAP"}).status, 2);
}

// The map's name is taken as "@INITMAP" gives it or as its heading stands in the file; run from
// elsewhere than the game, a tile that cannot be opened points to --game.
TEST(ZodotoolMap2Png, TakesTheHeadingAndPointsToGameDir) {
  FixtureGame game;
  WriteCleanGame(game);
  // The same map is drawn twice into two files, once by its plain name and once with the "!" of
  // its heading, and the pixels must agree.
  const fs::path plain = game.dir / "plain.png", heading = game.dir / "heading.png";
  ASSERT_EQ(Tool({"map2png", kMap, "TOWN", plain.string(), "--game", game.dir.string()}).status, 0);
  ASSERT_EQ(Tool({"map2png", kMap, "!TOWN", heading.string(), "--game", game.dir.string()}).status, 0);
  int w = 0, h = 0;
  EXPECT_EQ(ReadPngIndices(plain, w, h), ReadPngIndices(heading, w, h));

  // From the directory above the game, the map file is found by its path, its tiles are not.
  const ProgramOutput run = RunProgramCall(
      {{ZodotoolPath(), "map2png", game.PathOf(kMap).string(), "TOWN", (game.dir / "x.png").string()},
       game.dir.parent_path(),
       {},
       {}});
  // Both streams are joined so that the one-line check counts whatever the tool prints, on either
  // stream.
  const std::string err = run.out + run.err;
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Lines(err).size(), 1u) << err;
  EXPECT_NE(err.find("name the game's directory with --game DIR"), std::string::npos) << err;
}

// The ground the fault table stands on: each fault there must yield exactly one line, so a single
// complaint about the clean game would break those cases as well.
TEST(ZodotoolLint, PassesACleanGame) {
  FixtureGame game;
  WriteCleanGame(game);
  const ToolRun run = Tool({"lint", game.dir.string()});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 0);
}

// A title whose menu is a picture passes once the game definition names its entries.
TEST(ZodotoolLint, PassesATitleMenuPictureWhoseEntriesAreNamed) {
  FixtureGame game;
  WriteCleanGame(game);
  // Replaces the title script, so the words "NEW GAME" are no longer written as text and the
  // picture carries the menu. The fault table holds the same script without the definition below,
  // and there lint does complain.
  WriteScript(game, "TITLE.SPT", "@BANNER, 104, 108, DATA\\PICS\\MENU.BAN");
  game.WriteSolidImage("DATA\\PICS\\MENU.BAN", 60, 40, 9);
  game.WriteText("DATA\\STARTUP\\GAMEDEF.DAT", "!SCREEN\nTITLE MENU, \"NEW GAME\", \"GO ON\", \"QUIT\"\n");
  const ToolRun run = Tool({"lint", game.dir.string()});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 0);
}

// Runs lint on the real sample game, whose path the build passes in as ZODO_SAMPLE_GAME. It guards
// against a check that suits the small fixture but rejects a complete game.
TEST(ZodotoolLint, PassesTheSampleGame) {
  const ToolRun run = Tool({"lint", ZODO_SAMPLE_GAME});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 0);
}

// A game's sources are no playable tree: one line that says to build them, as the engine says,
// in place of every file reported missing.
TEST(ZodotoolLint, OfAGamesSourcesSaysToBuildThemFirst) {
  FixtureGame game;
  const fs::path sources = game.dir / "mygame";
  // Creates the sources with the tool itself, so the test follows whatever layout `new` writes. If
  // that fails, nothing after it means anything, hence the assertion.
  ASSERT_EQ(Tool({"new", sources.string()}).status, 0);
  const ToolRun run = Tool({"lint", sources.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // The whole message is compared, to the last line feed, so rewording it in the tool means
  // changing it here too.
  EXPECT_EQ(run.err,
            "zodotool lint: " + sources.string() +
                " holds a game's sources, not its playable tree; build it first: zodotool build-game " +
                sources.string() + " OUT, then zodotool lint OUT (zodotool play " + sources.string() +
                " lints every build)\n");
  // No build command is run in between, so `new` itself must leave a playable tree in "build", and
  // lint must pass it.
  EXPECT_EQ(Tool({"lint", (sources / "build").string()}).status, 0) << "the built tree is a game";
}

// play takes a game's sources only: a built tree or a missing folder is one line, status 2, before
// any window or build.
TEST(ZodotoolPlay, RefusesWhatIsNoGamesSourcesInOneLine) {
  FixtureGame game;
  // Both entries have to be fs::path, since the loop can only deduce a list whose elements share
  // one type.
  for (const fs::path& dir : {fs::path(ZODO_SAMPLE_GAME), game.dir / "missing"}) {
    const ToolRun run = Tool({"play", dir.string()});
    EXPECT_EQ(run.status, 2) << dir;
    EXPECT_EQ(run.err, "zodotool play: " + dir.string() +
                           " is not a game's sources (data/ and art/, as zodotool new writes them)\n");
  }
}

// Files of the clean game overwritten with a soup of the data's own words and stray bytes: lint
// reports, and never dies of what it reads.
TEST(ZodotoolLint, SurvivesGarbageInEveryKindOfFile) {
  // The markers and commands take the parser into its deeper branches, while the numbers, lone
  // quotes, line ends and cut-off words break what follows them. The NUL is built with a count
  // because a literal "\0" would convert to an empty string.
  const std::string words[] = {"!TILESET",
                               "!NPC",
                               "#NPC",
                               "!NPSCRIPT",
                               "!ENDSCRIPT",
                               "!STARTSCRIPT",
                               "@WRITE",
                               "@INITMAP",
                               "@FIGHT",
                               "@EXSCRIPT",
                               "@PUTSPRITE",
                               "40000",
                               "-1",
                               "7",
                               "\"",
                               ",",
                               "\r\n",
                               "\n",
                               " ",
                               "!TOWN",
                               "TOWN",
                               "DATA\\MAPS\\WORLD.MAP",
                               "..\\..",
                               "&H",
                               std::string(1, '\0'),
                               "\xff",
                               "!FIGHTING",
                               "!ENEMIES",
                               "!GRAPHIC"};
  // The seed is fixed and the standard defines this generator's numbers, so a failing round can be
  // repeated exactly. The index is taken with % because the library's distributions may differ
  // between platforms. The generator lives outside the loops, so rounds do not repeat one soup.
  std::mt19937 random(12345);
  for (const std::string& file : std::vector<std::string>{
           "DATA\\STARTUP\\INTRO.SPT", "DATA\\STARTUP\\DIBEGIN.SPT", "DATA\\STARTUP\\DATINIT.DAT", kMap,
           kEnemy, "DATA\\STARTUP\\CURSOR.SPR", "DATA\\TILES\\WALL.TIL", "DATA\\FONT\\A.LTR"}) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(file + " round " + std::to_string(round));
      // A fresh clean game for each of the 24 runs, eight files by three rounds, so that just the
      // named file is garbage and the rest still leads lint to it.
      FixtureGame game;
      WriteCleanGame(game);
      std::string soup;
      for (int i = 0; i < 400; ++i) soup += words[random() % std::size(words)];
      game.WriteBytes(file, soup);
      const ToolRun run = Tool({"lint", game.dir.string()});
      // Status 1 is how lint ends when it has something to report. A 0 would mean that the garbage
      // passed unnoticed.
      EXPECT_EQ(run.status, 1) << run.out;
    }
  }
}

// One row of the fault table: a change to the clean game and the single line lint must print for
// it. `breakGame` runs after WriteCleanGame, so it can overwrite, add or remove files. `file` uses
// forward slashes as the report does, and may differ from the file changed, as when a missing map
// is reported against the map file.
struct Fault {
  const char* name;
  std::function<void(const FixtureGame&)> breakGame;
  std::string file;     // the file the line names, with the line when it is given ("FILE:3")
  std::string problem;  // a part of the problem it reports
};

TEST(ZodotoolLint, FindsEachFaultAndNamesItsFile) {
  // These are the names as lint prints them, with forward slashes. The rows that write files use
  // the backslash spelling instead.
  const std::string intro = "DATA/STARTUP/INTRO.SPT", title = "DATA/STARTUP/TITLE.SPT",
                    begin = "DATA/STARTUP/DIBEGIN.SPT", map = "DATA/MAPS/WORLD.MAP",
                    enemy = "DATA/ENEMY/RAT.ENM", newGame = "DATA/STARTUP/DATINIT.DAT";
  // Makes a change that replaces the opening script with the given commands. The returned lambda
  // copies them, since it runs long after this call's parameter is gone. The underscore keeps it
  // apart from the string `intro`.
  auto intro_ = [](const std::string& commands) {
    return [commands](const FixtureGame& g) { WriteScript(g, "INTRO.SPT", commands); };
  };
  // Replaces one file's whole text, captured by value like the commands above. The caller works
  // out the damage beforehand: Grid(-1, 2).substr(3), for example, drops the leading "2, " and
  // leaves 239 of 240 codes.
  auto text = [](const std::string& path, const std::string& content) {
    return [path, content](const FixtureGame& g) { g.WriteText(path, content); };
  };
  // Writes a well-formed picture of the wrong size for its place. Broken headers are made with
  // ImageBytes instead.
  auto image = [](const std::string& path, int w, int h) {
    return [path, w, h](const FixtureGame& g) { g.WriteSolidImage(path, w, h, 7); };
  };
  // Replaces the records between TOWN's "!NPC" and "#NPC" and leaves the rest of the map as it
  // was. The records must bring their own "!ENDSCRIPT"; leaving it out is one of the faults.
  auto people = [](const std::string& records) {
    return [records](const FixtureGame& g) {
      g.WriteText(kMap, MapText(Grid(-1, 2),
                                "!FIGHTING, 1\n!ENEMIES, 1, "
                                "DATA\\ENEMY\\RAT.ENM\n!NORTH, FIELD\n!EAST,\n"
                                "!SOUTH,\n!WEST,\n",
                                records));
    };
  };
  // Rows that pass their own text after the grid must supply the fighting lines and these four
  // edges themselves. Leaving either out by accident would add a second report to the row.
  const std::string edges = "!NORTH, FIELD\n!EAST,\n!SOUTH,\n!WEST,\n";
  const std::string gamedef = "DATA\\STARTUP\\GAMEDEF.DAT";
  // The new game's drink, with no drop level.
  const std::string drinks =
      "!ITEMS\nITEM, \"DIET COKE\", HP, 10, \"RESTORES 10 HP\", \"DATA\\SPRITES\\DICO.BAN\", 0\n";
  const std::string fights = "!FIGHTING, 1\n!ENEMIES, 1, DATA\\ENEMY\\RAT.ENM\n";
  // Each row must cause one report and no more, so some also repair a side effect of their own
  // change. When adding a row, first see what else the changed file feeds: a missing picture, an
  // unnamed menu or a lost letter gives a further line.
  const Fault faults[] = {
      // Scripts.
      {"unknown word", intro_("@WRTIE, 1, 1, HELLO"), intro + ":3", "unknown command word \"@WRTIE\""},
      {"person-only word in a start script", intro_("@EXSCRIPT, DATA\\X.SPT"), intro,
       "\"@EXSCRIPT\" is known only to people's scripts"},
      {"start-only word in a person's script", people("!NPSCRIPT, 3, 4\n@MUSIC\n!ENDSCRIPT\n"), map,
       "\"@MUSIC\" is known only to start scripts; a person's script skips it (person at (3, 4) of map "
       "\"!TOWN\")"},
      {"no start marker", text("DATA\\STARTUP\\TITLE.SPT", "TITLE\n@WRITE, 1, 1, HI\n!ENDSCRIPT\n"), title,
       "no \"!STARTSCRIPT\""},
      {"no end marker", text("DATA\\STARTUP\\TITLE.SPT", "!STARTSCRIPT\n@KEY\n"), title, "no \"!ENDSCRIPT\""},
      {"operands run into the end", text("DATA\\STARTUP\\TITLE.SPT", "!STARTSCRIPT\n@WRITE, 1\n"), title,
       "the operands of \"@WRITE\" run into the end of the file"},
      {"a word for a number", intro_("@DELAY-A, TEN"), intro,
       "operand 1 of \"@DELAY-A\" is not a number: \"TEN\""},
      {"number overflow", intro_("@DELAY-A, 40000"), intro, "operand 1 of \"@DELAY-A\": number overflow"},
      {"closing a box never opened", intro_("@KILLBOX"), intro, "\"@KILLBOX\" with no dialog box open"},
      {"map drawn before one is loaded", intro_("@DRAWMAP"), intro, "\"@DRAWMAP\" with no map loaded"},
      {"new game without a map", [](const FixtureGame& g) { WriteScript(g, "DIBEGIN.SPT", "@INIT"); }, begin,
       "no map loaded"},
      {"hero off the map",
       [](const FixtureGame& g) {
         // Columns run from 0 to 19, so 20 is the first one off the map; row 3 is within the 12
         // rows.
         WriteScript(g, "DIBEGIN.SPT",
                     "@INIT\n@INITMAP, DATA\\MAPS\\WORLD.MAP, TOWN\n@MODLOCATION, 20, 3, EAST");
       },
       begin, "puts the hero at (20, 3), off the map"},
      {"bad fade mode", intro_("@FADEFONT, 10, 12, HI, WHTE"), intro,
       "mode \"WHTE\" is none of WHITE, BLACK, BOTH"},
      {"fade off the text cells", intro_("@FADEFONT, 41, 12, HI, WHITE"), intro,
       "outside the 40 x 25 text cells"},
      {"script file missing", intro_("@FIGHT, DATA\\ENEMY\\BAT.ENM"), intro,
       "cannot open \"DATA\\ENEMY\\BAT.ENM\""},
      {"bare line feeds",
       [](const FixtureGame& g) {
         g.WriteBytes("DATA\\STARTUP\\INTRO.SPT", "INTRO\r\n!STARTSCRIPT\r\n@KEY\r\n!ENDSCRIPT\n");
       },
       intro, "line 4 ends with a bare LF, which the game does not take for a line end (1 such line;"},
      {"path out of the game", intro_("@BANNER, 0, 0, ..\\..\\X.BAN"), intro,
       "the path \"..\\..\\X.BAN\" leaves the game directory"},
      // Maps.
      {"no such map",
       [](const FixtureGame& g) {
         WriteScript(g, "DIBEGIN.SPT", "@INIT\n@INITMAP, DATA\\MAPS\\WORLD.MAP, TOWNS\n@DRAWMAP");
       },
       map, "no map \"!TOWNS\" (named by DATA/STARTUP/DIBEGIN.SPT:4; \"@INITMAP\" takes the name without"},
      {"heading twice", people("!NPSCRIPT, 3, 4\n@WRITE, 2, 17, !TOWN\n!ENDSCRIPT\n"), map,
       "the heading \"!TOWN\" occurs 2 times"},
      {"short grid", text(kMap, MapText(Grid(-1, 2).substr(3), fights + edges)), map,
       "map \"!TOWN\" has only 239 of its 240 tile codes before \"!FIGHTING\""},
      {"comma at a line end",
       [](const FixtureGame& g) {
         std::string grid = Grid(-1, 2);
         // The first line feed ends row 0. A comma before it makes an empty item after the 20
         // codes of that row, and the count stops there, at 20 of 240.
         grid.replace(grid.find('\n'), 1, ",\n");
         g.WriteText(kMap, MapText(grid,
                                   "!FIGHTING, 1\n!ENEMIES, 1, DATA\\ENEMY\\RAT.ENM\n!NORTH, FIELD\n!EAST,\n"
                                   "!SOUTH,\n!WEST,\n"));
       },
       map, "map \"!TOWN\" has only 20 of its 240 tile codes before an empty item"},
      {"241 codes", text(kMap, MapText(Grid(-1, 2) + "-1\n", fights + edges)), map,
       "more than 240 tile codes"},
      {"tile code not listed", text(kMap, MapText(Grid(-1, 3), fights + edges)), map,
       "tile code 3 (used by map \"!TOWN\" at (0, 0)) is missing from the tile list"},
      {"tile path read as a code",
       [](const FixtureGame& g) {
         std::string m = MapText();
         // The 19 characters of the old path make way for one that starts with a digit, which the
         // tile list can take for a code.
         m.replace(m.find("DATA\\TILES\\WALL.TIL"), 19, "2WALL.TIL");
         g.WriteText(kMap, m);
         // The picture is written under the new name too, so that the file opens and its name is
         // the one thing left to report.
         g.WriteSolidImage("2WALL.TIL", 16, 16, 6);
       },
       map, "the tile path \"2WALL.TIL\" of code 2 breaks the rule of the tile list"},
      {"no fighting marker",
       [](const FixtureGame& g) {
         std::string m = MapText();
         // The 13 characters are the whole line with its line feed. TOWN has "!FIGHTING, 1", so
         // this text belongs to FIELD.
         m.replace(m.rfind("!FIGHTING, 0\n"), 13, "");
         g.WriteText(kMap, m);
       },
       map, "map \"!FIELD\" has no \"!FIGHTING\" after its tile codes"},
      {"enemy count 3", text(kMap, MapText(Grid(-1, 2), "!FIGHTING, 1\n!ENEMIES, 3, A, B, C\n" + edges)), map,
       "the \"!ENEMIES\" count of map \"!TOWN\" is \"3\"; an encounter can use only 1 or 2"},
      {"fighting without enemies", text(kMap, MapText(Grid(-1, 2), "!FIGHTING, 1\n" + edges)), map,
       "map \"!TOWN\" has fighting on but no \"!ENEMIES\""},
      {"neighbour names no map",
       text(kMap, MapText(Grid(-1, 2), fights + "!NORTH, FIELDS\n!EAST,\n!SOUTH,\n!WEST,\n")), map,
       "the neighbour \"FIELDS\" beyond !NORTH of map \"!TOWN\" names no map"},
      {"an edge missing",
       [](const FixtureGame& g) {
         std::string m = MapText();
         // TOWN has a "!WEST," as well, hence the search from the end, which finds FIELD's. Six
         // characters go and an empty line remains in their place.
         m.replace(m.rfind("!WEST,"), 6, "");
         g.WriteText(kMap, m);
       },
       map, "map \"!FIELD\" has no \"!WEST\""},
      {"no people's block",
       [](const FixtureGame& g) {
         std::string m = MapText();
         // erase with a position alone cuts everything from there on. These two markers are the
         // last lines of the file and stand next to each other only in FIELD, because TOWN has a
         // record between them.
         m.erase(m.rfind("!NPC\n#NPC\n"));
         g.WriteText(kMap, m);
       },
       map, "map \"!FIELD\" has no \"!NPC\" block after it"},
      {"no block end",
       [](const FixtureGame& g) {
         std::string m = MapText();
         // Cuts the last "#NPC" and leaves the "!NPC" before it, so the block of FIELD opens but
         // does not close. TOWN's own "#NPC" comes earlier and is untouched.
         m.erase(m.rfind("#NPC\n"));
         g.WriteText(kMap, m);
       },
       map, "the people's block of map \"!FIELD\" has no \"#NPC\""},
      {"record without its end", people("!NPSCRIPT, 3, 4\n@KEY\n"), map,
       "no \"!ENDSCRIPT\" before \"#NPC\" (person at (3, 4) of map \"!TOWN\")"},
      {"record runs into the next", people("!NPSCRIPT, 3, 4\n@KEY\n!NPSCRIPT, 5, 4\n@KEY\n!ENDSCRIPT\n"), map,
       "no \"!ENDSCRIPT\" before the next \"!NPSCRIPT\" (person at (3, 4) of map \"!TOWN\")"},
      {"block end in a record", people("!NPSCRIPT, 3, 4\n@FADEFONT, 1, 1, #NPC, WHITE\n!ENDSCRIPT\n"), map,
       "\"#NPC\" in the list ends the people's block whenever the record is skipped"},
      {"person on open ground, beside their tile", people("!NPSCRIPT, 4, 4\n@KEY\n!ENDSCRIPT\n"), map,
       "the person at (4, 4) of map \"!TOWN\" stands on a cell the hero can walk onto (tile code -1), with "
       "no person's tile there; put the record on the person's tile, a positive code (see "
       "docs/authoring.md#people)"},
      {"person nobody can face", people("!NPSCRIPT, 30, 4\n@KEY\n!ENDSCRIPT\n"), map,
       "the person at (30, 4) of map \"!TOWN\" can never be faced"},
      // Enemies.
      {"markers out of order", text(kEnemy, EnemyText("RAT", "!HP, 10, 10\n!ATK, 4\n!SP, 0, 0\n")), enemy,
       "no \"!ATK\" after \"!SP\""},
      {"enemy number a word", text(kEnemy, EnemyText("RAT", "!HP, 10, TEN\n!SP, 0, 0\n!ATK, 4\n")), enemy,
       "the value of \"!HP\" is not a number: \"TEN\""},
      // The new-game file and the saved game.
      {"new-game file short", text("DATA\\STARTUP\\DATINIT.DAT", "30, 30\n10, 10\n"), newGame,
       "only 4 of its 18 items"},
      {"saved map missing",
       text("DATA\\SAVE.DAT",
            "\"!SAVE\",1\n\"!HP\",30\n\"!SP\",10\n\"!ATK\",5\n\"!DEF\",3\n"
            "\"!AGL\",4\n\"!SKL\",2\n\"!X\",5\n\"!Y\",5\n\"!MAPDIR\",\"DATA\\MAPS\\"
            "WORLD.MAP\"\n\"!MAP\",\"!CAVE\"\n\"!FACING\",\"WEST \"\n\"!SKILLS\"\n"
            "\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"!ITEMS\"\n\"\"\n\"\"\n\"\"\n\"\"\n"
            "\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n"),
       map, "no map \"!CAVE\" (named by DATA/SAVE.DAT)"},
      {"saved game without a record", text("DATA\\SAVE.DAT", "\"!SAVE\",1\n\"!HP\",30\n"), "DATA/SAVE.DAT",
       "no \"!SP\" record"},
      // Images: format, buffers and places.
      {"image shorter than its length",
       [](const FixtureGame& g) { g.WriteBytes("DATA\\TILES\\WALL.TIL", ImageBytes(16, 16, 260, 200)); },
       "DATA/TILES/WALL.TIL", "its data length of 260 bytes runs past the end of the file"},
      {"image block larger than its data",
       [](const FixtureGame& g) { g.WriteBytes("DATA\\TILES\\WALL.TIL", ImageBytes(16, 16, 100, 100)); },
       "DATA/TILES/WALL.TIL", "its 16 x 16 pixels need 260 bytes, but its data holds 100"},
      // The data may run past the block; the buffer still bounds it.
      {"letter over 80 bytes",
       [](const FixtureGame& g) { g.WriteBytes("DATA\\FONT\\H.LTR", ImageBytes(6, 9, 84, 84)); },
       "DATA/FONT/H.LTR", "its data of 84 bytes is over the letter buffer of 80 bytes"},
      {"tile over 512 bytes",
       [](const FixtureGame& g) { g.WriteBytes("DATA\\TILES\\GRASS.TIL", ImageBytes(16, 16, 600, 600)); },
       "DATA/TILES/GRASS.TIL", "its data of 600 bytes is over the tile buffer of 512 bytes"},
      {"sprite over 512 bytes",
       [](const FixtureGame& g) { g.WriteBytes("DATA\\SPRITES\\BIRD.SPR", ImageBytes(16, 16, 513, 513)); },
       "DATA/SPRITES/BIRD.SPR", "its data of 513 bytes is over the sprite buffer of 512 bytes"},
      {"enemy picture over 16384 bytes", image("DATA\\ENEMY\\RAT.IMG", 128, 128), "DATA/ENEMY/RAT.IMG",
       "its data of 16388 bytes is over the enemy and effect buffer of 16384 bytes"},
      // So large that it reaches the title menu's rows, whose entries are named.
      {"picture of 32768 bytes or more",
       [](const FixtureGame& g) {
         // The file takes 7 + 4 + 220 * 150 = 33011 bytes. The title script puts it at (100, 40),
         // so it reaches x = 320 and y = 190 and still fits the screen; just its size is at fault.
         g.WriteSolidImage("DATA\\PICS\\TITLE.BAN", 220, 150, 7);
         g.WriteText("DATA\\STARTUP\\GAMEDEF.DAT", "!SCREEN\nTITLE MENU, \"NEW GAME\", \"GO ON\", \"QUIT\"\n");
       },
       "DATA/PICS/TITLE.BAN",
       "a picture file of 33011 bytes; pictures must be under 32768"},
      {"picture off the screen", intro_("@BANNER, 250, 10, DATA\\PICS\\TITLE.BAN"), intro,
       "the image \"DATA\\PICS\\TITLE.BAN\" (120 x 40) at (250, 10) falls off the screen"},
      {"sprite patch off the screen", intro_("@KILLSPRITE, 19, 12, 0, 1"), intro,
       "\"@KILLSPRITE\" at (304, 192): the 16 x 17 patch under the sprite falls off the screen"},
      {"tile too tall for the bottom row", image("DATA\\TILES\\GRASS.TIL", 16, 30), map,
       "the image \"data\\tiles\\grass.til\" (16 x 30) at (0, 176) falls off the screen"},
      {"tile narrower than a cell", image("DATA\\TILES\\GRASS.TIL", 8, 16), "DATA/TILES/GRASS.TIL",
       "the tile is 8 x 16 pixels; a map cell is 16 x 16, so the map shows black stripes"},
      {"mask of another size",
       [](const FixtureGame& g) { g.WriteSolidImage("DATA\\SPRITES\\JONEAST.MSK", 16, 15, 255); },
       "DATA/SPRITES/JONEAST.MSK", "its 16 x 15 pixels differ from the 16 x 16 of its pair"},
      {"banner of a drink missing",
       [](const FixtureGame& g) { fs::remove(g.PathOf("DATA\\SPRITES\\DICO.BAN")); }, "DATA/SPRITES/DICO.BAN",
       "missing: the game opens it"},
      {"battle effect missing",
       [](const FixtureGame& g) { fs::remove(g.PathOf("DATA\\BATTLE\\GUNSHOT.AGS")); },
       "DATA/BATTLE/GUNSHOT.AGS", "missing: the game opens it"},
      // Letters.
      {"text with no letter", intro_("@WRITE, 2, 17, 50% OFF"), intro,
       "no letter for \"%\" (DATA\\FONT\\%.LTR; see docs/authoring.md#letters)"},
      {"text off the screen", intro_("@WRITE, 50, 2, HELLO"), intro,
       "the text \"HELLO\" at column 50, row 2 runs off the screen at its letter \"L\""},
      {"enemy name with no letter", text(kEnemy, EnemyText("RAT#")), enemy, "no letter for \"#\""},
      {"enemy name too long for its line", text(kEnemy, EnemyText("RATTY THE TERRIBLE KING OF RATS")), enemy,
       "runs off the screen"},
      {"slot text with no letter",
       text("DATA\\STARTUP\\DATINIT.DAT",
            "30, 30\n10, 10\n5, 3\n4, 2, 5, 5\nSOUTH\n\"DIET COKE\", \"ROCK & ROLL\"\n"
            "NIGHT REQUIEM\n\"\"\n\"\"\n\"\"\n\"\"\n"),
       newGame, "no letter for \"&\""},
      {"a minus sign with no letter",
       [](const FixtureGame& g) {
         fs::remove(g.PathOf("DATA\\FONT\\-.LTR"));
         // The second number of the third line becomes -3, which gives the missing minus sign a
         // use. The report is therefore expected against this file.
         g.WriteText("DATA\\STARTUP\\DATINIT.DAT",
                     "30, 30\n10, 10\n5, -3\n4, 2, 5, 5\nSOUTH\n\"DIET COKE\", \"\"\nNIGHT "
                     "REQUIEM\n\"\"\n\"\"\n\"\"\n\"\"\n");
       },
       newGame, "no letter for \"-\""},
      {"a letter of the game's own texts",
       [](const FixtureGame& g) { fs::remove(g.PathOf("DATA\\FONT\\B.LSH")); }, "DATA/FONT",
       "no letter for \"B\" (DATA\\FONT\\B.LSH;"},
      // The game definition.
      {"a defined text too long for its place",
       text("DATA\\STARTUP\\GAMEDEF.DAT",
            "!TEXTS\nITEMS TITLE, \"THE MANY THINGS THAT ZODODURI CARRIES IN HIS BAG TODAY\"\n"),
       "DATA/STARTUP/GAMEDEF.DAT",
       "line 2: section !TEXTS, entry 1 (ITEMS TITLE): the text holds 54 letters; from column 1 the screen "
       "has room for 53"},
      {"a defined text with a field it is not filled with",
       text("DATA\\STARTUP\\GAMEDEF.DAT", "!TEXTS\nGAME SAVED, \"{HERO} SAVED\"\n"),
       "DATA/STARTUP/GAMEDEF.DAT",
       "line 2: section !TEXTS, entry 1 (GAME SAVED): {HERO} is no field of this text (it has none)"},
      {"a defined item's banner missing",
       text("DATA\\STARTUP\\GAMEDEF.DAT",
            "!ITEMS\nITEM, \"DIET COKE\", HP, 10, \"RESTORES 10 HP\", \"DATA\\SPRITES\\NONE.BAN\", 1\n"
            "!TEXTS\nDROP 1 2, \"YOU GOT A DIET COKE\"\n"),
       "DATA/STARTUP/GAMEDEF.DAT", "cannot open \"DATA\\SPRITES\\NONE.BAN\""},
      {"a new-game item the definition does not know",
       text("DATA\\STARTUP\\GAMEDEF.DAT",
            "!ITEMS\nITEM, \"DIET SPRITE\", SP, 5, \"RESTORES 5 SP\", \"DATA\\SPRITES\\DISP.BAN\", 1\n"
            "!TEXTS\nDROP 1 1, \"YOU GOT A DIET SPRITE\"\n"),
       "DATA/STARTUP/DATINIT.DAT",
       "its item \"DIET COKE\" is not in the game definition: continue would refuse a game saved with it"},
      {"a skill effect the engine does not have",
       text("DATA\\STARTUP\\GAMEDEF.DAT",
            "!SKILLS\nSKILL, \"ICE\", 1, FREEZE, 2, \"ICE\", 0, \"DATA\\SPRITES\\NTRQM.BAN\", \"\", \"\", "
            "\"\"\n"),
       "DATA/STARTUP/GAMEDEF.DAT",
       "section !SKILLS, entry 1 (SKILL \"ICE\"): unknown skill effect \"FREEZE\": the effects are HEAL and "
       "HIT"},
      // What the player would see wrong.
      {"a drop text naming a drink the game does not have",
       text(gamedef, drinks + "ITEM, \"HONEY CAKE\", HP, 10, \"RESTORES 10 HP\", \"DATA\\SPRITES\\DICO.BAN\", 1\n" +
                         "!TEXTS\nDROP 1 2, \"YOU GOT A HONEY CAKE\"\n"),
       "DATA/STARTUP/GAMEDEF.DAT",
       "the text DROP 1 1 \"YOU GOT DIET COKE\" names no \"HONEY CAKE\", the drink a victory at drop level 1 "
       "gives with it"},
      // The game refuses it as it reads the definition: no missing letter "{".
      {"a drop field the drop text does not fill",
       text(gamedef, "!TEXTS\nDROP 1 1, \"YOU GOT {NAME}\"\n"), "DATA/STARTUP/GAMEDEF.DAT",
       "line 2: section !TEXTS, entry 1 (DROP 1 1): {NAME} is no field of this text (it has none)"},
      {"an enemy's drop level with no drink", text(gamedef, drinks), enemy,
       "\"!ITMLV\" 1: the game has no drink of drop level 1, so every victory over it ends on an empty box"},
      {"a fading text that wraps", intro_("@FADEFONT, 35, 12, \"PRESS A KEY\", both"), intro + ":3",
       "\"@FADEFONT\" text \"PRESS A KEY\" at column 35 runs past column 40 and wraps onto row 13"},
      {"a dialog line over the box's frame",
       [](const FixtureGame& g) {
         // The 54 pixels are 6 x 9, all set, so this X fills its whole cell. That way it touches
         // the frame wherever the frame crosses the cell, whatever the font's usual X looks like.
         g.WriteMaskedPair("DATA\\FONT\\X.LTR", "DATA\\FONT\\X.LSH", 6, 9, std::vector<std::uint8_t>(54, 7));
         WriteScript(g, "INTRO.SPT", "@DIALOGBOX\n@WRITE, 2, 17, " + std::string(50, 'A') + "X\n@KEY\n@KILLBOX");
       },
       intro + ":4", "at column 2, row 17 runs into the dialog box's frame at its letter \"X\""},
      {"a title menu's picture without the entries' names",
       [](const FixtureGame& g) {
         // The same script and picture as in the test that passes, but with no GAMEDEF.DAT to name
         // the entries.
         WriteScript(g, "TITLE.SPT", "@BANNER, 104, 108, DATA\\PICS\\MENU.BAN");
         g.WriteSolidImage("DATA\\PICS\\MENU.BAN", 60, 40, 9);
       },
       title,
       "the picture \"DATA\\PICS\\MENU.BAN\" shows the title menu's entries, whose words the narration "
       "cannot say: name them in DATA/STARTUP/GAMEDEF.DAT"},
      {"an edge arrival in a wall",
       [](const FixtureGame& g) {
         std::string wayBack = MapText();
         // The last "!SOUTH," is FIELD's. With TOWN beyond it, a hero leaving FIELD's bottom row
         // 11 arrives in TOWN's row 0, which Grid(-1, 2) fills with the wall, code 2.
         wayBack.replace(wayBack.rfind("!SOUTH,"), 7, "!SOUTH, TOWN");
         g.WriteText(kMap, wayBack);
       },
       map,
       "crossing \"!SOUTH\" of map \"!FIELD\" at (0, 11) puts the hero on map \"!TOWN\" at (0, 0), a cell he "
       "cannot walk (tile code 2)"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    FixtureGame game;
    WriteCleanGame(game);
    // The change comes after the clean game is complete, so it overwrites files and is not
    // overwritten itself.
    fault.breakGame(game);
    const ToolRun run = Tool({"lint", game.dir.string()});
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = Lines(run.out);
    // Exactly one line: none means the fault was missed, two mean the change broke more than it
    // should or lint reports one cause twice. The text is read by index below, so an empty result
    // must stop here.
    ASSERT_EQ(lines.size(), 1u) << run.out;
    // A command's problem names its line too ("FILE:3"); a fault given without one takes any.
    const std::string named = lines[0].substr(0, lines[0].find(": "));
    // What follows the expected name: empty or, say, ":3". The minimum is needed because substr
    // throws when its start lies beyond the end, as it would for a shorter name.
    const std::string line = named.substr(std::min(named.size(), fault.file.size()));
    EXPECT_EQ(named.substr(0, fault.file.size()), fault.file) << lines[0];
    // A row that gives a line number must match it fully: for "FILE:3", a report of "FILE:31"
    // leaves "1" and fails. A row without one accepts a colon followed by digits, but not a longer
    // file name that merely starts the same.
    EXPECT_TRUE(line.empty() ||
                (fault.file.find(':') == std::string::npos && line.size() > 1 && line[0] == ':' &&
                 line.find_first_not_of("0123456789", 1) == std::string::npos))
        << lines[0];
    EXPECT_NE(lines[0].find(fault.problem), std::string::npos) << lines[0];
  }
}

// A file with LF line ends hides what only it leads to (the map behind the opening script): every
// such file under DATA is named in the one run, reached or not.
TEST(ZodotoolLint, NamesEveryFileWithLfLineEndsInOneRun) {
  FixtureGame game;
  WriteCleanGame(game);
  // The literals are wrapped in std::string because the loop needs one element type, and kMap is
  // already a std::string.
  for (const std::string& file :
       {std::string("DATA\\STARTUP\\INTRO.SPT"), std::string("DATA\\STARTUP\\DIBEGIN.SPT"), kMap}) {
    std::string bytes = game.ReadBytes(file);
    std::erase(bytes, '\r');
    game.WriteBytes(file, bytes);
  }
  const ToolRun run = Tool({"lint", game.dir.string()});
  EXPECT_EQ(run.status, 1);
  for (const char* file : {"DATA/STARTUP/INTRO.SPT: line 1 ends with a bare LF",
                           "DATA/STARTUP/DIBEGIN.SPT: line 1 ends with a bare LF",
                           "DATA/MAPS/WORLD.MAP: line 1 ends with a bare LF"}) {
    // Other lines may appear as well, since a script that cannot be split properly can cause more
    // reports, so the output is searched and not counted.
    EXPECT_NE(run.out.find(file), std::string::npos) << run.out;
  }
  // Image files and the other files that are no text are not read as text.
  EXPECT_EQ(run.out.find(".TIL:"), std::string::npos) << run.out;
}

}  // namespace

// The command line: every subcommand that the usage lists takes --help, and a usage error is
// one line that names the program, with status 2 and nothing written.
TEST(ZodotoolCommandLine, EverySubcommandTellsItsUsage) {
  const ToolRun usage = Tool({"--help"});
  ASSERT_EQ(usage.status, 0);
  std::vector<std::string> subcommands;
  for (const std::string& line : Lines(usage.out)) {
    // A subcommand's line has exactly two spaces and then a lower-case letter. Deeper indented
    // lines have a space at index 2 and are passed over; the size check comes first so that index
    // 2 exists.
    if (line.size() > 2 && line.rfind("  ", 0) == 0 && line[2] >= 'a' && line[2] <= 'z') {
      // Takes the word up to the next space: in "  lint DIR" that space is at 6, and 6 - 2 = 4
      // letters give "lint". Without a further space the count becomes huge and substr stops at
      // the end of the line.
      subcommands.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  // Guards the loop below: if the layout of the usage changed and no names were found, the loop
  // would check nothing and still pass.
  ASSERT_GE(subcommands.size(), 10u) << usage.out;
  for (const std::string& sub : subcommands) {
    for (const char* help : {"--help", "-h"}) {
      const ToolRun run = Tool({sub, help});
      EXPECT_EQ(run.status, 0) << sub << " " << help << ": " << run.err;
      // The space after the name matters, since it keeps one subcommand's usage from passing for
      // another whose name starts the same way.
      EXPECT_NE(run.out.find("Usage: zodotool " + sub + " "), std::string::npos) << run.out;
      EXPECT_EQ(run.err, "") << sub;
    }
  }
  // Help wins over the words around it: nothing is linted, built or written.
  FixtureGame game;
  const ToolRun help = Tool({"new", (game.dir / "made").string(), "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_FALSE(fs::exists(game.dir / "made"));
  EXPECT_EQ(Tool({"--version"}).out, std::string("zodotool ") + ZODO_VERSION + "\n");
}

TEST(ZodotoolCommandLine, AUsageErrorIsOneLineNamingTheProgram) {
  FixtureGame game;
  // A path that does not exist at the start and must not exist after any case. It serves as an
  // output for some commands and as the missing game directory for lint.
  const std::string out = (game.dir / "out").string();
  const struct {
    std::vector<std::string> words;
    std::string says;
  } cases[] = {
      {{}, "zodotool: give a subcommand"},
      {{"frobnicate"}, "zodotool: unknown subcommand frobnicate"},
      {{"--frobnicate"}, "zodotool: unknown option --frobnicate"},
      {{"items"}, "zodotool items: FILE is required"},
      {{"items", "a.txt", "b.txt"}, "zodotool items: one word too many: b.txt"},
      {{"items", "a.txt", "--integers"}, "zodotool items: unknown option --integers"},
      {{"png2img", "in.png"}, "zodotool png2img: OUT is required"},
      {{"png2img", "in.png", out, "--mask", "a", "--mask", "b"}, "zodotool png2img: --mask"},
      {{"img2png", "IN", out, "--over"}, "zodotool img2png: --over"},
      {{"map2png", "WORLD.MAP", "TOWN"}, "zodotool map2png: OUT.png is required"},
      {{"map2png", "WORLD.MAP", "TOWN", out, "--game"}, "zodotool map2png: --game"},
      {{"lint", "a", "b"}, "zodotool lint: one word too many: b"},
      {{"lint", out}, "zodotool: no game directory " + out},
      {{"build-game", "src"}, "zodotool build-game: OUT is required"},
      {{"new"}, "zodotool new: DIR is required"},
      {{"new", out, "--title"}, "zodotool new: --title"},
      {{"palette", out + ".bmp"}, "the name must end in .gpl, .pal or .png"},
      {{"palette"}, "zodotool palette: OUT is required"},
      {{"map2tmx", "WORLD.MAP"}, "zodotool map2tmx: OUTDIR is required"},
      {{"tmx2map", "--bogus", "w.world", out}, "zodotool tmx2map: unknown option --bogus"},
  };
  for (const auto& c : cases) {
    // Collects the words for the failure messages, so that a failed case can be told from the
    // others. For the case without words it stays empty.
    std::string shown;
    for (const std::string& word : c.words) shown += " " + word;
    const ToolRun run = Tool(c.words);
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    // rfind with position 0 tests the start of the text and searches no further. It also covers
    // the row whose expected text does not hold the program's name.
    EXPECT_EQ(run.err.rfind("zodotool", 0), 0u) << shown << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << shown << ": " << run.err;
    // Needed before the next check: for an empty text, find returns npos and size() - 1 wraps
    // round to the same value, so the two would compare equal and silence would pass.
    ASSERT_FALSE(run.err.empty());
    // The first line feed must be the last character, which means one line, properly ended.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << shown << ": " << run.err;
    // Checked after each case, since a file left behind by one command would otherwise be noticed
    // late or blamed on another.
    EXPECT_FALSE(fs::exists(out)) << shown;
  }
}
