// Map files and the exploration loop, end to end through the headless host: fixture games whose
// intro script starts a new game and loads a map, then the loop itself, checked on screen dumps
// and state dumps.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "backends/headless/headless_host.h"
#include "support/fixture.h"
#include "support/layers.h"
#include "support/run_end.h"
#include "world/game.h"

namespace {

using Grid = std::array<std::int16_t, kMapColumns * kMapRows>;

constexpr std::uint8_t kGrass = 2, kWall = 3, kPath = 4, kOtherPath = 5;
constexpr std::uint8_t kNorthColour = 40, kEastColour = 41, kSouthColour = 42, kWestColour = 43;
const char* const kMapPath = "DATA\\MAPS\\W.MAP";

// The text of one field of a STATE dump: `"heroX":5` gives "5", a string keeps its quotes.
std::string Field(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const auto at = json.find(key);
  if (at == std::string::npos) return "<no " + name + ">";
  const auto start = at + key.size();
  if (json[start] == '"') return json.substr(start, json.find('"', start + 1) - start + 1);
  return json.substr(start, json.find_first_of(",}", start) - start);
}

Grid Filled(std::int16_t code) {
  Grid grid;
  grid.fill(code);
  return grid;
}

void Set(Grid& grid, int column, int row, std::int16_t code) { grid[row * kMapColumns + column] = code; }

std::string Codes(const Grid& grid) {
  std::string text;
  for (int row = 0; row < kMapRows; ++row) {
    for (int column = 0; column < kMapColumns; ++column) {
      text += std::to_string(grid[row * kMapColumns + column]) + (column < kMapColumns - 1 ? ", " : "\n");
    }
  }
  return text;
}

// `count` codes of -1 and the end of the file.
std::string ShortGrid(int count) {
  std::string text;
  for (int i = 1; i < count; ++i) text += "-1, ";
  return text + "-1\n";
}

struct Edges {
  std::string north = "\"\"", east = "\"\"", south = "\"\"", west = "\"\"";
};

// One map: its heading, grid, fighting value and edges, then whatever else follows.
std::string MapSection(const std::string& name, const Grid& grid, int fighting, const Edges& edges = {},
                       const std::string& rest = "") {
  return "!" + name + "\n" + Codes(grid) + "!FIGHTING, " + std::to_string(fighting) + "\n!NORTH, " +
         edges.north + "\n!EAST, " + edges.east + "\n!SOUTH, " + edges.south + "\n!WEST, " + edges.west +
         "\n" + rest;
}

const std::string kTileSet =
    "!TILESET\n-1, DATA\\TILES\\GRASS.TIL\n3, DATA\\TILES\\WALL.TIL\n"
    "-2, DATA\\TILES\\PATH.TIL\n-2, DATA\\TILES\\OTHER.TIL\n";

// A game with grass, wall and two path tiles, the four hero sprites (a centred square in the
// facing's colour, the rest transparent), a map file and a new-game file.
struct World {
  FixtureGame game;

  World() {
    game.WriteSolidImage("DATA\\TILES\\GRASS.TIL", 16, 16, kGrass);
    game.WriteSolidImage("DATA\\TILES\\WALL.TIL", 16, 16, kWall);
    game.WriteSolidImage("DATA\\TILES\\PATH.TIL", 16, 16, kPath);
    game.WriteSolidImage("DATA\\TILES\\OTHER.TIL", 16, 16, kOtherPath);
    const std::pair<const char*, std::uint8_t> sprites[] = {{"JONNORTH", kNorthColour},
                                                            {"JONEAST", kEastColour},
                                                            {"JONSOUTH", kSouthColour},
                                                            {"JONWEST", kWestColour}};
    for (const auto& [name, colour] : sprites) {
      std::vector<std::uint8_t> pixels(16 * 16, 0);
      for (int y = 4; y < 12; ++y) {
        for (int x = 4; x < 12; ++x) pixels[y * 16 + x] = colour;
      }
      game.WriteMaskedPair(std::string("DATA\\SPRITES\\") + name + ".SPR",
                           std::string("DATA\\SPRITES\\") + name + ".MSK", 16, 16, pixels);
    }
  }

  void Maps(const std::string& sections) const { game.WriteText(kMapPath, kTileSet + sections); }

