// The field menus, end to end: fixture games run headless through the status, items and skills
// menus, checked against screens drawn here by hand from the layout the menus must have.
#include "menus/menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "backends/headless/headless_host.h"
#include "flow/flow.h"
#include "support/fixture.h"
#include "support/layers.h"
#include "support/map_grid.h"
#include "support/run_end.h"
#include "world/game.h"

namespace fs = std::filesystem;

namespace {

// Plays scripted keys into the field menus on a headless host and compares the screens they leave,
// pixel for pixel, with screens built separately in this file. A test sets up the hero, items or
// skills in a MenuGameOf and passes its Run a menu and a script whose SHOT and STATE lines save
// the screen or the records mid-run. After the run it reads those files back and checks them
// against Canvas drawings through EXPECT_SCREEN. Run has to come before any Shot or State, and the
// records stay readable afterwards, so tests also look at the final screen and slots directly.
constexpr std::uint8_t kCursorColour = 7;

// The table of these feeds both the image files a fixture game loads and the blocks Canvas draws,
// so a changed size or colour moves both sides together. Relative sizes still matter: one skills
// test needs a banner that is shorter than the one drawn before it.
struct Banner {
  const char* file;
  int w, h;
  std::uint8_t colour;
};

// Every banner a solid block of its own size and colour, so a dump shows which one is where.
constexpr Banner kBanners[] = {
    {"DATA\\SPRITES\\DICO.BAN", 40, 63, 150},   {"DATA\\SPRITES\\DISP.BAN", 20, 20, 151},
    {"DATA\\SPRITES\\COKE.BAN", 30, 20, 152},   {"DATA\\SPRITES\\SPRT.BAN", 10, 10, 153},
    {"DATA\\SPRITES\\VACO.BAN", 12, 12, 154},   {"DATA\\SPRITES\\VASP.BAN", 14, 14, 155},
    {"DATA\\SPRITES\\NTRQM.BAN", 20, 30, 160},  {"DATA\\SPRITES\\TWSTK.BAN", 25, 25, 161},
    {"DATA\\SPRITES\\SDRQM.BAN", 10, 10, 162},  {"DATA\\SPRITES\\HLSV.BAN", 11, 11, 163},
    {"DATA\\SPRITES\\GBSH.BAN", 101, 101, 164},
};

// The match is exact, letter case and backslashes included. An unknown name throws, so a mistyped
// path stops the test instead of passing as a missing picture.
const Banner& BannerOf(const std::string& file) {
  for (const Banner& b : kBanners) {
    if (file == b.file) return b;
  }
  throw std::runtime_error("no banner " + file);
}

// A screen drawn by hand: boxes, blocks, and texts in the fixture font (each letter a 5 x 8 block
// of its own colour at the top left of its 6 x 9 cell; blanks leave the cell alone).
struct Canvas {
  // Starts as all zeros, so whatever a drawing leaves untouched is expected to be colour 0 on the
  // real screen.
  Frame f{};

