// Battles end to end through the headless host: fixture enemies fought from "@FIGHT" in an intro
// script, or by RunBattle on a Game whose hero the test sets up, checked on screen dumps.
//
// The fixture font draws each letter as a block of its own colour, so a dump tells which text
// was drawn where; TextAt reads it back.
#include "battle/battle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "backends/headless/headless_host.h"
#include "flow/flow.h"
#include "services/text_glyphs.h"
#include "support/fixture.h"
#include "support/layers.h"
#include "support/map_grid.h"
#include "support/run_end.h"
#include "world/game.h"

namespace {

constexpr std::uint8_t kEnemyColour = 100;
constexpr std::uint8_t kEffectColour = 200;
const char* const kEnemyFile = "DATA\\ENEMY\\SLIME.ENM";

// ---------------------------------------------------------------------------------------------
// Reading the screen.

bool BoxOpen(const Frame& f) { return At(f, 0, 144) == 4 && At(f, 1, 145) == 40; }

bool AllBlack(const Frame& f) {
  for (std::uint8_t p : f) {
    if (p != 0) return false;
  }
  return true;
}

// The number in a message line matching `pattern` (one group), or -1.
int NumberIn(const std::string& line, const std::string& pattern) {
  std::smatch m;
  return std::regex_match(line, m, std::regex(pattern)) ? std::stoi(m[1]) : -1;
}

// ---------------------------------------------------------------------------------------------
// The fixture game.

struct Enemy {
  std::string name = "SLIME";
  int hp = 50;
  int atk = 1;
  int def = 0;
  int agl = 1;
  int itemLevel = 2;
};

std::string EnemyText(const Enemy& e) {
  return "A FIXTURE ENEMY, WITH NOTES\n!GRAPHIC\nDATA\\ENEMY\\SLIME.PIC\n!NAME\n" + e.name + "\n!HP\n99\n" +
         std::to_string(e.hp) + "\n!SP\n0, 0\n!ATK\n" + std::to_string(e.atk) + "\nNOTE\n!DEF\n" +
         std::to_string(e.def) + "\n!AGL\n" + std::to_string(e.agl) + "\n!SKL\n3\n!ITMLV\n" +
         std::to_string(e.itemLevel) + "\n";
}

// A font, an enemy picture, the four effect pairs (a square over the enemy's top-left corner)
// and one enemy file.
void MakeBattleGame(const FixtureGame& fx, const Enemy& enemy) {
  fx.AddFont();
  fx.WriteSolidImage("DATA\\ENEMY\\SLIME.PIC", 40, 40, kEnemyColour);
  for (const char* effect : {"SLASH", "TWINSTR", "HOLYSAV", "GUNSHOT"}) {
    std::vector<std::uint8_t> pixels(20 * 20, 0);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) pixels[y * 20 + x] = kEffectColour;
    }
    fx.WriteMaskedPair(std::string("DATA\\BATTLE\\") + effect + ".ATG",
                       std::string("DATA\\BATTLE\\") + effect + ".AGS", 20, 20, pixels);
  }
  fx.WriteText(kEnemyFile, EnemyText(enemy));
}

GameState Hero() {
  GameState s;
  s.hero = {40, 25, 30, 10, 10, 0, 5, 3};
  s.items[0] = "COKE";
  s.skills[0] = "NIGHT REQUIEM";
  return s;
}

// The new-game file for the same hero: hpMax hp spMax sp atk def agl skl x y facing items skills.
void WriteNewGame(const FixtureGame& fx, int hp, int def) {
  fx.WriteText("DATA\\STARTUP\\DATINIT.DAT", "40\n" + std::to_string(hp) + "\n30\n10\n10\n" +
                                                 std::to_string(def) +
                                                 "\n5\n3\n1\n1\nSOUTH\nCOKE\n\nNIGHT REQUIEM\n\n\n\n\n");
}

struct BattleRun {
  bool returned = false;  // RunBattle came back (victory or flight)
  int status = -1;        // else the program's end status
  std::string error;
  GameState state;
  Frame screen{};
};

// Runs RunBattle on a fresh headless game whose hero is `hero`.
BattleRun RunFixtureBattle(const FixtureGame& fx, const GameState& hero, const std::string& input) {
  HeadlessHost host(HeadlessOptions{});
  auto game = std::make_unique<ScriptRecords>();
  const auto script = AttachScript(*game, host, input);
  game->services.files.gameDir = fx.dir;
  game->state = hero;
  BattleRun run;
  OpenScreen(game->services.screen);
  const RunEnd end = RunToEnd([&] { RunBattle(*game, kEnemyFile); });
  run.returned = end.returned;
  run.status = end.status;
  run.error = end.failure;
  run.state = game->state;
  run.screen = game->services.screen.pixels;
  return run;
}

struct Shots {
  const FixtureGame& fx;
  std::string Take(const std::string& name) const {
    return "SHOT " + (fx.dir / (name + ".raw")).string() + "\n";
  }
  Frame operator[](const std::string& name) const { return ReadRaw(fx.dir / (name + ".raw")); }
  bool Taken(const std::string& name) const { return std::filesystem::exists(fx.dir / (name + ".raw")); }
};

