// The sample game as it ships: every file it can reach, the letters of every text it draws, its
// balance under the battle rules, and one whole playthrough from the title to the ending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "battle/battle.h"
#include "game.h"
#include "present/present.h"

namespace fs = std::filesystem;

namespace {

const fs::path kGameDir = ZODO_SAMPLE_GAME;

std::unique_ptr<Game> SampleGame() {
  auto game = std::make_unique<Game>();
  game->services.gameDir = kGameDir;
  return game;
}

// Every item of every text file under DATA, by DOS path.
std::map<std::string, std::vector<std::string>> AllTextItems(Game& game) {
  std::map<std::string, std::vector<std::string>> items;
  for (const auto& entry : fs::recursive_directory_iterator(kGameDir / "DATA")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".SPT" && ext != ".MAP" && ext != ".ENM" && ext != ".DAT") continue;
    std::string dosPath = fs::relative(entry.path(), kGameDir).generic_string();
    std::replace(dosPath.begin(), dosPath.end(), '/', '\\');
    OpenTextFile open(game, dosPath);
    auto& list = items[dosPath];
    while (open.file.pos < open.file.data.size()) list.push_back(ReadItem(open.file));
  }
  return items;
}

// Texts that the engine itself draws in the game's letters.
const char* const kEngineTexts[] = {
    "ZODODURI", "ITEMS", "SKILLS", "BACK", "QUIT GAME", "HEALTH SP ATTACK DEFENSE AGILITY SKILL : -0123456789",
    "ITEMS YOU HAVE", "SKILLS YOU KNOW", ". EMPTY", "ITEM USED!", "GAME SAVED", "SAVE FAILED",
    "RESTORES 10 HEALTH 5 SKILL 35 20 80 50", "COSTS 1 SKILL 8 9 25 RESTORES 12 HP 40 HP",
    "HITS TWICE IN SHORT SUCCESSION", "ATTACKS WITH THE POWER OF HEAVEN", "FIRES AN EXPLOSIVE SHOT",
    "FROM THE GUNBLADE", "STRIKE USE ITEMS USE SKILL GUARD FLEE", "YOUR HP: .. YOUR SP:",
    "LOOK OUT! ATTACKS!", "ZODODURI HITS FOR DAMAGE.", "ZODODURI USES NIGHT REQUIEM AND HEALS",
    "ZODODURI DRINKS A VANILLA SPRITE", "HITS FOR DAMAGE.", "ZODODURI DEFEATED THE", "HP SP STRENGTH DEFENSE AGILITY SKILL INCREASED",
    "ZODODURI LEARNED TWIN STRIKE SHADOW REQUIEM HOLY SAVIOR GUNBLADE SHOT",
    "YOU GOT DIET COKE DIET SPRITE A COKE A SPRITE VANILLA COKE VANILLA SPRITE", "ZODODURI FLED IN TERROR",
};

void ExpectLetters(Game& game, const std::string& text, const std::string& where) {
  for (char c : text) {
    if (c == ' ') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::string base = "DATA\\FONT\\" + LetterBaseName(c);
    EXPECT_TRUE(FileExists(game, base + ".LTR") && FileExists(game, base + ".LSH"))
        << "no letter for '" << c << "' in \"" << text << "\" (" << where << ")";
  }
}

}  // namespace

TEST(SampleGame, EveryFileItCanReachExists) {
  auto game = SampleGame();
  std::vector<std::string> fixed = {"DATA\\STARTUP\\INTRO.SPT", "DATA\\STARTUP\\TITLE.SPT",
                                    "DATA\\STARTUP\\DIBEGIN.SPT", "DATA\\STARTUP\\DATINIT.DAT",
                                    "DATA\\STARTUP\\CURSOR.SPR", "DATA\\SAVE.DAT"};
  for (const char* f : {"NORTH", "EAST", "SOUTH", "WEST"}) {
    fixed.push_back(std::string("DATA\\SPRITES\\JON") + f + ".SPR");
    fixed.push_back(std::string("DATA\\SPRITES\\JON") + f + ".MSK");
  }
  for (const ItemEntry& item : kItemCatalogue) fixed.push_back(item.banner);
  for (const SkillEntry& skill : kSkillCatalogue) fixed.push_back(skill.banner);
  for (const char* effect : {"SLASH", "TWINSTR", "HOLYSAV", "GUNSHOT"}) {
    fixed.push_back(std::string("DATA\\BATTLE\\") + effect + ".ATG");
    fixed.push_back(std::string("DATA\\BATTLE\\") + effect + ".AGS");
  }
  for (const std::string& path : fixed) EXPECT_TRUE(FileExists(*game, path)) << path;

  // Every path that a script, map, enemy or the new-game file names.
  for (const auto& [file, items] : AllTextItems(*game)) {
    for (const std::string& item : items) {
      if (item.rfind("DATA\\", 0) == 0) {
        EXPECT_TRUE(FileExists(*game, item)) << item << " named in " << file;
      }
    }
  }
}