  // Both corners are inclusive: Fill(3, 5, 3, 5, c) sets one pixel. Nothing is clipped, so callers
  // must stay inside the screen; an x past the right edge would land on the next row.
  void Fill(int x1, int y1, int x2, int y2, std::uint8_t c) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) f[y * kScreenWidth + x] = c;
    }
  }
  void Box(int x1, int y1, int x2, int y2, std::uint8_t c) {
    Fill(x1, y1, x2, y1, c);
    Fill(x1, y2, x2, y2, c);
    Fill(x1, y1, x1, y2, c);
    Fill(x2, y1, x2, y2, c);
  }
  // Three nested one-pixel rings, colours 4, 40 and 4. The inside is left alone, so a panel can be
  // drawn before or after the text within it as long as that text keeps clear of the outer three
  // pixels.
  void Panel(int x1, int y1, int x2, int y2) {
    Box(x1, y1, x2, y2, 4);
    Box(x1 + 1, y1 + 1, x2 - 1, y2 - 1, 40);
    Box(x1 + 2, y1 + 2, x2 - 2, y2 - 2, 4);
  }
  // Positions count in character cells, not pixels: column 2, row 5 starts at (12, 45). Lower case
  // is folded to upper before the colour is looked up, so an expected screen cannot tell "diet
  // coke" from "DIET COKE"; tests that care about case check the saved state instead.
  void Text(int column, int row, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c == ' ') continue;
      const int x = 6 * (column + static_cast<int>(i));
      Fill(x, 9 * row, x + 4, 9 * row + 7, FixtureGame::FontColour(c));
    }
  }
  void Picture(int x, int y, const std::string& file) {
    const Banner& b = BannerOf(file);
    // Fill includes its far corner, hence the minus one: a banner 40 wide at x = 6 covers 6 to 45.
    Fill(x, y, x + b.w - 1, y + b.h - 1, b.colour);
  }
  void DialogBox() {
    Box(0, 144, 319, 199, 4);
    Box(1, 145, 318, 198, 40);
    Box(2, 146, 317, 197, 4);
  }
};

// Where two screens differ, in words, or "" when they are the same.
std::string Difference(const Frame& actual, const Frame& expected) {
  // Every differing pixel is counted, but only the first in row order is described, which keeps
  // the message short even when whole screens differ.
  int count = 0;
  std::ostringstream first;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    if (actual[i] == expected[i]) continue;
    if (count++ == 0) {
      first << "first at (" << i % kScreenWidth << ", " << i / kScreenWidth << "): " << int(actual[i])
            << " instead of " << int(expected[i]);
    }
  }
  if (count == 0) return "";
  return std::to_string(count) + " pixels differ, " + first.str();
}

// Comparing the description with "" makes a failure print where the screens part rather than two
// arrays of pixels. Being a macro, it reports the line of the test that used it, which a helper
// function would not.
#define EXPECT_SCREEN(actual, expected) EXPECT_EQ(Difference(actual, expected), "")

// The six statistics lines as they must read, from row 5 down.
struct StatLines {
  std::string health, sp, attack, defense, agility, skill;
};

// cursorY is the top of the 16 by 16 cursor. Labels sit two text rows, or 18 pixels, apart at y =
// 72, 90, 108 and 126, while the cursor moves by 15 through 72, 87, 102 and 117, so it sits a
// little higher against each label further down.
Frame StatusScreen(const StatLines& lines, int cursorY) {
  Canvas c;
  c.Panel(8, 14, 162, 28);
  c.Text(2, 2, "ZODODURI");
  c.Panel(8, 41, 150, 137);
  c.Text(2, 5, lines.health);
  c.Text(2, 6, lines.sp);
  c.Text(2, 8, lines.attack);
  c.Text(2, 9, lines.defense);
  c.Text(2, 10, lines.agility);
  c.Text(2, 11, lines.skill);
  c.Panel(152, 41, 249, 140);
  c.Text(31, 8, "ITEMS");
  c.Text(31, 10, "SKILLS");
  c.Text(31, 12, "BACK");
  c.Text(31, 14, "QUIT GAME");
  c.Fill(165, cursorY, 180, cursorY + 15, kCursorColour);
  return c.f;
}

// The items or skills screen showing one slot: the slot line, the description lines in the box,
// and the banner left in the picture area (if any).
Canvas SlotScreen(const std::string& title, int panelRight, const std::string& slotLine,
                  const std::vector<std::string>& boxLines, const std::string& banner) {
  Canvas c;
  c.DialogBox();
  c.Text(1, 0, title);
  c.Panel(3, 13, panelRight, 30);
  c.Text(1, 2, slotLine);
  // Row 17 starts at y = 153, inside the dialog box. Three lines, the most a test here asks for,
  // end at y = 178, well above the bottom border.
  for (std::size_t i = 0; i < boxLines.size(); ++i) c.Text(2, 17 + static_cast<int>(i), boxLines[i]);
  if (!banner.empty()) c.Picture(6, 40, banner);
  return c;
}