// ---------------------------------------------------------------------------------------------

TEST(Battle, FightFromAStartScriptOpensWithTheEnemyAndThePanels) {
  FixtureGame fx;
  MakeBattleGame(fx, Enemy{});
  WriteNewGame(fx, 25, 0);
  fx.WriteIntro("@INIT\n@FIGHT, DATA\\ENEMY\\SLIME.ENM");
  const Shots shot{fx};
  const RunResult run = fx.Run("ENTER\n" + shot.Take("open") + "ENTER\n");
  ASSERT_EQ(run.status, 0) << run.err;

  const Frame open = shot["open"];
  EXPECT_EQ(TextAt(open, 2, 17), "LOOK OUT! SLIME ATTACKS!");
  EXPECT_EQ(TextAt(open, 2, 18), "");
  EXPECT_TRUE(BoxOpen(open));
  EXPECT_EQ(At(open, 127, 67), kEnemyColour);
  EXPECT_EQ(At(open, 166, 106), kEnemyColour);
  EXPECT_EQ(At(open, 126, 67), 0);
  EXPECT_EQ(At(open, 167, 67), 0);

  // The number texts keep their blanks: "YOUR HP: ", " 25", "..", " 40".
  const Frame& panels = run.screen;
  EXPECT_FALSE(BoxOpen(panels));
  EXPECT_EQ(TextAt(panels, 2, 17), "STRIKE");
  EXPECT_EQ(TextAt(panels, 2, 19), "YOUR HP:  25.. 40");
  EXPECT_EQ(TextAt(panels, 2, 20), "YOUR SP:  10.. 30");
  const struct {
    int x, y, colour;
  } frame[] = {{8, 149, 4},  {9, 150, 40},  {10, 151, 4},   {308, 165, 4}, {8, 167, 4},  {9, 168, 40},
               {10, 169, 4}, {306, 189, 4}, {307, 190, 40}, {308, 191, 4}, {11, 152, 0}, {7, 149, 0}};
  for (const auto& p : frame) EXPECT_EQ(At(panels, p.x, p.y), p.colour) << p.x << "," << p.y;
  EXPECT_EQ(At(panels, 127, 67), kEnemyColour);
}

TEST(Battle, EnemyFileReadsItsMarkersInOrder) {
  FixtureGame fx;
  MakeBattleGame(fx, Enemy{});
  // Comments before and between the sections; the two numbers of "!HP" on one line.
  fx.WriteText(kEnemyFile,
               "SLIME OF THE SWAMP\n!GRAPHIC\nDATA\\ENEMY\\SLIME.PIC\nANY NOTE\n!NAME\n\"SLIME, THE GREEN\"\n"
               "!HP\n30, 25\n!SP, 4, 4\n!ATK\n7\n!DEF\n-2\n!AGL\n9\n!SKL\n1\n!ITMLV\n3\nLOOSE, ENDS\n");
  HeadlessHost host(HeadlessOptions{});
  auto game = std::make_unique<ScriptRecords>();
  const auto script = AttachScript(*game, host, "ENTER\n");
  game->services.files.gameDir = fx.dir;
  OpenScreen(game->services.screen);
  const Battle battle = SetUpBattle(*game, kEnemyFile);
  EXPECT_EQ(battle.enemyName, "SLIME, THE GREEN");
  EXPECT_EQ(battle.enemyHp, 25);
  EXPECT_EQ(battle.enemyAtk, 7);
  EXPECT_EQ(battle.enemyDef, -2);
  EXPECT_EQ(battle.enemyAgl, 9);
  EXPECT_EQ(battle.itemLevel, 3);
  EXPECT_EQ(battle.menu, BattleMenu::Main);
  EXPECT_EQ(battle.cursor, 1);
  EXPECT_TRUE(battle.redraw);
  EXPECT_EQ(battle.action, "");
  EXPECT_EQ(battle.enemyArea.Width(), 65);
  EXPECT_EQ(battle.enemyArea.Height(), 65);
}

