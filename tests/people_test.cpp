// The people of a map: the person-script runner over the NPC block of the current map.
#include <gtest/gtest.h>

#include <memory>

#include "backends/headless/headless_host.h"
#include "flow/flow.h"
#include "support/explore_fixture.h"
#include "support/fixture.h"
#include "support/layers.h"
#include "support/map_grid.h"
#include "world/game.h"

namespace {

const char* const kMapFile = "DATA\\MAPS\\TOWN.MAP";

std::string Grid(int code) { return MapGridText(code); }

// A map file with the maps TOWN and FIELD; `town` and `field` are what follows each grid.
std::string MapText(const std::string& town, const std::string& field) {
  // FIELD stands after TOWN in the same file, so a search that starts at TOWN and meets no !NPC
  // there runs on into FIELD's text. Several cases below depend on that order. Tile -1 is grass,
  // and both grids consist of it.
  return "!TILESET\n-1, DATA\\TILES\\GRASS.TIL\n!TOWN\n" + Grid(-1) + "!FIGHTING, 0\n" + town + "!FIELD\n" +
         Grid(-1) + "!FIGHTING, 0\n" + field;
}

// A game wired up without its main loop, so that a test can call the person-script runner directly
// and look at the state afterwards.
struct Session {
  Session(const FixtureGame& fixture, const std::string& input)
      : host(HeadlessOptions{}), game(std::make_unique<Game>()), script(AttachScript(*game, host, input)) {
    game->services.files.gameDir = fixture.dir;
    WireGame(*game);
    GameState& s = game->state;
    // The hero is placed by hand instead of by a new-game file. From (5, 5) looking north the tile
    // in front is (5, 4), the one most records below are written for.
    s.mapFile = kMapFile;
    s.mapSection = "!TOWN";
    s.heroX = 5;
    s.heroY = 5;
    s.facing = kNorth;
  }
  // The order of these members matters: they are initialised in this order, and the script is
  // attached to the game and the host, so both must exist before it. Destruction runs the other
  // way and drops the script first.
  HeadlessHost host;
  std::unique_ptr<Game> game;
  std::unique_ptr<InputScript> script;
};

struct Case {
  const char* name;
  std::string facing;
  std::string town;   // the TOWN map's items after its grid
  std::string field;  // the FIELD map's
  // 5, 5 means that no record moved him, since that is where the session puts him.
  int heroX, heroY;   // after the talk
};

// Records make themselves known by where they move the hero. When several run, the last one
// decides the final place, so a case's expected position tells both which records matched and in
// what order they ran.
TEST(PersonScripts, TheTileInFrontAndEveryMatchingRecordInFileOrder) {
  // The target (19, 11) is used by no TOWN record, so ending there proves that FIELD's block was
  // the one read.
  const std::string fieldBlock = "!NPC\n!NPSCRIPT, 5, 4\n@MODLOCATION, 19, 11, SOUTH\n!ENDSCRIPT\n#NPC\n";
  // In "the target is fixed before the list runs" the first record moves the hero from (5, 5) to
  // (0, 0). Looking north from there would mean (0, -1), and the second record waits for just that
  // tile, but the runner still compares with (5, 4), so he stays at (0, 0). In "#NPC as an operand
  // of a running record" neither #NPC ends the block, because the running list reads on to its
  // !ENDSCRIPT; the next record then moves him to (2, 3).
  const Case cases[] = {
      {"north", kNorth, "!NPC\n!NPSCRIPT, 5, 4\n@MODLOCATION, 1, 2, EAST\n!ENDSCRIPT\n#NPC\n", "", 1, 2},
      {"south", kSouth, "!NPC\n!NPSCRIPT, 5, 6\n@MODLOCATION, 1, 2, EAST\n!ENDSCRIPT\n#NPC\n", "", 1, 2},
      {"west", kWest, "!NPC\n!NPSCRIPT, 4, 5\n@MODLOCATION, 1, 2, EAST\n!ENDSCRIPT\n#NPC\n", "", 1, 2},
      {"east", kEast, "!NPC\n!NPSCRIPT, 6, 5\n@MODLOCATION, 1, 2, EAST\n!ENDSCRIPT\n#NPC\n", "", 1, 2},
      // Any facing but the four exact texts looks at (0, 0).
      {"no facing", "", "!NPC\n!NPSCRIPT, 0, 0\n@MODLOCATION, 1, 2, EAST\n!ENDSCRIPT\n#NPC\n", "", 1, 2},
      {"east without its blank", "EAST",
       "!NPC\n!NPSCRIPT, 0, 0\n@MODLOCATION, 1, 2, EAST\n!ENDSCRIPT\n#NPC\n", "", 1, 2},
      {"two records for the tile, another between", "NORTH",
       "!NPC\n!NPSCRIPT, 5, 4\n@MODLOCATION, 1, 1, EAST\n!ENDSCRIPT\n"
       "!NPSCRIPT, 6, 4\n@MODLOCATION, 9, 9, EAST\n!ENDSCRIPT\n"
       "!NPSCRIPT, 5, 4\n@MODLOCATION, 2, 2, EAST\n!ENDSCRIPT\n#NPC\n",
       "", 2, 2},
      {"column matches, row does not", kNorth,
       "!NPC\n!NPSCRIPT, 5, 3\n@MODLOCATION, 1, 1, EAST\n!ENDSCRIPT\n#NPC\n", "", 5, 5},
      // The row number of a record whose column did not match is an ordinary scan word.
      {"skipped numbers are scan words", kNorth,
       "!NPC\n!NPSCRIPT, 7, !NPSCRIPT, 5, 4\n@MODLOCATION, 1, 1, EAST\n!ENDSCRIPT\n#NPC\n", "", 1, 1},
      {"#NPC inside a skipped record ends the block", kNorth,
       "!NPC\n!NPSCRIPT, 9, 9\n@WRITE, 0, 0, #NPC\n!ENDSCRIPT\n!NPSCRIPT, 5, 4\n@MODLOCATION, 1, 1, EAST\n"
       "!ENDSCRIPT\n#NPC\n",
       "", 5, 5},
      {"#NPC as an operand of a running record", kNorth,
       "!NPC\n!NPSCRIPT, 5, 4\n@MODLOCATION, 1, 1, #NPC\n#NPC\n!ENDSCRIPT\n!NPSCRIPT, 5, 4\n@MODLOCATION, 2, "
       "3, "
       "EAST\n!ENDSCRIPT\n#NPC\n",
       "", 2, 3},
      {"nothing after #NPC is read", kNorth,
       "!NPC\n#NPC\n!NPSCRIPT, 5, 4\n@MODLOCATION, 1, 1, EAST\n!ENDSCRIPT\n", fieldBlock, 5, 5},
      {"a map without a block of its own uses the next one", kNorth, "", fieldBlock, 19, 11},
      {"the block of another map is not read", kNorth, "!NPC\n#NPC\n", fieldBlock, 5, 5},
      {"the target is fixed before the list runs", kNorth,
       "!NPC\n!NPSCRIPT, 5, 4\n@MODLOCATION, 0, 0, NORTH\n!ENDSCRIPT\n!NPSCRIPT, 0, -1\n@MODLOCATION, 9, 9, "
       "EAST\n!ENDSCRIPT\n#NPC\n",
       "", 0, 0},
      {"@MUSIC is no person command", kNorth,
       "!NPC\n!NPSCRIPT, 5, 4\n@MUSIC\n@MODLOCATION, 1, 1, EAST\n!ENDSCRIPT\n#NPC\n", "", 1, 1},
  };
  for (const Case& c : cases) {
    FixtureGame fixture;
    fixture.WriteText(kMapFile, MapText(c.town, c.field));
    Session session(fixture, "");
    // The facing is passed in separately. The session's own facing starts as north in each case,
    // so the tile looked at follows from this argument.
    RunNpcScript(*session.game, c.facing);
    EXPECT_EQ(session.game->state.heroX, c.heroX) << c.name;
    EXPECT_EQ(session.game->state.heroY, c.heroY) << c.name;
    // The map file must be closed again however the scan ended, also when no record matched.
    EXPECT_EQ(session.game->services.files.openFiles, 0) << c.name;
  }
}

// The tile in front is plain arithmetic on the hero's position, neither clamped nor wrapped at the
// map's edge. West of column 0 is column -1, so a record for "-1, 5" is found there and one for
// "0, 5" is not.
TEST(PersonScripts, OutOfTheMapIsLookedForByNumber) {
  const struct {
    const char* name;
    int heroX, heroY;
    std::string facing;
    std::string record;  // the numbers of the one record
    bool found;
  } cases[] = {
      {"west at column 0", 0, 5, kWest, "-1, 5", true},
      {"west at column 0, nobody there", 0, 5, kWest, "0, 5", false},
      {"east at column 19", 19, 5, kEast, "20, 5", true},
      {"north at row 0", 5, 0, kNorth, "5, -1", true},
      {"south at row 11", 5, 11, kSouth, "5, 12", true},
  };
  for (const auto& c : cases) {
    FixtureGame fixture;
    fixture.WriteText(
        kMapFile,
        MapText("!NPC\n!NPSCRIPT, " + c.record + "\n@MODLOCATION, 7, 7, EAST\n!ENDSCRIPT\n#NPC\n", ""));
    Session session(fixture, "");
    // Replaces the session's (5, 5) by the case's position; the state holds 16-bit numbers, hence
    // the casts.
    session.game->state.heroX = static_cast<std::int16_t>(c.heroX);
    session.game->state.heroY = static_cast<std::int16_t>(c.heroY);
    RunNpcScript(*session.game, c.facing);
    // No case starts in column 7, so being there means that the record ran.
    EXPECT_EQ(session.game->state.heroX == 7, c.found) << c.name;
  }
}

// A missing marker is a failure, not an empty block: the scan reads on through FIELD to the end of
// the file. In the last case the record matches and its list starts, but the file ends before
// !ENDSCRIPT.
TEST(PersonScripts, TheBlockMustBeThere) {
  const struct {
    const char* name;
    std::string map;
    std::string message;
  } cases[] = {
      {"no map file", "-", "cannot open file"},
      {"no #NPC", MapText("!NPC\n!NPSCRIPT, 9, 9\n!ENDSCRIPT\n", ""), "past end of file"},
      {"no !NPC after the heading", MapText("", ""), "past end of file"},
      {"a running list without its end", MapText("!NPC\n!NPSCRIPT, 5, 4\n@MODLOCATION, 1, 1, EAST\n", ""),
       "past end of file"},
  };
  for (const auto& c : cases) {
    FixtureGame fixture;
    // "-" stands for no file at all.
    if (c.map != "-") fixture.WriteText(kMapFile, c.map);
    Session session(fixture, "");
    try {
      RunNpcScript(*session.game, kNorth);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const FatalError& error) {
      // The message has to give the cause and, in the next check, the map file it happened in.
      EXPECT_NE(error.message.find(c.message), std::string::npos) << c.name << ": " << error.message;
      EXPECT_NE(error.message.find("TOWN.MAP"), std::string::npos) << c.name << ": " << error.message;
    }
  }
}

// The scene ends at its own !ENDSCRIPT, so its move to (9, 9) is not reached. Control then returns
// to the person's list, whose next command moves the hero from (3, 3) to (4, 4).
TEST(PersonScripts, ExscriptRunsAStartScriptAndTheListGoesOn) {
  FixtureGame fixture;
  fixture.WriteText("DATA\\SCENE.SPT",
                    "!STARTSCRIPT\n@MODLOCATION, 3, 3, EAST\n!ENDSCRIPT\n@MODLOCATION, 9, 9, EAST\n");
  fixture.WriteText(kMapFile,
                    MapText("!NPC\n!NPSCRIPT, 5, 4\n@EXSCRIPT, DATA\\SCENE.SPT\n@MODLOCATION, 4, 4, "
                            "WEST\n!ENDSCRIPT\n#NPC\n",
                            ""));
  Session session(fixture, "");
  RunNpcScript(*session.game, kNorth);
  EXPECT_EQ(session.game->state.heroX, 4);
  // Called directly, the runner leaves the facing that @MODLOCATION set. In the exploration loop
  // the hero keeps his old one, as the last test shows.
  EXPECT_EQ(session.game->state.facing, kWest);
  // Two files were involved here, the map and the scene, and both must be closed.
  EXPECT_EQ(session.game->services.files.openFiles, 0);
}

}  // namespace