// An empty slot is described by no box lines and an empty banner name, which leaves the box and
// the picture area blank.
Frame ItemsScreen(const std::string& slotLine, const std::vector<std::string>& boxLines,
                  const std::string& banner) {
  return SlotScreen("ITEMS YOU HAVE", 135, slotLine, boxLines, banner).f;
}

Frame SkillsScreen(const std::string& slotLine, const std::vector<std::string>& boxLines,
                   const std::string& banner) {
  return SlotScreen("SKILLS YOU KNOW", 155, slotLine, boxLines, banner).f;
}

// A fixture game with the font, the menu cursor and every banner, and the state's records over a
// headless host that runs one menu directly (a whole Game where the test goes back to the map).
template <typename Records>
struct MenuGameOf {
  // The order of these members matters: state is a reference into the object game owns, so game
  // must be declared, and therefore built, before it.
  FixtureGame fixture;
  std::unique_ptr<Records> game = std::make_unique<Records>();
  GameState& state = game->state;

  MenuGameOf() {
    fixture.AddFont();
    fixture.WriteSolidImage("DATA\\STARTUP\\CURSOR.SPR", 16, 16, kCursorColour);
    for (const Banner& b : kBanners) fixture.WriteSolidImage(b.file, b.w, b.h, b.colour);
  }

  // Input script lines "SHOT name" and "STATE name" write into the game directory.
  std::string Local(const std::string& input) const {
    // Rewrites "SHOT up.raw" to carry the full path of up.raw in the fixture's own directory, so
    // tests do not write over each other's files. Only lines that begin with one of the two words
    // change; key lines pass through as they are.
    std::istringstream in(input);
    std::string out, line;
    while (std::getline(in, line)) {
      for (const char* word : {"SHOT ", "STATE "}) {
        if (line.rfind(word, 0) == 0) line = word + (fixture.dir / line.substr(std::strlen(word))).string();
      }
      out += line + "\n";
    }
    return out;
  }

  struct Outcome {
    bool returned = false;  // the menu came back to its caller
    int status = -1;        // else the exit status that ended the run
  };

  // Runs a menu until it returns or the run ends, whichever comes first. A test that expects the
  // menu to return checks returned; one that expects the run to end inside the menu checks status.
  // A script that runs out of input counts as an end with status 0, which is how most status menu
  // tests finish.
  Outcome Run(const std::function<void(Records&)>& menu, const std::string& input) {
    HeadlessHost host(HeadlessOptions{});
    const auto script = AttachScript(*game, host, Local(input));
    game->services.files.gameDir = fixture.dir;
    Outcome outcome;
    const RunEnd end = RunToEnd([&] {
      OpenScreen(game->services.screen);
      menu(*game);
    });
    outcome.returned = end.returned;
    outcome.status = end.status;
    // ADD_FAILURE marks the test as failed but lets it go on, so the caller's own checks still run
    // and add their detail.
    if (!end.failure.empty()) ADD_FAILURE() << "the run failed: " << end.failure;
    // The host is a local of this function while the game lives on in the fixture, so the pointer
    // is cleared before it would dangle.
    game->services.host = nullptr;
    return outcome;
  }

  Frame Shot(const std::string& name) const { return ReadRaw(fixture.dir / name); }
  std::string State(const std::string& name) const { return ReadFile(fixture.dir / name); }
  bool Exists(const std::string& name) const { return fs::exists(fixture.dir / name); }
};
using MenuGame = MenuGameOf<StateRecords>;

// ---------------------------------------------------------------------------------------------
// Status menu.

struct StatusCase {
  const char* label;
  // Filled by position, with each maximum ahead of its current value: hpMax, hp, spMax, sp. The
  // screen shows them the other way round, current value first.
  HeroStats hero;
  StatLines lines;
};
// A failing case and the test list name the case, not the record's bytes.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.label; }