TEST(Battle, EnemyFileFailuresNameTheMarkerAndTheFile) {
  const std::string good = EnemyText(Enemy{});
  auto without = [&](const std::string& marker) {
    std::string text = good;
    text.erase(text.find(marker + "\n"), marker.size() + 1);
    return text;
  };
  const struct {
    const char* name;
    std::string enemy;
    std::vector<std::string> named;
  } cases[] = {
      {"no !GRAPHIC", without("!GRAPHIC"), {"!GRAPHIC", kEnemyFile}},
      {"no !NAME", without("!NAME"), {"!NAME", kEnemyFile}},
      {"no !AGL", without("!AGL"), {"!AGL", kEnemyFile}},
      {"no !ITMLV", without("!ITMLV"), {"!ITMLV", kEnemyFile}},
      // A marker before an earlier one is an ordinary item, so the search for it runs out.
      {"!DEF before !ATK",
       "!GRAPHIC\nDATA\\ENEMY\\SLIME.PIC\n!NAME\nSLIME\n!HP\n1\n1\n!SP\n0\n0\n!DEF\n1\n!ATK\n1\n"
       "!AGL\n1\n!SKL\n1\n!ITMLV\n1\n",
       {"!DEF", kEnemyFile}},
      {"missing picture", "!GRAPHIC\nDATA\\ENEMY\\NONE.PIC\n", {"NONE.PIC"}},
      {"picture data larger than its buffer", "!GRAPHIC\nDATA\\ENEMY\\BIG.PIC\n", {"BIG.PIC"}},
      {"picture block larger than its buffer", "!GRAPHIC\nDATA\\ENEMY\\LIAR.PIC\n", {"LIAR.PIC"}},
      {"missing enemy file", "", {"DATA\\ENEMY\\OTHER.ENM"}},
  };
  for (const auto& c : cases) {
    FixtureGame fx;
    MakeBattleGame(fx, Enemy{});
    fx.WriteSolidImage("DATA\\ENEMY\\BIG.PIC", 130, 130, 1);
    // 14 bytes of data whose header claims 200 x 100 pixels.
    fx.WriteBytes("DATA\\ENEMY\\LIAR.PIC",
                  std::string("\xfd\0\0\0\0\x0e\0\x40\x06\x64\0", 11) + std::string(10, '\1'));
    WriteNewGame(fx, 25, 0);
    if (c.enemy.empty()) {
      fx.WriteIntro("@FIGHT, DATA\\ENEMY\\OTHER.ENM");
    } else {
      fx.WriteText(kEnemyFile, c.enemy);
      fx.WriteIntro("@FIGHT, DATA\\ENEMY\\SLIME.ENM");
    }
    const RunResult run = fx.Run("ENTER\nENTER\nENTER\n");
    EXPECT_EQ(run.status, 1) << c.name << ": " << run.err;
    for (const std::string& word : c.named)
      EXPECT_NE(run.err.find(word), std::string::npos) << c.name << ": " << run.err;
  }
}

TEST(Battle, KeysMoveTheCursorWithinTheMenusAndChoose) {
  auto game = std::make_unique<ScriptRecords>();
  game->state = Hero();
  game->state.hero.sp = 8;
  game->state.skills = {"NIGHT REQUIEM", "", "SHADOW REQUIEM", "ANYTHING", ""};
  Battle b;
  auto press = [&](const std::string& key) {
    b.redraw = false;
    HandleBattleKey(*game, b, key);
  };
  press(kKeyUp);
  EXPECT_EQ(b.cursor, 1);
  EXPECT_FALSE(b.redraw);
  press(kKeyEsc);  // nothing in the main menu
  EXPECT_FALSE(b.redraw);
  for (int i = 0; i < 6; ++i) press(kKeyDown);
  EXPECT_EQ(b.cursor, 5);
  EXPECT_FALSE(b.redraw);  // the last press was past the end
  EXPECT_EQ(MenuLine(game->texts, game->state, b), "FLEE");
  press(kKeyLeft);
  press("x");
  press("");
  EXPECT_FALSE(b.redraw);
  press(kKeySpace);
  EXPECT_EQ(b.action, "FLEE");
  EXPECT_TRUE(b.redraw);

  b.action.clear();
  b.cursor = 2;
  press(kKeyEnter);
  EXPECT_EQ(b.menu, BattleMenu::Items);
  EXPECT_EQ(b.cursor, 1);
  for (int i = 0; i < 12; ++i) press(kKeyDown);
  EXPECT_EQ(b.cursor, 10);
  EXPECT_EQ(MenuLine(game->texts, game->state, b), " 10. EMPTY");
  press(kKeyEnter);  // an empty slot: nothing but the redraw
  EXPECT_EQ(b.action, "");
  EXPECT_TRUE(b.redraw);
  press(kKeyEsc);
  EXPECT_EQ(b.menu, BattleMenu::Main);
  EXPECT_EQ(b.cursor, 1);
  EXPECT_TRUE(b.redraw);

  b.cursor = 3;
  press(kKeyEnter);
  EXPECT_EQ(b.menu, BattleMenu::Skills);
  EXPECT_EQ(MenuLine(game->texts, game->state, b), " 1. NIGHT REQUIEM");
  press(kKeyDown);
  press(kKeyDown);
  press(kKeyDown);
  EXPECT_EQ(MenuLine(game->texts, game->state, b), " 4. ANYTHING");
  press(kKeyEnter);  // HOLY SAVIOR needs 9
  EXPECT_EQ(b.action, "");
  EXPECT_EQ(game->state.hero.sp, 8);
  press(kKeyUp);
  press(kKeyEnter);  // SHADOW REQUIEM costs 8, paid at once
  EXPECT_EQ(b.action, "SHADOW REQUIEM");
  EXPECT_EQ(game->state.hero.sp, 0);
}