namespace {

// The letter whose colour covers the font cell (column, 0), or a blank.
char LetterAt(const Frame& frame, int column) {
  // Font cells are 6 pixels wide, so column 2 is sampled at x = 13, one pixel inside the cell's
  // left and top edges.
  const std::uint8_t colour = At(frame, 6 * column + 1, 1);
  // Each fixture letter is recognised by its colour alone. The first match wins, so letters used
  // in these tests need colours that differ from each other and from the map's.
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (FixtureGame::FontColour(c) == colour) return c;
  }
  // Grass or any other colour that belongs to no letter counts as blank.
  return ' ';
}

// Reads columns 0 to 3 of the top text row, the only cells the scripts below write to.
std::string Letters(const Frame& frame) {
  std::string text;
  for (int column = 0; column < 4; ++column) text += LetterAt(frame, column);
  return text;
}

// Talking in the exploration loop: the hero starts at (5, 5) looking north, at (5, 4).
TEST(People, EveryRecordForTheTileRunsInFileOrderAndOthersAreSkipped) {
  ExploreGame game(
      "!NPC\n"
      "!NPSCRIPT, 5, 4\n@WRITE, 0, 0, A\n@WRITE, 1, 0, B\n!ENDSCRIPT\n"
      "!NPSCRIPT, 6, 4\n@WRITE, 2, 0, C\n!ENDSCRIPT\n"
      "!NPSCRIPT, 5, 4\n@WRITE, 0, 0, D\n@WRITE, 3, 0, E\n!ENDSCRIPT\n"
      "#NPC\n");
  const RunResult run = game.Run(kNewGame + game.Shot("before") + "ENTER\n" + game.Shot("after"));
  ASSERT_EQ(run.status, 0) << run.err;
  // Blank cells before the talk show that the letters seen afterwards come from it.
  EXPECT_EQ(Letters(game.ShotFrame("before")), "    ");
  // The second record's D is drawn over the first's A; the record for (6, 4) did not run.
  const Frame after = game.ShotFrame("after");
  EXPECT_EQ(Letters(after), "DB E");
  // x = 13 lies in column 2, where the skipped record would have put its C; the grass must still
  // be there.
  EXPECT_EQ(At(after, 13, 1), kGrassColour);
  EXPECT_EQ(TileColour(after, 5, 5), HeroColour(kNorth));
}