class StatusLayout : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusLayout, ShowsNameStatisticsLabelsAndCursorOnItems) {
  MenuGame g;
  g.state.hero = GetParam().hero;
  // The shot is taken before any key is sent, so it also fixes the cursor's starting place at y =
  // 72, on ITEMS.
  const auto outcome = g.Run(StatusMenu, "SHOT first.raw\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_SCREEN(g.Shot("first.raw"), StatusScreen(GetParam().lines, 72));
}

// Numbers keep a column for the sign: it is blank for zero and above and holds the minus below
// zero, so 12 reads "ATTACK   12" and -3 reads "ATTACK  -3". The second case takes in both ends of
// the 16-bit range and a health below zero, all to be shown as they are.
INSTANTIATE_TEST_SUITE_P(Statistics, StatusLayout,
                         testing::Values(
                             // hpMax, hp, spMax, sp, atk, def, agl, skl
                             StatusCase{"Plain",
                                        {30, 25, 12, 7, 12, 0, 9, 3},
                                        {"HEALTH  25 :  30", "SP  7 :  12", "ATTACK   12", "DEFENSE  0",
                                         "AGILITY  9", "SKILL    3"}},
                             StatusCase{"Negative",
                                        {30, -5, 4, -1, -3, -32768, 32767, -10},
                                        {"HEALTH -5 :  30", "SP -1 :  4", "ATTACK  -3", "DEFENSE -32768",
                                         "AGILITY  32767", "SKILL   -10"}}),
                         [](const testing::TestParamInfo<StatusCase>& param) { return param.param.label; });

// These lines are the written form of kPlainHero below; change one and the other must follow.
const StatLines kPlainLines = {"HEALTH  25 :  30", "SP  7 :  12", "ATTACK   12",
                               "DEFENSE  0",       "AGILITY  9",  "SKILL    3"};
const HeroStats kPlainHero = {30, 25, 12, 7, 12, 0, 9, 3};

// UP on the first entry must leave the cursor at 72, and a fourth DOWN must leave it at 117. The
// closing UP, which lands on 102, shows that the extra DOWN and the Escape were not stored up as
// hidden movement.
TEST(StatusMenu, CursorMovesByFifteenAndStopsAtItemsAndQuitGame) {
  MenuGame g;
  g.state.hero = kPlainHero;
  const auto outcome = g.Run(StatusMenu,
                             "UP\nSHOT up.raw\n"
                             "DOWN\nSHOT d1.raw\nDOWN\nSHOT d2.raw\nDOWN\nSHOT d3.raw\n"
                             "DOWN\nSHOT d4.raw\n"
                             "ESC\nSHOT esc.raw\n"
                             "UP\nSHOT back.raw\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_FALSE(outcome.returned) << "Escape left the status menu";
  EXPECT_SCREEN(g.Shot("up.raw"), StatusScreen(kPlainLines, 72));
  EXPECT_SCREEN(g.Shot("d1.raw"), StatusScreen(kPlainLines, 87));
  EXPECT_SCREEN(g.Shot("d2.raw"), StatusScreen(kPlainLines, 102));
  EXPECT_SCREEN(g.Shot("d3.raw"), StatusScreen(kPlainLines, 117));
  EXPECT_SCREEN(g.Shot("d4.raw"), StatusScreen(kPlainLines, 117));
  EXPECT_SCREEN(g.Shot("esc.raw"), StatusScreen(kPlainLines, 117));
  EXPECT_SCREEN(g.Shot("back.raw"), StatusScreen(kPlainLines, 102));
}

class QuitKey : public testing::TestWithParam<const char*> {};

TEST_P(QuitKey, QuitGameWipesTheScreenAndEndsWithStatusZero) {
  MenuGame g;
  g.state.hero = kPlainHero;
  // Three steps down from 72 reach 117, QUIT GAME. Running out of input would also give status 0,
  // so the missing never.raw is what proves that the key itself ended the run.
  const auto outcome = g.Run(StatusMenu, std::string("DOWN*3\n") + GetParam() + "\nSHOT never.raw\nESC\n");
  EXPECT_FALSE(outcome.returned);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_FALSE(g.Exists("never.raw")) << "the menu polled again after QUIT GAME";
  // Read from the game's own screen buffer, because no SHOT line runs once the menu has quit.
  EXPECT_SCREEN(g.game->services.screen.pixels, Frame{});
}

INSTANTIATE_TEST_SUITE_P(SpaceAndEnter, QuitKey, testing::Values("SPACE", "ENTER"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param);
                         });

TEST(StatusMenu, CursorKeepsItsPlaceThroughASubmenu) {
  MenuGame g;
  g.state.hero = kPlainHero;
  g.state.skills[0] = "NIGHT REQUIEM";
  // One step down selects SKILLS. After Escape the cursor must be back at 87, not at the starting
  // 72, and the full comparison also shows that nothing of the skills screen is left behind.
  const auto outcome = g.Run(StatusMenu, "DOWN\nSPACE\nSHOT skills.raw\nESC\nSHOT again.raw\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_SCREEN(g.Shot("skills.raw"), SkillsScreen(" 1. NIGHT REQUIEM", {"COSTS 1 SKILL", "RESTORES 12 HP"},
                                                   "DATA\\SPRITES\\NTRQM.BAN"));
  EXPECT_SCREEN(g.Shot("again.raw"), StatusScreen(kPlainLines, 87));
}