TEST(Battle, AnEmptySlotPlaysNoTurnAndADrinkLeavesItsSlotEmpty) {
  FixtureGame fx;
  MakeBattleGame(fx, Enemy{});
  GameState hero = Hero();
  hero.items[3] = "SPRITE";
  const Shots shot{fx};
  const BattleRun run = RunFixtureBattle(fx, hero,
                                         "ENTER\nDOWN\nENTER\nDOWN\nENTER\n" + shot.Take("empty") +
                                             "DOWN\nDOWN\nENTER\n" + shot.Take("drink") + "ENTER\n" +
                                             shot.Take("enemy") + "ENTER\n" + shot.Take("after"));
  ASSERT_EQ(run.status, 0) << run.error;

  EXPECT_FALSE(BoxOpen(shot["empty"]));
  EXPECT_EQ(TextAt(shot["empty"], 2, 17), " 2. EMPTY");
  // The hero is quicker, so his drink comes first.
  EXPECT_EQ(TextAt(shot["drink"], 2, 17), "ZODODURI DRINKS A SPRITE");
  EXPECT_EQ(TextAt(shot["drink"], 2, 18), "AND HEALS 20 SP");
  EXPECT_EQ(TextAt(shot["enemy"], 2, 17), "SLIME HITS FOR  0 DAMAGE.");
  const Frame after = shot["after"];
  EXPECT_FALSE(BoxOpen(after));
  EXPECT_EQ(TextAt(after, 2, 17), " 4. EMPTY");
  EXPECT_EQ(TextAt(after, 2, 20), "YOUR SP:  30.. 30");
  EXPECT_EQ(run.state.items[3], "");
  EXPECT_EQ(run.state.items[0], "COKE");
  EXPECT_EQ(run.state.hero.sp, 30);
}

TEST(Battle, SkillsArePaidAtTheChoiceAndTheEnemyFirstOnEqualAgility) {
  FixtureGame fx;
  Enemy enemy;
  enemy.agl = 5;  // as quick as the hero
  enemy.hp = 1000;
  MakeBattleGame(fx, enemy);
  GameState hero = Hero();
  hero.hero.sp = 25;
  hero.hero.skl = 10;
  hero.skills = {"", "", "", "", "WHATEVER"};
  const Shots shot{fx};
  const auto state = fx.dir / "state.json";
  const BattleRun run =
      RunFixtureBattle(fx, hero,
                       "ENTER\nDOWN\nDOWN\nENTER\nENTER\n" + shot.Take("empty") + "DOWN*4\nENTER\nSTATE " +
                           state.string() + "\n" + shot.Take("enemy") + "ENTER\n" + shot.Take("shot") +
                           "ENTER\n" + shot.Take("menu") + "ENTER\n" + shot.Take("unpaid"));
  ASSERT_EQ(run.status, 0) << run.error;

  EXPECT_EQ(TextAt(shot["empty"], 2, 17), " 1. EMPTY");
  EXPECT_FALSE(BoxOpen(shot["empty"]));
  EXPECT_EQ(TextAt(shot["enemy"], 2, 17), "SLIME HITS FOR  0 DAMAGE.");
  EXPECT_NE(ReadFile(state).find("\"sp\":0,"), std::string::npos) << ReadFile(state);

  // Slot 5 gives GUNBLADE SHOT whatever its text; the effect lies over the enemy meanwhile.
  const Frame gunshot = shot["shot"];
  EXPECT_EQ(TextAt(gunshot, 2, 17), "ZODODURI USES GUNBLADE SHOT");
  const int damage = NumberIn(TextAt(gunshot, 2, 18), "AND HITS FOR  (\\d+) DAMAGE\\.");
  EXPECT_GE(damage, 5) << TextAt(gunshot, 2, 18);
  EXPECT_LE(damage, 54);
  EXPECT_EQ(At(gunshot, 127, 67), kEffectColour);
  EXPECT_EQ(At(gunshot, 137, 67), kEnemyColour);

  const Frame menu = shot["menu"];
  EXPECT_EQ(At(menu, 127, 67), kEnemyColour);
  EXPECT_EQ(TextAt(menu, 2, 17), " 5. WHATEVER");
  EXPECT_EQ(TextAt(menu, 2, 20), "YOUR SP:  0.. 30");
  EXPECT_FALSE(BoxOpen(shot["unpaid"]));
  EXPECT_EQ(TextAt(shot["unpaid"], 2, 17), " 5. WHATEVER");
}