// The second text has the layout of the new-game file: its ninth and tenth items, 0 and 5, and
// WEST put the hero at the left edge. He looks at (-1, 5), which none of the three records names.
TEST(People, FacingWestAtColumnZeroFindsNobody) {
  // Records on the hero's own tile, at the far end of his row, and at (0, 0) where a facing
  // that is none of the four looks.
  ExploreGame game(
      "!NPC\n!NPSCRIPT, 0, 5\n@WRITE, 0, 0, A\n!ENDSCRIPT\n!NPSCRIPT, 19, 5\n@WRITE, 1, 0, B\n!ENDSCRIPT\n"
      "!NPSCRIPT, 0, 0\n@WRITE, 2, 0, C\n!ENDSCRIPT\n#NPC\n",
      "30, 30\n10, 10\n5, 4\n3, 2, 0, 5\nWEST\n\"\", \"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n");
  const RunResult run = game.Run(kNewGame + game.Shot("before") + game.State("before") + "ENTER\n" +
                                 game.Shot("after") + game.State("after"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(TileColour(game.ShotFrame("before"), 0, 5), HeroColour(kWest));
  // Comparing the whole screen and the whole state catches any effect of the key, not just a
  // letter drawn.
  EXPECT_EQ(game.ShotFrame("after"), game.ShotFrame("before"));
  EXPECT_EQ(game.StateJson("after"), game.StateJson("before"));
}

// The command says EAST, yet after the talk the hero still faces north, in the state as well as on
// the screen; only his position changes.
TEST(People, ModLocationMovesTheHeroButKeepsHisFacing) {
  ExploreGame game("!NPC\n!NPSCRIPT, 5, 4\n@MODLOCATION, 9, 7, EAST\n!ENDSCRIPT\n#NPC\n");
  // Space talks as Enter does.
  const RunResult run = game.Run(kNewGame + "SPACE\n" + game.Shot("after") + game.State("after"));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string state = game.StateJson("after");
  EXPECT_NE(state.find("\"heroX\":9,\"heroY\":7,\"facing\":\"NORTH\""), std::string::npos) << state;
  const Frame after = game.ShotFrame("after");
  // The hero is drawn at the new tile without a further key being pressed.
  EXPECT_EQ(TileColour(after, 9, 7), HeroColour(kNorth));
}

}  // namespace