TEST(StatusMenu, BackDrawsTheMapAndTheExplorationLoopDrawsTheHeroAgain) {
  MenuGameOf<Game> g;
  constexpr std::uint8_t kGrass = 2, kHero = 14;
  g.fixture.WriteSolidImage("DATA\\TILES\\GRASS.TIL", 16, 16, kGrass);
  const std::string grid = MapGridText(-1);
  g.fixture.WriteText("DATA\\FIELD.MAP", "!TILESET\n-1, DATA\\TILES\\GRASS.TIL\n!MEADOW\n" + grid +
                                             "!FIGHTING\n0\n!NORTH\n\n!EAST\n\n!SOUTH\n\n!WEST\n\n");
  // The figure fills only pixels 4 to 11 of its 16 by 16 cell each way, so grass has to show
  // around it and a sprite drawn without its mask would be noticed.
  std::vector<std::uint8_t> figure(16 * 16, 0);
  for (int y = 4; y < 12; ++y) {
    for (int x = 4; x < 12; ++x) figure[y * 16 + x] = kHero;
  }
  g.fixture.WriteMaskedPair("DATA\\SPRITES\\JONSOUTH.SPR", "DATA\\SPRITES\\JONSOUTH.MSK", 16, 16, figure);
  g.state.hero = kPlainHero;
  g.state.heroX = 3;
  g.state.heroY = 4;
  g.state.facing = kSouth;
  WireGame(*g.game);
  const auto outcome = g.Run(
      [](Game& game) {
        LoadMap(game, "DATA\\FIELD.MAP", "!MEADOW");
        DrawMap(game);
        ExploreMap(game);
      },
      "SHOT map.raw\nESC\nSHOT status.raw\nDOWN*2\nSPACE\nSHOT back.raw\n");
  EXPECT_EQ(outcome.status, 0);
  Canvas field;
  // The tiles cover twelve rows of 16 pixels, y = 0 to 191; the last eight screen rows stay 0.
  field.Fill(0, 0, 319, 191, kGrass);
  // Cell (3, 4) begins at pixel (48, 64), so the figure covers (52, 68) to (59, 75).
  field.Fill(3 * 16 + 4, 4 * 16 + 4, 3 * 16 + 11, 4 * 16 + 11, kHero);
  EXPECT_SCREEN(g.Shot("map.raw"), field.f);
  EXPECT_SCREEN(g.Shot("status.raw"), StatusScreen(kPlainLines, 72));
  EXPECT_SCREEN(g.Shot("back.raw"), field.f);
}

// ---------------------------------------------------------------------------------------------
// Items menu.