TEST(Battle, StrikeReportsWithoutAFullStopAndGuardHalvesTheHit) {
  FixtureGame fx;
  Enemy enemy;
  enemy.atk = 10;
  enemy.hp = 1000;
  MakeBattleGame(fx, enemy);
  GameState hero = Hero();
  hero.hero.hp = 40;
  const Shots shot{fx};
  const BattleRun run =
      RunFixtureBattle(fx, hero,
                       "ENTER\nENTER\n" + shot.Take("strike") + "ENTER\n" + shot.Take("hit") +
                           "ENTER\nDOWN*3\nENTER\n" + shot.Take("guarded") + "ENTER\n");
  ASSERT_EQ(run.status, 0) << run.error;
  const int strike = NumberIn(TextAt(shot["strike"], 2, 17), "ZODODURI HITS FOR  (\\d+) DAMAGE");
  EXPECT_GE(strike, 5) << TextAt(shot["strike"], 2, 17);
  EXPECT_LE(strike, 9);
  EXPECT_EQ(At(shot["strike"], 127, 67), kEffectColour);
  const int hit = NumberIn(TextAt(shot["hit"], 2, 17), "SLIME HITS FOR  (\\d+) DAMAGE\\.");
  EXPECT_GE(hit, 5) << TextAt(shot["hit"], 2, 17);
  EXPECT_LE(hit, 9);
  const int guarded = NumberIn(TextAt(shot["guarded"], 2, 17), "SLIME HITS FOR  (\\d+) DAMAGE\\.");
  EXPECT_GE(guarded, 2) << TextAt(shot["guarded"], 2, 17);
  EXPECT_LE(guarded, 4);
  EXPECT_EQ(run.state.hero.hp, 40 - hit - guarded);
}

TEST(Battle, AnEnemyWithNoHitPointsFallsOnlyToTheHerosStrike) {
  FixtureGame fx;
  Enemy enemy;
  enemy.hp = 0;
  MakeBattleGame(fx, enemy);
  GameState hero = Hero();
  hero.hero.atk = 1;  // every strike does 0
  const Shots shot{fx};
  const BattleRun run =
      RunFixtureBattle(fx, hero,
                       "ENTER\nDOWN*3\nENTER\n" + shot.Take("guard") + "ENTER\nUP*3\nENTER\n" +
                           shot.Take("strike") + "ENTER\n" + shot.Take("won"));
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(TextAt(shot["guard"], 2, 17), "SLIME HITS FOR  0 DAMAGE.");
  EXPECT_EQ(TextAt(shot["strike"], 2, 17), "ZODODURI HITS FOR  0 DAMAGE");
  EXPECT_EQ(TextAt(shot["won"], 2, 17), "ZODODURI DEFEATED THE SLIME");
}

TEST(Battle, VictoryAsksFourKeysAndDropsIntoTheFirstEmptySlot) {
  FixtureGame fx;
  Enemy enemy;
  enemy.hp = 1;
  enemy.itemLevel = 2;
  MakeBattleGame(fx, enemy);
  WriteNewGame(fx, 25, 0);
  fx.WriteIntro("@INIT\n@FIGHT, DATA\\ENEMY\\SLIME.ENM\n@WRITE, 2, 2, AFTER");
  const Shots shot{fx};
  const auto state = fx.dir / "state.json";
  const RunResult run = fx.Run("ENTER\nENTER\nENTER\nENTER\n" + shot.Take("defeated") + "ENTER\n" +
                               shot.Take("growth") + "ENTER\n" + shot.Take("lessons") + "ENTER\n" +
                               shot.Take("drop") + "ENTER\nSTATE " + state.string() + "\n");
  ASSERT_EQ(run.status, 0) << run.err;

  const Frame defeated = shot["defeated"];
  EXPECT_EQ(TextAt(defeated, 2, 17), "ZODODURI DEFEATED THE SLIME");
  EXPECT_EQ(At(defeated, 127, 67), 0);  // the screen was cleared under the box
  const std::string growth = TextAt(shot["growth"], 2, 17);
  EXPECT_TRUE(BoxOpen(shot["lessons"]));
  EXPECT_EQ(TextAt(shot["lessons"], 2, 17), "");
  const std::string drop = TextAt(shot["drop"], 2, 17);
  EXPECT_TRUE(drop == "YOU GOT A COKE" || drop == "YOU GOT A SPRITE") << drop;

  // The script goes on after the fourth key, on a black screen.
  EXPECT_EQ(TextAt(run.screen, 2, 2), "AFTER");
  EXPECT_FALSE(BoxOpen(run.screen));
  EXPECT_EQ(At(run.screen, 127, 67), 0);

  const std::string json = ReadFile(state);
  const std::string item = drop.substr(std::string("YOU GOT A ").size());
  EXPECT_NE(json.find("\"items\":[\"COKE\",\"" + item + "\",\"\","), std::string::npos) << json;
  // The grown statistic is one more than the new-game value; the rest are as they were.
  GameState grown;
  grown.hero = {40, 25, 30, 10, 10, 0, 5, 3};
  HeroStats& h = grown.hero;
  const std::map<std::string, std::vector<std::int16_t*>> fields = {
      {"HP INCREASED", {&h.hp, &h.hpMax}}, {"SP INCREASED", {&h.sp, &h.spMax}},
      {"STRENGTH INCREASED", {&h.atk}},    {"DEFENSE INCREASED", {&h.def}},
      {"AGILITY INCREASED", {&h.agl}},     {"SKILL INCREASED", {&h.skl}}};
  ASSERT_TRUE(fields.count(growth)) << growth;
  for (std::int16_t* field : fields.at(growth)) ++*field;
  const std::string expected = GameStateJson(grown);
  EXPECT_EQ(json.substr(0, json.find("\"heroX\"")), expected.substr(0, expected.find("\"heroX\""))) << growth;
}