TEST(SampleGame, EveryTextItDrawsHasLetters) {
  auto game = SampleGame();
  for (const char* text : kEngineTexts) ExpectLetters(*game, text, "engine");
  for (const auto& [file, items] : AllTextItems(*game)) {
    for (std::size_t i = 0; i + 3 < items.size(); ++i) {
      if (items[i] == "@WRITE") ExpectLetters(*game, items[i + 3], file);
    }
    // Enemy names appear in the battle's messages.
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
      if (items[i] == "!NAME") ExpectLetters(*game, items[i + 1], file);
    }
  }
}

TEST(SampleGame, TextCellsHaveAFigureForEveryPrintableCharacter) {
  std::set<std::array<std::uint8_t, 8>> seen;
  for (int code = 33; code <= 126; ++code) {
    const auto& glyph = TextGlyph(static_cast<std::uint8_t>(code));
    EXPECT_NE(glyph, (std::array<std::uint8_t, 8>{})) << "character " << code << " is blank";
    EXPECT_TRUE(seen.insert(glyph).second) << "character " << code << " looks like another";
  }
  EXPECT_EQ(TextGlyph(' '), (std::array<std::uint8_t, 8>{}));
}

// ---------------------------------------------------------------------------------------------
// Balance: a careful first-time player, fought out with the battle's own formulas over the
// game's new-game values and enemy files.

namespace {

struct Enemy {
  std::string name;
  std::int16_t hp, atk, def, agl, itemLevel;
};

Enemy ReadEnemy(Game& game, const std::string& path) {
  OpenTextFile open(game, path);
  TextFile& f = open.file;
  Enemy e;
  auto find = [&f](const char* marker) { while (ReadItem(f) != marker) {} };
  find("!NAME");
  e.name = ReadItem(f);
  find("!HP");
  ReadInteger(f);
  e.hp = ReadInteger(f);
  find("!ATK");
  e.atk = ReadInteger(f);
  find("!DEF");
  e.def = ReadInteger(f);
  find("!AGL");
  e.agl = ReadInteger(f);
  find("!ITMLV");
  e.itemLevel = ReadInteger(f);
  return e;
}

struct Player {
  GameState state;
  std::mt19937_64 rng{12345};
  double R() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }
  HeroStats& hero() { return state.hero; }
  bool Knows(const char* skill) const {
    return std::find(state.skills.begin(), state.skills.end(), skill) != state.skills.end();
  }
  // Takes the strongest drink of the kind from the bag; empty when there is none.
  std::string TakeDrink(bool forHp) {
    const ItemEntry* best = nullptr;
    std::string* slot = nullptr;
    for (std::string& s : state.items) {
      const ItemEntry* item = FindItem(s);
      if (item && item->restoresHp == forHp && (!best || item->amount > best->amount)) best = item, slot = &s;
    }
    if (!slot) return "";
    slot->clear();
    return best->name;
  }
  // The action of a careful player: heal early, spend skill on the hard cases only.
  std::string Choose(const Enemy& enemy, int enemyHp) {
    HeroStats& h = hero();
    if (h.hp * 100 <= h.hpMax * 45) {
      if (h.sp >= 1) return h.sp -= 1, "NIGHT REQUIEM";
      if (std::string drink = TakeDrink(true); !drink.empty()) return drink;
    }
    if (h.sp == 0) {
      if (std::string drink = TakeDrink(false); !drink.empty()) return drink;
    }
    if (Knows("HOLY SAVIOR") && h.sp >= 11 && enemyHp > 15) return h.sp -= 9, "HOLY SAVIOR";
    if (Knows("TWIN STRIKE") && enemy.def >= 4 && h.sp >= 4) return h.sp -= 1, "TWIN STRIKE";
    return "STRIKE";
  }
  // One battle to its end; true for a victory.
  bool Fight(const Enemy& enemy) {
    int enemyHp = enemy.hp;
    for (;;) {
      const std::string action = Choose(enemy, enemyHp);
      auto heroActs = [&] {
        HeroStats& h = hero();
        if (action == "STRIKE") {
          const double r1 = R(), r2 = R();
          enemyHp -= StrikeDamage(h.atk, enemy.def, r1, r2);
        } else if (action == "TWIN STRIKE") {
          enemyHp -= TwinStrikeDamage(h.skl, R());
        } else if (action == "HOLY SAVIOR") {
          enemyHp -= HolySaviorDamage(h.skl, R());
        } else if (action == "NIGHT REQUIEM") {
          RestoreHp(state, 12);
        } else if (const ItemEntry* item = FindItem(action)) {
          item->restoresHp ? RestoreHp(state, item->amount) : RestoreSp(state, item->amount);
        }
        return enemyHp <= 0;
      };
      auto enemyActs = [&] {
        const double r1 = R(), r2 = R();
        hero().hp = static_cast<std::int16_t>(hero().hp - StrikeDamage(enemy.atk, hero().def, r1, r2));
        return hero().hp <= 0;
      };
      if (enemy.agl < hero().agl) {
        if (heroActs()) return Victory(enemy), true;
        if (enemyActs()) return false;
      } else {
        if (enemyActs()) return false;
        if (heroActs()) return Victory(enemy), true;
      }
    }
  }
  void Victory(const Enemy& enemy) {
    HeroStats& h = hero();
    switch (GrowthRoll(R())) {
      case 1: ++h.hp, ++h.hpMax; break;
      case 2: ++h.sp, ++h.spMax; break;
      case 3: ++h.atk; break;
      case 4: ++h.def; break;
      case 5: ++h.agl; break;
      default: ++h.skl; break;
    }
    const std::pair<int, const char*> lessons[] = {{5, "TWIN STRIKE"}, {8, "SHADOW REQUIEM"}, {11, "HOLY SAVIOR"}, {19, "GUNBLADE SHOT"}};
    for (int i = 0; i < 4; ++i) {
      if (h.skl >= lessons[i].first && state.skills[i + 1].empty()) state.skills[i + 1] = lessons[i].second;
    }
    auto empty = std::find(state.items.begin(), state.items.end(), "");
    if (empty == state.items.end() || enemy.itemLevel < 1 || enemy.itemLevel > 3) return;
    static const char* const drops[3][2] = {{"DIET COKE", "DIET SPRITE"}, {"COKE", "SPRITE"}, {"VANILLA COKE", "VANILLA SPRITE"}};
    *empty = drops[enemy.itemLevel - 1][DropRoll(R())];
  }
};