TEST(ItemsMenu, DrinkingRestoresHealthEmptiesItsSlotAndTheStatusMenuShowsIt) {
  MenuGame g;
  g.state.hero = kPlainHero;
  g.state.hero.hp = 27;  // hpMax - 3
  g.state.items = {"COKE", "DIET COKE", "DIET COKE"};
  // The key typed behind ENTER is dropped before the wait for a key, so UP ends the wait rather
  // than moving to slot 1.
  const auto outcome = g.Run(StatusMenu,
                             "ENTER\nDOWN\nSHOT before.raw\n"
                             "ENTER\nTYPE SPACE\nSHOT used.raw\nSTATE used.json\n"
                             "UP\nSHOT after.raw\nSTATE after.json\n"
                             "UP\nSHOT above.raw\nDOWN*2\nSHOT below.raw\n"
                             "ESC\nSHOT status.raw\n");
  EXPECT_EQ(outcome.status, 0);
  const std::string dico = "DATA\\SPRITES\\DICO.BAN";
  EXPECT_SCREEN(g.Shot("before.raw"), ItemsScreen(" 2. DIET COKE", {"RESTORES 10 HEALTH"}, dico));
  EXPECT_SCREEN(g.Shot("used.raw"), ItemsScreen(" 2. DIET COKE", {"ITEM USED!"}, dico));
  EXPECT_SCREEN(g.Shot("after.raw"), ItemsScreen(" 2. EMPTY", {}, ""));
  EXPECT_SCREEN(g.Shot("above.raw"),
                ItemsScreen(" 1. COKE", {"RESTORES 35 HEALTH"}, "DATA\\SPRITES\\COKE.BAN"));
  EXPECT_SCREEN(g.Shot("below.raw"), ItemsScreen(" 3. DIET COKE", {"RESTORES 10 HEALTH"}, dico));

  // The drink takes effect before the wait; the slot empties after it.
  const std::string used = g.State("used.json");
  // 27 plus 10 would be 37, so the health stops at the maximum of 30.
  EXPECT_NE(used.find("\"hpMax\":30,\"hp\":30,"), std::string::npos) << used;
  EXPECT_NE(used.find("\"items\":[\"COKE\",\"DIET COKE\",\"DIET COKE\",\"\","), std::string::npos) << used;
  const std::string after = g.State("after.json");
  EXPECT_NE(after.find("\"hpMax\":30,\"hp\":30,\"spMax\":12,\"sp\":7,"), std::string::npos) << after;
  EXPECT_NE(after.find("\"items\":[\"COKE\",\"\",\"DIET COKE\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"]"),
            std::string::npos)
      << after;

  // A copy, so that only the health line differs from the plain screen.
  StatLines lines = kPlainLines;
  lines.health = "HEALTH  30 :  30";
  EXPECT_SCREEN(g.Shot("status.raw"), StatusScreen(lines, 72));
}