TEST(Battle, SeveralLessonsAtOnceAreAllReadableAndFullSlotsDropNothing) {
  FixtureGame fx;
  Enemy enemy;
  enemy.hp = 1;
  MakeBattleGame(fx, enemy);
  GameState hero = Hero();
  hero.hero.skl = 19;
  hero.items.fill("DIET COKE");
  const Shots shot{fx};
  const BattleRun run = RunFixtureBattle(fx, hero,
                                         "ENTER\nENTER\nENTER\nENTER\nENTER\n" + shot.Take("lessons") +
                                             "ENTER\n" + shot.Take("drop") + "ENTER\n");
  ASSERT_TRUE(run.returned) << run.status << " " << run.error;
  const Frame lessons = shot["lessons"];
  EXPECT_EQ(TextAt(lessons, 2, 17), "ZODODURI LEARNED TWIN STRIKE");
  EXPECT_EQ(TextAt(lessons, 2, 18), "ZODODURI LEARNED SHADOW REQUIEM");
  EXPECT_EQ(TextAt(lessons, 2, 19), "ZODODURI LEARNED HOLY SAVIOR");
  EXPECT_EQ(TextAt(lessons, 2, 20), "ZODODURI LEARNED GUNBLADE SHOT");
  EXPECT_EQ(run.state.skills, (std::array<std::string, 5>{"NIGHT REQUIEM", "TWIN STRIKE", "SHADOW REQUIEM",
                                                          "HOLY SAVIOR", "GUNBLADE SHOT"}));
  EXPECT_TRUE(BoxOpen(shot["drop"]));
  EXPECT_EQ(TextAt(shot["drop"], 2, 17), "");
  EXPECT_EQ(run.state.items, hero.items);
  EXPECT_TRUE(AllBlack(run.screen));
}

TEST(Battle, AFailedFlightShowsNothingAndASuccessfulOneReturnsOnABlackScreen) {
  FixtureGame fx;
  MakeBattleGame(fx, Enemy{});
  const Shots shot{fx};
  std::string input = "ENTER\nDOWN*4\n";
  for (int i = 0; i < 60; ++i) input += shot.Take(std::to_string(i)) + "ENTER\n";
  const BattleRun run = RunFixtureBattle(fx, Hero(), input);
  ASSERT_TRUE(run.returned) << run.status << " " << run.error;
  EXPECT_TRUE(AllBlack(run.screen));
  EXPECT_EQ(run.state.hero.hp, 25);

  int last = 0;
  while (shot.Taken(std::to_string(last + 1))) ++last;
  ASSERT_LT(last, 59);
  // Shots alternate between the menu (before each FLEE) and the enemy's attack after a failed
  // roll; the last one is the flight's message over the cleared screen.
  for (int i = 0; i < last; ++i) {
    const Frame f = shot[std::to_string(i)];
    const std::string expected = i % 2 == 0 ? "FLEE" : "SLIME HITS FOR  0 DAMAGE.";
    EXPECT_EQ(TextAt(f, 2, 17), expected) << i;
  }
  EXPECT_EQ(last % 2, 1);
  const Frame fled = shot[std::to_string(last)];
  EXPECT_EQ(TextAt(fled, 2, 17), "ZODODURI FLED IN TERROR");
  EXPECT_EQ(At(fled, 127, 67), 0);
}

TEST(Battle, AfterAFlightTheCallerDrawsItsMapAgain) {
  FixtureGame fx;
  MakeBattleGame(fx, Enemy{});
  WriteNewGame(fx, 25, 0);
  fx.WriteSolidImage("DATA\\MAP.PIC", 16, 16, 7);
  fx.WriteIntro(
      "@INIT\n@BANNER, 0, 0, DATA\\MAP.PIC\n@FIGHT, DATA\\ENEMY\\SLIME.ENM\n@BANNER, 0, 0, DATA\\MAP.PIC");
  std::string input = "ENTER\nENTER\nDOWN*4\n";
  for (int i = 0; i < 60; ++i) input += "ENTER\n";
  // The title script takes the keys left over from the battle, so the run ends before the menu
  // draws its cursor.
  std::string title = "TITLE\n!STARTSCRIPT\n";
  for (int i = 0; i < 60; ++i) title += "@KEY\n";
  fx.WriteText("DATA\\STARTUP\\TITLE.SPT", title + "!ENDSCRIPT\n");
  const RunResult run = fx.Run(input);
  ASSERT_EQ(run.status, 0) << run.err;
  Frame expected{};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) expected[y * kScreenWidth + x] = 7;
  }
  EXPECT_TRUE(run.screen == expected) << "only the map drawn after the battle is left";
}

constexpr std::uint8_t kGrass = 2, kHeroColour = 42;