struct Tally {
  int fights = 0, wins = 0;
  double Rate() const { return fights ? double(wins) / fights : 0; }
};

}  // namespace

TEST(SampleGame, ACarefulFirstTimePlayerCanWin) {
  auto game = SampleGame();
  LoadNewGame(*game);
  const GameState start = game->state;
  std::map<std::string, Enemy> enemies;
  for (const char* name : {"SLIME", "CROW", "BAT", "GRUB", "WYRM"}) {
    enemies[name] = ReadEnemy(*game, std::string("DATA\\ENEMIES\\") + name + ".ENM");
  }
  constexpr int kRuns = 4000;
  std::mt19937_64 route(99);

  // Each enemy against the hero as a new game starts him, at full health.
  std::map<std::string, Tally> fresh;
  for (auto& [name, enemy] : enemies) {
    Player p;
    for (int i = 0; i < kRuns; ++i) {
      p.state = start;
      ++fresh[name].fights;
      fresh[name].wins += p.Fight(enemy);
    }
  }

  // Whole playthroughs: ten random encounters in the meadow and ten in the cave, resting at the
  // well stone or the hermit's lantern when health runs low with no skill left to heal, then the
  // wyrm after a rest.
  std::map<std::string, Tally> onTheWay;
  Tally boss, finished;
  int twin = 0, shadow = 0, holy = 0;
  Player p;
  for (int run = 0; run < kRuns; ++run) {
    p.state = start;
    bool alive = true;
    for (const auto& zone : {std::pair{"SLIME", "CROW"}, std::pair{"BAT", "GRUB"}}) {
      Refill(p.state);
      for (int i = 0; i < 10 && alive; ++i) {
        if (p.hero().hp * 2 < p.hero().hpMax && p.hero().sp == 0) Refill(p.state);
        const std::string name = route() % 2 ? zone.first : zone.second;
        ++onTheWay[name].fights;
        alive = p.Fight(enemies[name]);
        onTheWay[name].wins += alive;
      }
    }
    twin += p.Knows("TWIN STRIKE");
    shadow += p.Knows("SHADOW REQUIEM");
    holy += p.Knows("HOLY SAVIOR");
    ++finished.fights;
    if (!alive) continue;
    Refill(p.state);
    ++boss.fights;
    const bool won = p.Fight(enemies["WYRM"]);
    boss.wins += won;
    finished.wins += won;
  }

  for (auto& [name, enemy] : enemies) {
    std::printf("%-12s new hero wins %5.1f%%   on the way %5.1f%% of %d fights\n", enemy.name.c_str(),
                100 * fresh[name].Rate(), 100 * onTheWay[name].Rate(), onTheWay[name].fights);
  }
  std::printf("CORK WYRM after the cave: %5.1f%%; whole game: %5.1f%%\n", 100 * boss.Rate(), 100 * finished.Rate());
  std::printf("skills by the end: TWIN STRIKE %5.1f%%, SHADOW REQUIEM %5.1f%%, HOLY SAVIOR %5.1f%%\n",
              100.0 * twin / kRuns, 100.0 * shadow / kRuns, 100.0 * holy / kRuns);

  for (const char* name : {"SLIME", "CROW", "BAT", "GRUB"}) EXPECT_GE(fresh[name].Rate(), 0.97) << name;
  EXPECT_LT(fresh["WYRM"].Rate(), 0.5) << "the wyrm should need a hero grown on the way";
  EXPECT_GE(boss.Rate(), 0.85);
  EXPECT_GE(finished.Rate(), 0.8);
  EXPECT_GE(twin, kRuns * 99 / 100);
  EXPECT_GE(shadow, kRuns * 99 / 100);
  EXPECT_GE(holy, kRuns / 2);
}