TEST(ItemsMenu, ShowsOneSlotAtATimeWithinSlotsOneToTen) {
  MenuGame g;
  // A catalogue name in other letter case is no catalogue name.
  g.state.items = {"DIET COKE", "diet coke", "", "", "", "", "", "", "", "VANILLA SPRITE"};
  const std::string dico = "DATA\\SPRITES\\DICO.BAN";
  // UP on slot 1 and DOWN on slot 10 must change nothing. ENTER and SPACE on the unknown name in
  // slot 2, and SPACE on the empty slot 3, must leave the slot and the screen as they were.
  const auto outcome = g.Run(ItemsMenu,
                             "UP\nSHOT s1.raw\n"
                             "DOWN\nSHOT s2.raw\n"
                             "ENTER\nSPACE\nSHOT s2again.raw\nSTATE s2.json\n"
                             "DOWN\nSHOT s3.raw\nSPACE\nSHOT s3again.raw\n"
                             "DOWN*7\nSHOT s10.raw\nDOWN\nSHOT s10again.raw\n"
                             "ESC\nSHOT left.raw\n");
  EXPECT_TRUE(outcome.returned) << "Escape did not leave the items menu";
  EXPECT_FALSE(g.Exists("left.raw"));
  EXPECT_SCREEN(g.Shot("s1.raw"), ItemsScreen(" 1. DIET COKE", {"RESTORES 10 HEALTH"}, dico));
  // An unknown text: its line, an empty box, and the banner of the slot before.
  EXPECT_SCREEN(g.Shot("s2.raw"), ItemsScreen(" 2. DIET COKE", {}, dico));
  EXPECT_SCREEN(g.Shot("s2again.raw"), ItemsScreen(" 2. DIET COKE", {}, dico));
  // The screen shows both spellings alike, so only the saved state can prove that the lower case
  // text is still in its slot.
  EXPECT_NE(g.State("s2.json").find("\"items\":[\"DIET COKE\",\"diet coke\","), std::string::npos);
  EXPECT_SCREEN(g.Shot("s3.raw"), ItemsScreen(" 3. EMPTY", {}, ""));
  EXPECT_SCREEN(g.Shot("s3again.raw"), ItemsScreen(" 3. EMPTY", {}, ""));
  const Frame tenth = ItemsScreen(" 10. VANILLA SPRITE", {"RESTORES 50 SKILL"}, "DATA\\SPRITES\\VASP.BAN");
  EXPECT_SCREEN(g.Shot("s10.raw"), tenth);
  EXPECT_SCREEN(g.Shot("s10again.raw"), tenth);

  // Leaving puts back the rows the box covered; the rest stays until the caller redraws.
  Canvas left;
  // The screen was blank when the menu opened, so the rows given back from the box, 144 to 199,
  // are expected to be 0, while title, slot line and banner remain.
  left.f = tenth;
  left.Fill(0, 144, 319, 199, 0);
  EXPECT_SCREEN(g.game->services.screen.pixels, left.f);
  EXPECT_FALSE(g.game->present.box.open);
}

struct DrinkCase {
  const char* label;
  const char* name;
  // The cases name only the first four numbers; the remaining statistics are left at zero.
  HeroStats before;
  std::int16_t hp, sp;  // after drinking
};
void PrintTo(const DrinkCase& c, std::ostream* os) { *os << c.label; }

class Drink : public testing::TestWithParam<DrinkCase> {};

TEST_P(Drink, RestoresItsAmountCappedAtTheMaximum) {
  const DrinkCase& d = GetParam();
  MenuGame g;
  g.state.hero = d.before;
  // The drink under test sits in slots 2 and 3 behind a COKE, so emptying the wrong slot, or every
  // slot with that name, would fail the checks below.
  g.state.items = {"COKE", d.name, d.name};
  // X only ends the wait after drinking. Without it Escape would be spent on that wait, the menu
  // would stay open and the run would end without returning.
  const auto outcome = g.Run(ItemsMenu, "DOWN\nSPACE\nX\nESC\n");
  EXPECT_TRUE(outcome.returned);
  EXPECT_EQ(g.state.hero.hp, d.hp);
  EXPECT_EQ(g.state.hero.sp, d.sp);
  EXPECT_EQ(g.state.hero.hpMax, d.before.hpMax);
  EXPECT_EQ(g.state.hero.spMax, d.before.spMax);
  EXPECT_EQ(g.state.items[0], "COKE");
  EXPECT_EQ(g.state.items[1], "");
  EXPECT_EQ(g.state.items[2], d.name);
}