  // A new game that puts the hero at (x, y) with the facing, on the named map, drawn.
  void Start(int x, int y, const std::string& facing, const std::string& map) const {
    game.WriteText("DATA\\STARTUP\\DATINIT.DAT", "30, 30\n10, 10\n5, 5\n5, 5, " + std::to_string(x) + ", " +
                                                     std::to_string(y) + "\n" + facing +
                                                     "\n\"\", \"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n");
    game.WriteIntro("@INIT\n@INITMAP, " + std::string(kMapPath) + ", " + map + "\n@DRAWMAP");
  }

  std::filesystem::path File(const std::string& name) const { return game.dir / name; }
};

struct Explored {
  int status = -1;
  std::string err;
  Frame screen{};
};

// Runs the intro script and then the exploration loop, as a new game does, with the field
// actions that `attach` sets (none by default).
Explored Explore(const World& world, const std::string& input, const std::function<void(Game&)>& attach = {},
                 double clock = 36000) {
  HeadlessOptions options;
  options.clockStart = clock;
  HeadlessHost host(options);
  auto game = std::make_unique<Game>();
  const auto script = AttachScript(*game, host, input);
  game->services.files.gameDir = world.game.dir;
  AttachWorldCommands(*game);
  if (attach) attach(*game);
  Explored run;
  testing::internal::CaptureStderr();
  const RunEnd end = RunToEnd([&] {
    OpenScreen(game->services.screen);
    RunStartScript(*game, "DATA\\STARTUP\\INTRO.SPT");
    ExploreMap(*game);
  });
  run.status = end.status;
  run.err = testing::internal::GetCapturedStderr() + (end.failure.empty() ? "" : end.failure + "\n");
  run.screen = game->services.screen.pixels;
  return run;
}

// The colour at the centre of a cell (the hero's figure when he stands there) and at its corner
// (the tile under him, which the figure leaves uncovered).
std::uint8_t Centre(const Frame& frame, int column, int row) {
  return At(frame, 16 * column + 8, 16 * row + 8);
}
std::uint8_t Corner(const Frame& frame, int column, int row) { return At(frame, 16 * column, 16 * row); }

// ---------------------------------------------------------------------------------------------
// Map loading and drawing.

TEST(DrawMap, EachCodeIsDrawnInItsCellFromTheSecondMapOfTheFile) {
  World world;
  const std::int16_t pattern[] = {0, -1, 3, -2};
  Grid grid;
  for (int row = 0; row < kMapRows; ++row) {
    for (int column = 0; column < kMapColumns; ++column)
      Set(grid, column, row, pattern[(column + 2 * row) % 4]);
  }
  // The first map's codes and items are skipped on the way to the second.
  world.Maps(MapSection("FIRST", Filled(3), 0) + MapSection("SECOND", grid, 1));
  world.Start(0, 0, "NORTH", "SECOND");
  const RunResult run = world.game.Run("ENTER\n");
  ASSERT_EQ(run.status, 0) << run.err;
  for (int row = 0; row < kMapRows; ++row) {
    for (int column = 0; column < kMapColumns; ++column) {
      const std::int16_t code = pattern[(column + 2 * row) % 4];
      // Code 0 stays black; -2 is listed twice and its first tile wins.
      const std::uint8_t expected = code == 0 ? 0 : code == -1 ? kGrass : code == 3 ? kWall : kPath;
      for (const auto& [dx, dy] : {std::pair{0, 0}, {15, 0}, {0, 15}, {15, 15}, {7, 9}}) {
        ASSERT_EQ(At(run.screen, 16 * column + dx, 16 * row + dy), expected)
            << "cell (" << column << ", " << row << ") pixel +" << dx << ",+" << dy;
      }
    }
  }
  for (int y = 192; y < kScreenHeight; ++y) ASSERT_EQ(At(run.screen, 100, y), 0);  // below the map
}

// Every item of the list is tried as a code, so a blank line or a note between the pairs does
// not end it.
TEST(DrawMap, ItemsBetweenTheTilePairsAreSkipped) {
  World world;
  world.game.WriteText(kMapPath,
                       "!TILESET\n-1, DATA\\TILES\\GRASS.TIL\n\nA NOTE\n3, DATA\\TILES\\WALL.TIL\n" +
                           MapSection("TOWN", Filled(3), 0));
  world.Start(0, 0, "NORTH", "TOWN");
  const RunResult run = world.game.Run("ENTER\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Corner(run.screen, 19, 11), kWall);
}

TEST(DrawMap, KeysTypedWhileTheMapIsDrawnAreDropped) {
  World world;
  world.Maps(MapSection("TOWN", Filled(-1), 0));
  Game game;
  HeadlessHost host(HeadlessOptions{});
  game.services.host = &host;
  game.services.files.gameDir = world.game.dir;
  LoadMap(game, kMapPath, "!TOWN");
  game.services.keys.Push(kKeyUp);
  game.services.keys.Push(kKeyEnter);
  DrawMap(game);
  EXPECT_TRUE(game.services.keys.keys.empty());
  EXPECT_EQ(ScreenPixel(game.services.screen, 319, 191), kGrass);
}

TEST(LoadMap, Failures) {
  Grid unknown = Filled(-1);
  Set(unknown, 9, 4, 7);
  const struct {
    const char* name;
    std::string mapFile;  // "" for none
    std::string map;
    std::string message;
  } cases[] = {
      {"map file missing", "", "TOWN", "cannot open file: \"DATA\\MAPS\\W.MAP\""},
      {"heading not found", kTileSet + MapSection("TOWN", Filled(-1), 0), "CAVE", "W.MAP: !CAVE not found"},
      {"tile code not in the tile list", kTileSet + MapSection("TOWN", unknown, 0), "TOWN",
       "W.MAP: tile code 7 of !TOWN is not in the tile list"},
      {"no tile list", MapSection("TOWN", Filled(-1), 0), "TOWN", "W.MAP: !TILESET not found"},
      {"tile file missing", "!TILESET, -1, DATA\\TILES\\NONE.TIL\n" + MapSection("TOWN", Filled(-1), 0),
       "TOWN", "cannot open file: \"DATA\\TILES\\NONE.TIL\""},
      {"short grid", kTileSet + "!TOWN\n" + ShortGrid(100), "TOWN",
       "W.MAP: the grid of !TOWN ends after 100 of 240 codes"},
      {"no fighting value", kTileSet + "!TOWN\n" + Codes(Filled(-1)) + "!NORTH, \"\"\n", "TOWN",
       "W.MAP: !FIGHTING not found in !TOWN"},
  };
  for (const auto& c : cases) {
    World world;
    if (!c.mapFile.empty()) world.game.WriteText(kMapPath, c.mapFile);
    world.Start(0, 0, "NORTH", c.map);
    const RunResult run = world.game.Run("ENTER\n");
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
  }
}

// The bytes this process has read so far, from the kernel's count.
long long BytesReadByThisProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = -1;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

// The game reads its map file again and again from the start (the grid, the tiles, the exits);
// the file is read from disk once while it stays the same, and read again when it changes. The
// game still observes it at every use, as a record notes it.
TEST(LoadMap, TheMapFileIsReadOnceWhileItIsUnchanged) {
  World world;
  std::string sections;
  const auto name = [](int i) { return std::string("M").append(std::to_string(i)); };
  for (int i = 0; i < 200; ++i) {
    sections += MapSection(name(i), Filled(i % 2 ? -1 : -2), 0, Edges{"\"\"", name(i % 2 ? i - 1 : i + 1)});
  }
  world.Maps(sections);
  const std::uintmax_t size = std::filesystem::file_size(world.game.PathOf(kMapPath));
  HeadlessHost host(HeadlessOptions{});
  auto game = std::make_unique<Game>();
  game->services.host = &host;
  game->services.files.gameDir = world.game.dir;
  int observed = 0;
  game->services.files.onRead = [&observed](const std::string& path, const std::vector<std::uint8_t>&) {
    observed += path == kMapPath;
  };
  OpenScreen(game->services.screen);
  LoadMap(*game, kMapPath, "!M198");
  DrawMap(*game);
  ASSERT_GT(BytesReadByThisProcess(), 0);
  const long long before = BytesReadByThisProcess();
  observed = 0;
  game->state.heroX = 19;
  for (int crossing = 0; crossing < 4; ++crossing) LeaveMap(*game, "!EAST");
  EXPECT_LT(BytesReadByThisProcess() - before, static_cast<long long>(size));
  // Each crossing opens it for the edge and for the next map, and once for the tile first drawn.
  EXPECT_EQ(observed, 9);
  EXPECT_EQ(game->state.mapSection, "!M198");
  EXPECT_EQ(MapCell(*game, 5, 5), -2);

  // Changed on disk, at the same size: read again.
  std::string text = world.game.ReadBytes(kMapPath);
  const std::size_t at = text.find("!M199\r\n-1");
  ASSERT_NE(at, std::string::npos);
  text[at + 8] = '2';
  world.game.WriteBytes(kMapPath, text);
  LeaveMap(*game, "!EAST");
  EXPECT_EQ(game->state.mapSection, "!M199");
  EXPECT_EQ(MapCell(*game, 0, 0), -2);
  EXPECT_EQ(MapCell(*game, 1, 0), -1);
}

// ---------------------------------------------------------------------------------------------
// Turning, walking and blocking.

TEST(ExploreMap, ArrowsTurnTheHeroAndWalkOnlyOntoNegativeCodes) {
  World world;
  Grid grid = Filled(-1);
  Set(grid, 4, 5, 3);   // west of the hero: drawn, blocks
  Set(grid, 6, 5, 0);   // east: black, blocks
  Set(grid, 5, 6, -2);  // south: walkable path
  world.Maps(MapSection("TOWN", grid, 0));
  world.Start(5, 5, "SOUTH", "TOWN");
  const auto shot = [&](int i) {
    return world.File(std::string("s").append(std::to_string(i)).append(".raw"));
  };
  const auto state = [&](int i) {
    return world.File(std::string("t").append(std::to_string(i)).append(".json"));
  };
  std::string input;
  const char* keys[] = {"", "LEFT", "RIGHT", "DOWN", "UP", "UP"};
  for (int i = 0; i < 6; ++i) {
    if (i) input += std::string(keys[i]) + "\n";
    input += "SHOT " + shot(i).string() + "\nSTATE " + state(i).string() + "\n";
  }
  const Explored run = Explore(world, input);
  ASSERT_EQ(run.status, 0) << run.err;
  const struct {
    int x, y;
    const char* facing;
    std::uint8_t colour;
  } expected[] = {{5, 5, "\"SOUTH\"", kSouthColour}, {5, 5, "\"WEST \"", kWestColour},
                  {5, 5, "\"EAST \"", kEastColour},  {5, 6, "\"SOUTH\"", kSouthColour},
                  {5, 5, "\"NORTH\"", kNorthColour}, {5, 4, "\"NORTH\"", kNorthColour}};
  for (int i = 0; i < 6; ++i) {
    const std::string json = ReadFile(state(i));
    EXPECT_EQ(Field(json, "heroX"), std::to_string(expected[i].x)) << i;
    EXPECT_EQ(Field(json, "heroY"), std::to_string(expected[i].y)) << i;
    EXPECT_EQ(Field(json, "facing"), expected[i].facing) << i;
    const Frame frame = ReadRaw(shot(i));
    EXPECT_EQ(Centre(frame, expected[i].x, expected[i].y), expected[i].colour) << i;
    EXPECT_EQ(Corner(frame, expected[i].x, expected[i].y), expected[i].y == 6 ? kPath : kGrass) << i;
    // The cells around him are as the map has them: the hero's old place is put back.
    EXPECT_EQ(Centre(frame, 4, 5), kWall) << i;
    EXPECT_EQ(Centre(frame, 6, 5), 0) << i;
    if (expected[i].y != 6) {
      EXPECT_EQ(Centre(frame, 5, 6), kPath) << i;
    }
    if (expected[i].y != 5) {
      EXPECT_EQ(Centre(frame, 5, 5), kGrass) << i;
    }
  }
}

TEST(ExploreMap, OneKeyAPassAndKeysTypedDuringThePassAreDropped) {
  World world;
  world.Maps(MapSection("TOWN", Filled(-1), 0));
  world.Start(5, 5, "SOUTH", "TOWN");
  const auto state = world.File("t.json");
  const Explored run = Explore(world, "UP\nTYPE UP\nTYPE UP\nRIGHT\nSTATE " + state.string() + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string json = ReadFile(state);
  EXPECT_EQ(Field(json, "heroX"), "6");
  EXPECT_EQ(Field(json, "heroY"), "4");
}

TEST(ExploreMap, AFacingThatIsNoDirectionLeavesTheHeroUndrawn) {
  World world;
  world.Maps(MapSection("TOWN", Filled(-1), 0));
  world.Start(5, 5, "UP", "TOWN");
  const Explored run = Explore(world, "WAIT 1\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Centre(run.screen, 5, 5), kGrass);
}

// ---------------------------------------------------------------------------------------------
// Edges.

TEST(ExploreMap, CrossingAnEdgeEntersTheNeighbourOnTheOppositeEdge) {
  Grid far = Filled(-2);
  Set(far, 7, 11, 3);  // where the hero arrives from the south: not checked for passability
  const struct {
    int x, y;
    const char* key;
    int toX, toY;
    const char* facing;
    std::uint8_t colour;
  } cases[] = {
      {7, 0, "UP", 7, 11, "\"NORTH\"", kNorthColour},
      {19, 4, "RIGHT", 0, 4, "\"EAST \"", kEastColour},
      {3, 11, "DOWN", 3, 0, "\"SOUTH\"", kSouthColour},
      {0, 6, "LEFT", 19, 6, "\"WEST \"", kWestColour},
  };
  for (const auto& c : cases) {
    World world;
    world.Maps(MapSection("NEAR", Filled(-1), 0, Edges{"FAR", "FAR", "FAR", "FAR"}) +
               MapSection("FAR", far, 0));
    world.Start(c.x, c.y, "SOUTH", "NEAR");
    const auto state = world.File("t.json");
    const Explored run = Explore(world, std::string(c.key) + "\nSTATE " + state.string() + "\n");
    ASSERT_EQ(run.status, 0) << c.key << ": " << run.err;
    const std::string json = ReadFile(state);
    EXPECT_EQ(Field(json, "heroX"), std::to_string(c.toX)) << c.key;
    EXPECT_EQ(Field(json, "heroY"), std::to_string(c.toY)) << c.key;
    EXPECT_EQ(Field(json, "facing"), c.facing) << c.key;
    EXPECT_EQ(Field(json, "mapSection"), "\"!FAR\"") << c.key;
    EXPECT_EQ(Corner(run.screen, 10, 5), kPath) << c.key;
    EXPECT_EQ(Centre(run.screen, c.toX, c.toY), c.colour) << c.key;
    EXPECT_EQ(Corner(run.screen, c.toX, c.toY), c.toY == 11 ? kWall : kPath) << c.key;
  }
}

TEST(ExploreMap, AnEmptyNeighbourOnlyTurnsTheHero) {
  World world;
  world.Maps(MapSection("TOWN", Filled(-1), 0, Edges{""}));
  world.Start(7, 0, "SOUTH", "TOWN");
  const auto before = world.File("a.raw");
  const auto state = world.File("t.json");
  const Explored run = Explore(world, "SHOT " + before.string() + "\nUP\nSTATE " + state.string() + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string json = ReadFile(state);
  EXPECT_EQ(Field(json, "heroX"), "7");
  EXPECT_EQ(Field(json, "heroY"), "0");
  EXPECT_EQ(Field(json, "facing"), "\"NORTH\"");
  EXPECT_EQ(Field(json, "mapSection"), "\"!TOWN\"");
  Frame expected = ReadRaw(before);
  for (int y = 4; y < 12; ++y) {
    for (int x = 4 + 16 * 7; x < 12 + 16 * 7; ++x) expected[y * kScreenWidth + x] = kNorthColour;
  }
  EXPECT_TRUE(run.screen == expected) << "only the hero's figure changes";
}

TEST(ExploreMap, EdgeAndPositionFailures) {
  const struct {
    const char* name;
    int x, y;
    const char* facing;
    const char* key;
    std::string message;
  } cases[] = {
      {"neighbour names no map", 7, 0, "NORTH", "UP", "W.MAP: !CAVE not found"},
      {"hero right of the map", 20, 5, "NONE", "RIGHT",
       "W.MAP: the hero at (20, 5) stands outside the map !TOWN"},
      {"hero below the map", 5, 12, "NONE", "DOWN",
       "W.MAP: the hero at (5, 12) stands outside the map !TOWN"},
      {"hero drawn outside the screen", 25, 3, "EAST", "LEFT", "the hero at (25, 3) stands outside the map"},
  };
  for (const auto& c : cases) {
    World world;
    world.Maps(MapSection("TOWN", Filled(-1), 0, Edges{"CAVE"}));
    world.Start(c.x, c.y, c.facing, "TOWN");
    const Explored run = Explore(world, std::string(c.key) + "\n");
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
  }
}

// ---------------------------------------------------------------------------------------------
// Encounters.

struct Battle {
  int step;
  std::string enemyFile;
};

// Walks from (1, 5) on map A (fighting on, wall at (0, 5)) four times into the wall, 18 steps
// east, across the east edge to map B (fighting on) and 19 steps east again. Each battle is
// recorded with the number of the walkable step that started it, paints the screen and leaves
// keys in the buffer, as a battle the player types through would.
std::vector<Battle> WalkThroughBattles(double clock, std::string* endState) {
  World world;
  Grid a = Filled(-1);
  Set(a, 0, 5, 3);
  world.Maps(MapSection("A", a, 1, Edges{"\"\"", "B"}, "!ENEMIES, 2, DATA\\E1.ENM, DATA\\E2.ENM\n") +
             MapSection("B", Filled(-1), 1) +  // its enemies are those of the map after it
             MapSection("C", Filled(-1), 0, {}, "!ENEMIES, 1, DATA\\E3.ENM\n"));
  world.Start(1, 5, "EAST", "A");
  std::vector<Battle> battles;
  const auto attach = [&battles](Game& game) {
    game.field.battle = [&battles](Game& g, const std::string& enemyFile) {
      const int step = g.state.mapSection == "!A" ? g.state.heroX - 1 : 18 + g.state.heroX;
      battles.push_back({step, enemyFile});
      FillBox(g.services.screen, 0, 0, 319, 199, 9);
      g.services.keys.Push(kKeyUp);
      g.services.keys.Push(kKeyUp);
    };
  };
  const auto state = world.File("t.json");
  const Explored run = Explore(world, "LEFT*4\nRIGHT*38\nSTATE " + state.string() + "\n", attach, clock);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Corner(run.screen, 0, 0), kGrass) << "the map is drawn again after a battle";
  *endState = ReadFile(state);
  return battles;
}

TEST(ExploreMap, ThreePeacefulStepsThenABattleWithOneChanceInTwo) {
  int rolls = 0, fights = 0, fightsAtFourthStep = 0, fightsRightAfterPeace = 0, fightsBeforeBFourthStep = 0;
  int firstEnemy = 0, secondEnemy = 0;
  for (int seed = 0; seed < 24; ++seed) {
    std::string endState;
    const std::vector<Battle> battles = WalkThroughBattles(36000 + 13.7 * seed, &endState);
    // Keys left over from a battle never move the hero: he ends at the east edge of B, row 5.
    EXPECT_EQ(Field(endState, "heroX"), "19") << seed;
    EXPECT_EQ(Field(endState, "heroY"), "5") << seed;
    EXPECT_EQ(Field(endState, "mapSection"), "\"!B\"") << seed;
    int count = 0;
    std::size_t next = 0;
    for (int step = 1; step <= 37; ++step) {
      const bool fought = next < battles.size() && battles[next].step == step;
      if (count < 3) {
        ASSERT_FALSE(fought) << "seed " << seed << ": battle at step " << step << " after " << count
                             << " peaceful";
        ++count;
        continue;
      }
      ++rolls;
      if (!fought) continue;
      ++fights;
      fightsAtFourthStep += step == 4;
      fightsRightAfterPeace += next > 0 && step - battles[next - 1].step == 4;
      // The count goes on across the edge: B's third step (step 21) can already fight.
      fightsBeforeBFourthStep += step >= 19 && step <= 21;
      const std::string& enemy = battles[next].enemyFile;
      if (step <= 18) {
        firstEnemy += enemy == "DATA\\E1.ENM";
        secondEnemy += enemy == "DATA\\E2.ENM";
        EXPECT_TRUE(enemy == "DATA\\E1.ENM" || enemy == "DATA\\E2.ENM") << enemy;
      } else {
        EXPECT_EQ(enemy, "DATA\\E3.ENM");
      }
      ++next;
      count = 0;
    }
    EXPECT_EQ(next, battles.size()) << "seed " << seed << ": a battle off a walkable step";
  }
  EXPECT_GT(fightsAtFourthStep, 0);
  EXPECT_GT(fightsRightAfterPeace, 0);
  EXPECT_GT(fightsBeforeBFourthStep, 0);
  EXPECT_NEAR(static_cast<double>(fights) / rolls, 0.5, 0.12) << fights << " of " << rolls;
  EXPECT_NEAR(static_cast<double>(firstEnemy) / (firstEnemy + secondEnemy), 0.5, 0.2)
      << firstEnemy << " and " << secondEnemy;
}

TEST(ExploreMap, NoBattleOnAMapWithFightingOff) {
  // The map before them in the file fights: each map's own value counts.
  for (const int fighting : {0, 2}) {
    World world;
    world.Maps(MapSection("ARENA", Filled(-1), 1, {}, "!ENEMIES, 1, DATA\\E1.ENM\n") +
               MapSection("CALM", Filled(-1), fighting, {}, "!ENEMIES, 1, DATA\\E1.ENM\n"));
    world.Start(0, 5, "EAST", "CALM");
    int battles = 0;
    const auto attach = [&battles](Game& game) {
      game.field.battle = [&battles](Game&, const std::string&) { ++battles; };
    };
    const Explored run = Explore(world, "RIGHT*19\nLEFT*19\nRIGHT*19\nLEFT*19\nRIGHT*19\nLEFT*19\n", attach);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(battles, 0) << "fighting " << fighting;
  }
}

TEST(ExploreMap, AnEncounterWithoutABattleIsReportedAndSkipped) {
  World world;
  world.Maps(MapSection("A", Filled(-1), 1, {}, "!ENEMIES, 1, DATA\\E1.ENM\n"));
  world.Start(0, 5, "EAST", "A");
  const Explored run = Explore(world, "RIGHT*19\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("no battle available: the encounter with DATA\\E1.ENM is skipped"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Centre(run.screen, 19, 5), kEastColour);
}

TEST(ExploreMap, AnEnemyCountOtherThanOneOrTwoIsAFailure) {
  World world;
  world.Maps(MapSection("A", Filled(-1), 1, {}, "!ENEMIES, 3, DATA\\E1.ENM, DATA\\E2.ENM, DATA\\E3.ENM\n"));
  world.Start(0, 5, "EAST", "A");
  const Explored run =
      Explore(world, "RIGHT*19\n", [](Game& game) { game.field.battle = [](Game&, const std::string&) {}; });
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("W.MAP: !ENEMIES of !A lists 3 enemies"), std::string::npos) << run.err;
}

// ---------------------------------------------------------------------------------------------
// Talking and the status menu.

TEST(ExploreMap, TalkKeepsTheFacingButNotThePositionAndEscOpensTheMenu) {
  World world;
  world.Maps(MapSection("TOWN", Filled(-1), 0));
  world.Start(5, 5, "EAST", "TOWN");
  std::vector<std::string> talks;
  int menus = 0;
  const auto attach = [&](Game& game) {
    game.field.talk = [&talks](Game& g, const std::string& facing) {
      talks.push_back(facing);
      g.state.heroX = static_cast<std::int16_t>(g.state.heroX + 2);
      g.state.facing = kSouth;
    };
    game.field.statusMenu = [&menus](Game&) { ++menus; };
  };
  const auto state = world.File("t.json");
  const Explored run = Explore(world, "ENTER\nUP\nSPACE\nESC\nSTATE " + state.string() + "\n", attach);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(talks, (std::vector<std::string>{"EAST ", "NORTH"}));
  EXPECT_EQ(menus, 1);
  const std::string json = ReadFile(state);
  EXPECT_EQ(Field(json, "heroX"), "9");
  EXPECT_EQ(Field(json, "heroY"), "4");
  EXPECT_EQ(Field(json, "facing"), "\"NORTH\"");
  EXPECT_EQ(Centre(run.screen, 9, 4), kNorthColour);
}

TEST(ExploreMap, WithoutFieldActionsTalkAndMenuKeysDoNothing) {
  World world;
  world.Maps(MapSection("TOWN", Filled(-1), 0));
  world.Start(5, 5, "WEST", "TOWN");
  const auto state = world.File("t.json");
  const Explored run = Explore(world, "ENTER\nSPACE\nESC\nA\nSTATE " + state.string() + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string json = ReadFile(state);
  EXPECT_EQ(Field(json, "heroX"), "5");
  EXPECT_EQ(Field(json, "heroY"), "5");
  EXPECT_EQ(Field(json, "facing"), "\"WEST \"");
  EXPECT_EQ(Centre(run.screen, 5, 5), kWestColour);
}

}  // namespace