// A corridor along row 5 of the map F.MAP's FIELD, between black blocking cells, with a slime's
// encounters on it; the new game puts the hero at its west end.
void WriteCorridorGame(FixtureGame& fx) {
  MakeBattleGame(fx, Enemy{});
  fx.WriteSolidImage("DATA\\TILES\\GRASS.TIL", 16, 16, kGrass);
  for (const char* name : {"JONNORTH", "JONEAST", "JONSOUTH", "JONWEST"}) {
    std::vector<std::uint8_t> pixels(16 * 16, 0);
    for (int y = 4; y < 12; ++y) {
      for (int x = 4; x < 12; ++x) pixels[y * 16 + x] = kHeroColour;
    }
    fx.WriteMaskedPair(std::string("DATA\\SPRITES\\") + name + ".SPR",
                       std::string("DATA\\SPRITES\\") + name + ".MSK", 16, 16, pixels);
  }
  const std::string codes = MapGridText([](int, int row) { return row == 5 ? -1 : 0; }, ", ");
  fx.WriteText("DATA\\MAPS\\F.MAP", "!TILESET\n-1, DATA\\TILES\\GRASS.TIL\n!FIELD\n" + codes +
                                        "!FIGHTING, 1\n!NORTH, \"\"\n!EAST, \"\"\n!SOUTH, \"\"\n!WEST, \"\"\n"
                                        "!ENEMIES, 1, DATA\\ENEMY\\SLIME.ENM\n!NPC\n#NPC\n");
  fx.WriteText("DATA\\STARTUP\\DATINIT.DAT", "40\n25\n30\n10\n10\n0\n5\n3\n0\n5\nEAST\n\n\n\n\n\n\n\n");
  fx.WriteIntro("@INIT\n@INITMAP, DATA\\MAPS\\F.MAP, FIELD\n@DRAWMAP");
}

// The exploration loop's encounters run real battles. The hero walks east along the corridor;
// each block of keys is one step in the field (the others only turn him or talk to nobody) and,
// in a battle, one flight attempt: UP ends the opening message, DOWN*4 goes to FLEE, ENTER tries
// it, and the next block's RIGHT ends the message that follows. At the east edge the steps, and
// the encounters, stop.
TEST(Battle, EncountersInTheFieldFleeBackToTheRedrawnMap) {
  FixtureGame fx;
  WriteCorridorGame(fx);
  std::string input;
  for (int i = 0; i < 80; ++i) input += "RIGHT\nUP\nDOWN*4\nENTER\n";
  const auto state = fx.dir / "state.json";
  input += "STATE " + state.string() + "\n";

  HeadlessHost host(HeadlessOptions{});
  auto game = std::make_unique<Game>();  // battles met while exploring: the whole world
  const auto script = AttachScript(*game, host, input);
  game->services.files.gameDir = fx.dir;
  WireGame(*game);
  int battles = 0;
  game->field.battle = [&battles](Game& g, const std::string& enemyFile) {
    ++battles;
    RunBattle(g, enemyFile);
  };
  const RunEnd end = RunToEnd([&] {
    OpenScreen(game->services.screen);
    RunStartScript(*game, "DATA\\STARTUP\\INTRO.SPT");
    ExploreMap(*game);
  });
  ASSERT_EQ(end.status, 0) << end.failure;
  EXPECT_GT(battles, 0);
  EXPECT_NE(ReadFile(state).find("\"heroX\":19,\"heroY\":5,"), std::string::npos) << ReadFile(state);
  // Nothing of the last battle is left: the corridor, the hero at its east end, black around.
  const Frame& f = game->services.screen.pixels;
  for (int column = 0; column < 19; ++column) EXPECT_EQ(At(f, 16 * column + 8, 88), kGrass) << column;
  EXPECT_EQ(At(f, 16 * 19 + 8, 88), kHeroColour);
  EXPECT_EQ(At(f, 127, 67), 0);
  EXPECT_EQ(At(f, 8, 167), 0);
}

// --no-encounters: an author's test walk goes the whole corridor, one cell a key, without a
// battle; the same keys without it meet one.
TEST(Battle, NoEncountersWalksTheFieldWithoutABattle) {
  FixtureGame fx;
  WriteCorridorGame(fx);
  const auto state = fx.dir / "state.json";
  const std::string keys = "RIGHT*19\nSTATE " + state.string() + "\n";
  const std::vector<std::string> start = {"--start", "\"DATA\\MAPS\\F.MAP\",FIELD,0,5"};
  std::vector<std::string> walk = start;
  walk.push_back("--no-encounters");
  ASSERT_EQ(fx.Run(keys, walk).status, 0);
  EXPECT_NE(ReadFile(state).find("\"heroX\":19,\"heroY\":5,"), std::string::npos) << ReadFile(state);
  std::filesystem::remove(state);
  ASSERT_EQ(fx.Run(keys, start).status, 0);
  EXPECT_EQ(ReadFile(state).find("\"heroX\":19,"), std::string::npos) << "no battle on the way";
}

// A battle the hero loses: a slime quicker than the hero that hits for 10, the hero at 1 hp.
void MakeLostBattle(const FixtureGame& fx) {
  Enemy enemy;
  enemy.atk = 10;
  enemy.agl = 9;  // quicker than the hero
  MakeBattleGame(fx, enemy);
  WriteNewGame(fx, 1, 0);
  fx.WriteIntro("@INIT\n@FIGHT, DATA\\ENEMY\\SLIME.ENM\n@WRITE, 2, 2, NEVER");
}