// COKE gives 35, so 5 becomes 40; VANILLA SPRITE gives 50, so 0 stops at the maximum of 30. A
// drink taken at full health changes no number but is still used up.
INSTANTIATE_TEST_SUITE_P(Catalogue, Drink,
                         testing::Values(
                             // hpMax, hp, spMax, sp
                             DrinkCase{"DietCoke", "DIET COKE", {100, 5, 30, 0}, 15, 0},
                             DrinkCase{"Coke", "COKE", {100, 5, 30, 0}, 40, 0},
                             DrinkCase{"VanillaCokeCapped", "VANILLA COKE", {100, 30, 30, 0}, 100, 0},
                             DrinkCase{"DietCokeAtFullHealth", "DIET COKE", {100, 100, 30, 0}, 100, 0},
                             DrinkCase{"DietSprite", "DIET SPRITE", {100, 5, 30, 0}, 5, 5},
                             DrinkCase{"Sprite", "SPRITE", {100, 5, 30, 0}, 5, 20},
                             DrinkCase{"VanillaSpriteCapped", "VANILLA SPRITE", {100, 5, 30, 0}, 5, 30}),
                         [](const testing::TestParamInfo<DrinkCase>& param) { return param.param.label; });

// ---------------------------------------------------------------------------------------------
// Skills menu.

TEST(SkillsMenu, DescribesKnownSkillsAndClearsForEmptySlots) {
  MenuGame g;
  g.state.hero = kPlainHero;
  g.state.skills = {"GUNBLADE SHOT", "", "NIGHT REQUIEM", "BOGUS", "TWIN STRIKE"};
  const std::string ntrqm = "DATA\\SPRITES\\NTRQM.BAN";
  // There are five slots, so the DOWN after slot 5 stays there, and the SPACE and ENTER that
  // follow must do nothing. UP*4 then returns to slot 1.
  const auto outcome = g.Run(SkillsMenu,
                             "UP\nSHOT s1.raw\nDOWN\nSHOT s2.raw\nDOWN\nSHOT s3.raw\n"
                             "DOWN\nSHOT s4.raw\nDOWN\nSHOT s5.raw\n"
                             "DOWN\nSPACE\nENTER\nSHOT s5again.raw\n"
                             "UP*4\nSHOT s1again.raw\n"
                             "ESC\nSHOT left.raw\n");
  EXPECT_TRUE(outcome.returned) << "Escape did not leave the skills menu";
  EXPECT_FALSE(g.Exists("left.raw"));
  const Frame gunblade =
      SkillsScreen(" 1. GUNBLADE SHOT", {"COSTS 25 SKILL", "FIRES AN EXPLOSIVE SHOT", "FROM THE GUNBLADE"},
                   "DATA\\SPRITES\\GBSH.BAN");
  EXPECT_SCREEN(g.Shot("s1.raw"), gunblade);
  EXPECT_SCREEN(g.Shot("s2.raw"), SkillsScreen(" 2. EMPTY", {}, ""));
  EXPECT_SCREEN(g.Shot("s3.raw"),
                SkillsScreen(" 3. NIGHT REQUIEM", {"COSTS 1 SKILL", "RESTORES 12 HP"}, ntrqm));
  EXPECT_SCREEN(g.Shot("s4.raw"), SkillsScreen(" 4. BOGUS", {}, ntrqm));
  // The smaller banner over the one before leaves the rest of it standing.
  Canvas fifth;
  // Both banners start at (6, 40). The first is 20 by 30 and the second 25 by 25, so the last five
  // rows of the first, y = 65 to 69, must still be visible below the second.
  fifth.f = SkillsScreen(" 5. TWIN STRIKE", {"COSTS 1 SKILL", "HITS TWICE IN SHORT SUCCESSION"}, ntrqm);
  fifth.Picture(6, 40, "DATA\\SPRITES\\TWSTK.BAN");
  EXPECT_SCREEN(g.Shot("s5.raw"), fifth.f);
  EXPECT_SCREEN(g.Shot("s5again.raw"), fifth.f);
  EXPECT_SCREEN(g.Shot("s1again.raw"), gunblade);
  // Looking through the skills, and pressing SPACE or ENTER on one, must neither heal the hero nor
  // take its cost.
  EXPECT_EQ(g.state.hero.hp, kPlainHero.hp);
  EXPECT_EQ(g.state.hero.sp, kPlainHero.sp);
}

}  // namespace