TEST(Battle, DefeatShowsGameOverAndEndsTheProgram) {
  FixtureGame fx;
  MakeLostBattle(fx);
  const Shots shot{fx};
  const auto state = fx.dir / "state.json";
  // The COKE is chosen, and gone, though the enemy's hit ends the game before it is drunk.
  const RunResult run = fx.Run("ENTER\nENTER\nDOWN\nENTER\nENTER\n" + shot.Take("hit") + "ENTER\n" +
                               shot.Take("over") + "STATE " + state.string() + "\nENTER\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(NumberIn(TextAt(shot["hit"], 2, 17), "SLIME HITS FOR  (\\d+) DAMAGE\\."), -1);

  const Frame over = shot["over"];
  const std::string text = "GAME OVER";
  Frame expected{};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto& glyph = TextGlyph(static_cast<std::uint8_t>(text[i]));
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int px = 8 * (8 - 1) + 8 * static_cast<int>(i) + x, py = 8 * (10 - 1) + y;
        expected[py * kScreenWidth + px] = (glyph[y] >> (7 - x)) & 1 ? 31 : 0;
      }
    }
  }
  EXPECT_TRUE(over == expected) << "the screen holds more or less than GAME OVER at column 8, row 10";
  EXPECT_TRUE(AllBlack(run.screen));
  const std::string json = ReadFile(state);
  EXPECT_NE(json.find("\"hp\":0,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"items\":[\"\","), std::string::npos) << json;
}

}  // namespace

namespace {

// A game that asks for it goes back to the title after a lost battle, and plays on from there.
TEST(Battle, DefeatGoesBackToTheTitleInAGameThatAsksForIt) {
  FixtureGame fx;
  MakeLostBattle(fx);
  fx.WriteText("DATA\\STARTUP\\TITLE.SPT", "!STARTSCRIPT\n@WRITE, 16, 12, TITLE\n!ENDSCRIPT\n");
  fx.WriteSolidImage("DATA\\STARTUP\\CURSOR.SPR", 10, 9, 14);
  fx.WriteText("DATA\\STARTUP\\GAMEDEF.DAT", "!COMFORTS\nTITLE AFTER DEFEAT\n");
  const Shots shot{fx};
  const RunResult run =
      fx.Run("ENTER\nENTER\nDOWN\nENTER\nENTER\nENTER\nENTER\n" + shot.Take("title") + "DOWN\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(TextAt(shot["title"], 16, 12), "TITLE");
  EXPECT_EQ(TextAt(shot["title"], 2, 2), "") << "the introduction went on after the battle";
  EXPECT_EQ(At(shot["title"], 85, 108), 14) << "the title's cursor";
}

}  // namespace

namespace {

// What a player who cannot see hears of a battle: the messages, the menu's entry with its place,
// the hero's points only when they change, and both sides' health on asking.
TEST(Battle, TheNarrationTellsMessagesEntriesAndChangedPoints) {
  FixtureGame fx;
  MakeBattleGame(fx, Enemy{.atk = 10});
  WriteNewGame(fx, 25, 0);
  fx.WriteIntro("@INIT\n@FIGHT, DATA\\ENEMY\\SLIME.ENM");
  const std::filesystem::path log = fx.dir / "speech.log";
  // The first wait, the opening message; then down and up the menu, and a strike.
  const RunResult run = fx.Run("ENTER\nENTER\nDESCRIBE\nDOWN\nUP\nENTER\nENTER\nENTER\nDESCRIBE\n",
                               {"--speech-log", log.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> said = SpokenTexts(log);
  ASSERT_EQ(said.size(), 9u);
  EXPECT_EQ(said[0], "LOOK OUT! SLIME ATTACKS!");
  EXPECT_EQ(said[1], "YOUR HP: 25.. 40 YOUR SP: 10.. 30 STRIKE, 1 of 5");
  EXPECT_EQ(said[2], "Battle. ZODODURI: health 25 of 40, skill points 10 of 30. SLIME: health 50.");
  EXPECT_EQ(said[3], "USE ITEMS, 2 of 5");
  EXPECT_EQ(said[4], "STRIKE, 1 of 5");
  // The hero is quicker: his strike, the enemy's, and the points that changed with the menu's line.
  const int dealt = NumberIn(said[5], "ZODODURI HITS FOR (\\d+) DAMAGE");
  const int taken = NumberIn(said[6], "SLIME HITS FOR (\\d+) DAMAGE\\.");
  ASSERT_GE(dealt, 0) << said[5];
  ASSERT_GT(taken, 0) << said[6];
  EXPECT_EQ(said[7], "YOUR HP: " + std::to_string(25 - taken) + ".. 40 YOUR SP: 10.. 30 STRIKE, 1 of 5");
  EXPECT_EQ(said[8], "Battle. ZODODURI: health " + std::to_string(25 - taken) +
                         " of 40, skill points 10 of 30. SLIME: health " + std::to_string(50 - dealt) + ".");
}

}  // namespace
