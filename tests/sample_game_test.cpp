// The sample game as it ships: every file it can reach, the letters of every text it draws, its
// balance under the battle rules, and one whole playthrough from the title to the ending.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "battle/battle.h"
#include "flow/flow.h"
#include "present/present.h"
#include "replay/record_format.h"
#include "services/text_glyphs.h"
#include "support/fixture.h"
#include "support/layers.h"
#include "support/run_end.h"
#include "world/game.h"
#include "world/world.h"

namespace fs = std::filesystem;

namespace {

const fs::path kGameDir = ZODO_SAMPLE_GAME;

std::unique_ptr<Game> SampleGame() {
  auto game = std::make_unique<Game>();
  game->services.files.gameDir = kGameDir;
  LoadGameDefinition(game->services.files, game->definition, game->texts);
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
    OpenTextFile open(game.services.files, dosPath);
    auto& list = items[dosPath];
    while (open.file.pos < open.file.data.size()) list.push_back(ReadItem(open.file));
  }
  return items;
}

// Texts that the engine itself draws in the game's letters: its fixed texts with their fields
// filled (a number shows a minus sign and any digit), the catalogues' names and lines.
std::vector<std::string> EngineTextsDrawn(const Game& game) {
  const EngineTexts& t = game.texts;
  std::vector<std::string> texts;
  for (const std::string& text : AllTexts(t)) {
    texts.push_back(FillText(
        text,
        {{"HERO", t.heroName}, {"N", "-0123456789"}, {"MAX", "-0123456789"}, {"NAME", ""}, {"ENEMY", ""}}));
  }
  for (const ItemEntry& item : game.definition.items)
    texts.insert(texts.end(), {item.name, item.description});
  for (const SkillEntry& skill : game.definition.skills) {
    texts.push_back(skill.name);
    texts.insert(texts.end(), skill.lines.begin(), skill.lines.end());
  }
  texts.push_back(game.definition.firstWait.text);
  return texts;
}

void ExpectLetters(Game& game, const std::string& text, const std::string& where) {
  for (char c : text) {
    if (c == ' ') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::string base = "DATA\\FONT\\" + LetterBaseName(c);
    EXPECT_TRUE(FileExists(game.services.files, base + ".LTR") &&
                FileExists(game.services.files, base + ".LSH"))
        << "no letter for '" << c << "' in \"" << text << "\" (" << where << ")";
  }
}

}  // namespace

TEST(SampleGame, EveryFileItCanReachExists) {
  auto game = SampleGame();
  std::vector<std::string> fixed = {"DATA\\STARTUP\\INTRO.SPT", "DATA\\STARTUP\\TITLE.SPT",
                                    "DATA\\STARTUP\\DIBEGIN.SPT", "DATA\\STARTUP\\DATINIT.DAT",
                                    "DATA\\SAVE.DAT"};
  const GameDefinition& d = game->definition;
  fixed.push_back(d.cursorFile);
  for (const HeroSpriteFiles& sprite : d.heroSprites) fixed.insert(fixed.end(), {sprite.sprite, sprite.mask});
  std::vector<std::string> effects = {d.strikePicture};
  for (const ItemEntry& item : d.items) fixed.push_back(item.banner);
  for (const SkillEntry& skill : d.skills) {
    fixed.push_back(skill.banner);
    if (skill.effect == SkillEffect::Hit) effects.push_back(skill.picture);
  }
  for (const std::string& effect : effects) {
    fixed.push_back("DATA\\BATTLE\\" + effect + ".ATG");
    fixed.push_back("DATA\\BATTLE\\" + effect + ".AGS");
  }
  for (const std::string& path : fixed) EXPECT_TRUE(FileExists(game->services.files, path)) << path;

  // Every path that a script, map, enemy or the new-game file names.
  for (const auto& [file, items] : AllTextItems(*game)) {
    for (const std::string& item : items) {
      if (item.rfind("DATA\\", 0) == 0) {
        EXPECT_TRUE(FileExists(game->services.files, item)) << item << " named in " << file;
      }
    }
  }
}

TEST(SampleGame, EveryTextItDrawsHasLetters) {
  auto game = SampleGame();
  for (const std::string& text : EngineTextsDrawn(*game)) ExpectLetters(*game, text, "engine");
  for (const auto& [file, items] : AllTextItems(*game)) {
    for (std::size_t i = 0; i + 3 < items.size(); ++i) {
      if (items[i] == "@WRITE") ExpectLetters(*game, items[i + 3], file);
    }
    // A choice's answers: the value's name, then four answers.
    for (std::size_t i = 0; i + 5 < items.size(); ++i) {
      if (items[i] != "@CHOICE") continue;
      for (std::size_t answer = i + 2; answer <= i + 5; ++answer) ExpectLetters(*game, items[answer], file);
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
  OpenTextFile open(game.services.files, path);
  TextFile& f = open.file;
  Enemy e;
  auto find = [&f](const char* marker) {
    while (ReadItem(f) != marker) {
    }
  };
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
      const ItemEntry* item = FindItem(BuiltInDefinition(), s);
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
        } else if (const ItemEntry* item = FindItem(BuiltInDefinition(), action)) {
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
      case 1:
        ++h.hp, ++h.hpMax;
        break;
      case 2:
        ++h.sp, ++h.spMax;
        break;
      case 3:
        ++h.atk;
        break;
      case 4:
        ++h.def;
        break;
      case 5:
        ++h.agl;
        break;
      default:
        ++h.skl;
        break;
    }
    const std::pair<int, const char*> lessons[] = {
        {5, "TWIN STRIKE"}, {8, "SHADOW REQUIEM"}, {11, "HOLY SAVIOR"}, {19, "GUNBLADE SHOT"}};
    for (int i = 0; i < 4; ++i) {
      if (h.skl >= lessons[i].first && state.skills[i + 1].empty()) state.skills[i + 1] = lessons[i].second;
    }
    auto empty = std::find(state.items.begin(), state.items.end(), "");
    if (empty == state.items.end() || enemy.itemLevel < 1 || enemy.itemLevel > 3) return;
    static const char* const drops[3][2] = {
        {"DIET COKE", "DIET SPRITE"}, {"COKE", "SPRITE"}, {"VANILLA COKE", "VANILLA SPRITE"}};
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
  std::printf("CORK WYRM after the cave: %5.1f%%; whole game: %5.1f%%\n", 100 * boss.Rate(),
              100 * finished.Rate());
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

// ---------------------------------------------------------------------------------------------
// A whole playthrough. A player host stands in for the person at the keyboard: it follows a
// route of places to go and people to talk to, walks there over the current map's grid, reads
// whatever the dialog boxes say with Enter, and fights every battle it is thrown into (striking,
// and healing with NIGHT REQUIEM or a drink when its health runs low). Random encounters come
// wherever the virtual clock's seeds put them; the route does not depend on where they fall.

namespace {

bool BoxOpen(const Frame& f) { return At(f, 0, 144) == 4 && At(f, 1, 145) == 40 && At(f, 2, 146) == 4; }
bool BattlePanels(const Frame& f) {
  return At(f, 8, 167) == 4 && At(f, 9, 168) == 40 && At(f, 8, 149) == 4 && At(f, 9, 150) == 40;
}

struct Step {
  enum class Kind { Keys, Go, Talk, Grind, KeysToTheEnd } kind;
  std::vector<std::string> keys;  // Keys
  std::string section;            // Go, Talk: where
  int x = 0, y = 0;
  std::string dir;                  // Go: the edge to leave by (may be empty); Talk: the way to face
  int x2 = 0, y2 = 0, battles = 0;  // Grind: walk between (x, y) and (x2, y2) until this many battles here
};

Step Keys(std::vector<std::string> keys) { return {Step::Kind::Keys, std::move(keys), "", 0, 0, ""}; }
Step Go(const std::string& section, int x, int y, const std::string& exit = "") {
  return {Step::Kind::Go, {}, section, x, y, exit};
}
Step Talk(const std::string& section, int x, int y, const std::string& dir) {
  return {Step::Kind::Talk, {}, section, x, y, dir};
}
// A careful player grows strong enough for the boss by fighting on the way.
Step Grind(const std::string& section, int x, int y, int x2, int y2, int battles) {
  return {Step::Kind::Grind, {}, section, x, y, "", x2, y2, battles};
}

class PlayerHost final : public Host, public InputSource {
 public:
  PlayerHost(std::vector<Step> route) : route_(std::move(route)) {}

  Game* game = nullptr;
  std::set<std::string> sectionsSeen;
  std::map<std::string, int> battlesIn;  // by map section
  int talks = 0;
  // True once only the keys to the end of the game are left.
  bool routeDone() const { return next_ >= route_.size() || route_[next_].kind == Step::Kind::KeysToTheEnd; }
  std::string where() const {
    return next_ < route_.size() ? route_[next_].section + " step " + std::to_string(next_) : "end";
  }

  void Show(const Frame&) override {}
  void PumpEvents(KeyBuffer&) override {}
  // Each poll that found the keyboard empty: the key given, or "" for none, and the clock.
  std::vector<std::pair<std::string, double>> polls;
  void OnKeyPoll(KeyBuffer& keys) override {
    if (!keys.keys.empty()) return;
    const std::string key = Decide(game->services.screen.pixels);
    polls.push_back({key, now_});
    if (!key.empty()) keys.Push(key);
  }
  void IdleWait(KeyBuffer&, double, PollLoop) override { Advance(0.001); }
  double Now() override { return now_; }
  void SleepUntil(double seconds, KeyBuffer&) override { Advance(std::max(0.0, seconds - now_)); }
  void Sound(double, double seconds, KeyBuffer&) override { Advance(seconds); }
  void ShowFatal(const Frame&) override {}

 private:
  void Advance(double seconds) {
    now_ += seconds;
    if (now_ > 36000 + 4 * 3600) throw ProgramEnd{3};  // four hours of play: lost somewhere
  }

  std::string Decide(const Frame& frame) {
    const GameState& s = game->state;
    if (!s.mapSection.empty()) sectionsSeen.insert(s.mapSection);
    if (!pending_.empty()) return Pop();
    if (next_ < route_.size() && route_[next_].kind == Step::Kind::Keys) {
      Step& step = route_[next_];
      const std::string key = step.keys[keyIndex_++];
      if (keyIndex_ == step.keys.size()) ++next_, keyIndex_ = 0;
      return key;
    }
    if (BattlePanels(frame) && !BoxOpen(frame)) return BattleKey();
    if (BoxOpen(frame)) return kKeyEnter;
    inBattle_ = false;
    if (next_ >= route_.size()) return "";
    Step& step = route_[next_];
    if (step.kind == Step::Kind::KeysToTheEnd) return kKeyEnter;
    if (step.kind == Step::Kind::Go && !step.dir.empty() && s.mapSection != "!" + step.section) {
      ++next_;  // crossed the edge
      return Decide(frame);
    }
    if (step.kind == Step::Kind::Talk && talkStage_ == 2) {  // spoken to, and the map is back
      talkStage_ = 0;
      ++next_;
      return Decide(frame);
    }
    if (s.mapSection != "!" + step.section) return "";  // a scene is playing
    if (step.kind == Step::Kind::Grind) {
      if (battlesIn[s.mapSection] >= step.battles) return ++next_, Decide(frame);
      if (s.heroX == step.x && s.heroY == step.y) {
        std::swap(step.x, step.x2);
        std::swap(step.y, step.y2);
      }
      return StepToward(step.x, step.y);
    }
    if (s.heroX != step.x || s.heroY != step.y) return StepToward(step.x, step.y);
    if (step.kind == Step::Kind::Go) {
      if (step.dir.empty()) return ++next_, Decide(frame);
      return KeyOf(step.dir);
    }
    // Talk: face the person, then speak; the step ends when the map is back without a box.
    if (talkStage_ == 0) return talkStage_ = 1, KeyOf(step.dir);
    return talkStage_ = 2, ++talks, kKeyEnter;
  }

  std::string Pop() {
    std::string key = pending_.front();
    pending_.erase(pending_.begin());
    return key;
  }

  static std::string KeyOf(const std::string& dir) {
    if (dir == "UP") return kKeyUp;
    if (dir == "DOWN") return kKeyDown;
    if (dir == "LEFT") return kKeyLeft;
    return kKeyRight;
  }

  // The first step of a shortest walk over the cells the hero may enter.
  std::string StepToward(int tx, int ty) {
    const GameState& s = game->state;
    std::map<std::pair<int, int>, std::pair<int, int>> from;
    std::vector<std::pair<int, int>> todo = {{tx, ty}};
    from[{tx, ty}] = {tx, ty};
    for (std::size_t i = 0; i < todo.size(); ++i) {
      const auto [x, y] = todo[i];
      if (x == s.heroX && y == s.heroY) break;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= kMapColumns || ny >= kMapRows || from.count({nx, ny})) continue;
        if (MapCell(*game, nx, ny) >= 0) continue;
        from[{nx, ny}] = {x, y};
        todo.push_back({nx, ny});
      }
    }
    auto found = from.find({s.heroX, s.heroY});
    if (found == from.end()) return "";
    const auto [nx, ny] = found->second;
    if (nx > s.heroX) return kKeyRight;
    if (nx < s.heroX) return kKeyLeft;
    if (ny > s.heroY) return kKeyDown;
    return kKeyUp;
  }

  // The battle menu: the cursor starts on STRIKE; a heal goes through a submenu and back.
  std::string BattleKey() {
    const GameState& s = game->state;
    if (!inBattle_) {
      inBattle_ = true;
      submenu_ = false;
      ++battlesIn[s.mapSection];
    }
    if (submenu_) return submenu_ = false, kKeyEsc;
    const HeroStats& h = s.hero;
    if (h.hp * 100 <= h.hpMax * 45) {
      if (h.sp >= 1 && s.skills[0] == "NIGHT REQUIEM") {
        submenu_ = true;
        pending_ = {kKeyDown, kKeyEnter, kKeyEnter};
        return kKeyDown;  // USE SKILL, slot 1
      }
      for (int slot = 0; slot < 10; ++slot) {
        const ItemEntry* item = FindItem(BuiltInDefinition(), s.items[slot]);
        if (!item || !item->restoresHp) continue;
        submenu_ = true;
        pending_ = {kKeyEnter};
        for (int i = 0; i < slot; ++i) pending_.push_back(kKeyDown);
        pending_.push_back(kKeyEnter);
        return kKeyDown;  // USE ITEMS, then the slot
      }
    }
    return kKeyEnter;  // STRIKE
  }

  std::vector<Step> route_;
  std::size_t next_ = 0, keyIndex_ = 0;
  int talkStage_ = 0;
  bool inBattle_ = false, submenu_ = false;
  std::vector<std::string> pending_;
  double now_ = 36000;
};

struct Playthrough {
  int status = -1;
  std::string failure;
  std::int16_t hp = 0;    // at the end: 0 after a lost battle
  GameState state;        // at the end
  std::int16_t gate = 0;  // the cave's gate cell, (4, 6), when the game ended on the cave map
};

// Without `encounters`, a walk without random battles (as --no-encounters).
Playthrough Play(PlayerHost& host, const fs::path& dir, bool encounters = true) {
  auto game = std::make_unique<Game>();
  game->services.host = &host;
  game->services.input = &host;
  game->services.files.gameDir = dir;
  host.game = game.get();
  WireGame(*game);
  if (!encounters) game->field.battle = [](Game&, const std::string&) {};
  Playthrough result;
  const RunEnd end = RunToEnd([&] { RunProgram(*game); });
  result.status = end.status;
  result.failure = end.failure;
  result.hp = game->state.hero.hp;
  result.state = game->state;
  if (game->state.mapSection == "!CAVE") result.gate = MapCell(*game, 4, 6);
  return result;
}

fs::path CopyOfTheGame() {
  const fs::path dir = fs::temp_directory_path() / ("zodo_sample_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(kGameDir / "DATA", dir / "DATA", fs::copy_options::recursive);
  return dir;
}

}  // namespace

TEST(SampleGame, PlaysFromTheTitleToTheEndingAndContinuesTheSavedGame) {
  const fs::path dir = CopyOfTheGame();
  const std::string esc = kKeyEsc, enter = kKeyEnter, down = kKeyDown;
  PlayerHost player({
      Keys({esc, enter}),              // Escape skips the introduction (the game asks for it), NEW GAME
      Talk("VILLAGE", 9, 5, "UP"),     // Bram
      Talk("VILLAGE", 9, 8, "UP"),     // the well stone saves
      Talk("VILLAGE", 7, 8, "DOWN"),   // Maren
      Talk("VILLAGE", 14, 9, "UP"),    // Tobi
      Talk("VILLAGE", 13, 8, "DOWN"),  // Oda and her tale
      Talk("VILLAGE", 3, 9, "UP"),     // the sign
      // The status menu, the items menu (a COKE drunk), the skills menu, and back.
      Keys({esc, enter, enter, enter, esc, down, enter, esc, down, enter}),
      Go("VILLAGE", 19, 6, "RIGHT"),
      Talk("MEADOW", 4, 5, "LEFT"),   // the guard
      Talk("MEADOW", 12, 7, "DOWN"),  // Nell
      Talk("MEADOW", 9, 5, "UP"),     // the ferryman rows across
      Talk("MEADOW", 17, 2, "UP"),    // Pip
      Go("MEADOW", 15, 0, "UP"),
      Talk("CAVE", 8, 7, "LEFT"),  // Wren: rest and save
      Grind("CAVE", 8, 7, 9, 0, 8),
      Talk("CAVE", 8, 7, "LEFT"),  // rest again
      Grind("CAVE", 8, 7, 9, 0, 16),
      Talk("CAVE", 8, 7, "LEFT"),  // and save before the wyrm
      Go("CAVE", 9, 0, "UP"),
      Talk("DEEP", 9, 4, "UP"),  // the Cork Wyrm, then the ending
      {Step::Kind::KeysToTheEnd, {}, "DEEP", 0, 0, ""},
  });
  const Playthrough run = Play(player, dir);
  EXPECT_EQ(run.status, 0) << run.failure << " at " << player.where();
  EXPECT_TRUE(player.routeDone()) << player.where();
  EXPECT_EQ(player.sectionsSeen, (std::set<std::string>{"!VILLAGE", "!MEADOW", "!CAVE", "!DEEP"}));
  EXPECT_GE(player.battlesIn["!MEADOW"] + player.battlesIn["!CAVE"], 1) << "no random battle";
  EXPECT_EQ(player.battlesIn["!DEEP"], 1) << "the wyrm's fight";
  EXPECT_GT(run.hp, 0) << "the game ended in GAME OVER, not in the ending";
  EXPECT_EQ(player.talks, 14);
  std::printf("battles: %d in the meadow, %d in the cave, %d with the wyrm\n", player.battlesIn["!MEADOW"],
              player.battlesIn["!CAVE"], player.battlesIn["!DEEP"]);
  // ZODO_RECORD_POLLS=FILE: every poll of this run (its key, or "-" for none, and the clock), for
  // recording bench/sample_playthrough.keys.
  if (const char* record = std::getenv("ZODO_RECORD_POLLS")) {
    std::FILE* out = std::fopen(record, "w");
    for (const auto& [key, at] : player.polls) {
      std::string name = key;
      if (key == enter) name = "ENTER";
      if (key == esc) name = "ESC";
      if (key == kKeyUp) name = "UP";
      if (key == kKeyDown) name = "DOWN";
      if (key == kKeyLeft) name = "LEFT";
      if (key == kKeyRight) name = "RIGHT";
      std::fprintf(out, "%s\t%.6f\n", name.empty() ? "-" : name.c_str(), at);
    }
    std::fclose(out);
  }

  // The game saved by Wren in the cave comes back; QUIT GAME ends it.
  PlayerHost again({Keys({esc, down, enter, esc, down, down, down, enter})});
  const Playthrough second = Play(again, dir);
  EXPECT_EQ(second.status, 0) << second.failure;
  EXPECT_TRUE(again.routeDone());
  EXPECT_EQ(again.sectionsSeen, (std::set<std::string>{"!CAVE"}));
  fs::remove_all(dir);
}

// The story beside the main road: Dara asks for a DIET COKE and pays for it, Moss's stall sells
// a COKE (a choice, a test of the gold, a take and a give), the key lies in the meadow's grass (a step
// script), the cave's gate opens with it and stays open, and the chest behind it gives once. The player takes
// the first answer of every choice and walks without random battles (no drops in the bag).
TEST(SampleGame, TheStoryOfTheGateKeepsItsValuesAndItsOpenGateOverASave) {
  const fs::path dir = CopyOfTheGame();
  const std::string esc = kKeyEsc, enter = kKeyEnter, down = kKeyDown;
  const std::vector<std::string> quit = {esc, down, down, down, enter};
  PlayerHost player({
      Keys({esc, enter}),
      Talk("VILLAGE", 17, 6, "DOWN"),  // Dara: the DIET COKE for 15 gold
      Talk("VILLAGE", 17, 6, "DOWN"),  // and she remembers
      Talk("VILLAGE", 12, 5, "UP"),    // Moss: a COKE for 10
      Go("VILLAGE", 19, 6, "RIGHT"),
      Go("MEADOW", 5, 10),         // the key in the grass, found by stepping there
      Talk("MEADOW", 9, 5, "UP"),  // the ferry
      Go("MEADOW", 15, 0, "UP"),
      Talk("CAVE", 4, 7, "UP"),    // the gate opens
      Talk("CAVE", 4, 6, "UP"),    // the chest: a VANILLA COKE and 20 gold
      Talk("CAVE", 4, 6, "UP"),    // empty now
      Talk("CAVE", 8, 7, "LEFT"),  // Wren saves
      Keys(quit),
  });
  const Playthrough run = Play(player, dir, false);
  ASSERT_EQ(run.status, 0) << run.failure << " at " << player.where();
  ASSERT_TRUE(player.routeDone()) << player.where();
  // The keys of this route as an input script: tests/regression/story_quest.keys is made so.
  if (const char* keys = std::getenv("ZODO_QUEST_KEYS")) {
    std::ofstream out(keys, std::ios::app);
    for (const auto& [key, when] : player.polls) {
      if (!key.empty()) out << RecordKeyName(key) << "\n";
    }
  }
  const std::map<std::string, std::int16_t> values = {{"ANSWER", 1}, {"BUY", 1},   {"CHEST", 1},
                                                      {"DARA", 1},   {"GOLD", 45}, {"KEY", 2}};
  EXPECT_EQ(run.state.values, values);
  EXPECT_EQ(run.state.items, (std::array<std::string, 10>{"COKE", "COKE", "VANILLA COKE"}));
  EXPECT_EQ(run.gate, -6) << "the gate is not open";

  PlayerHost again({Keys({esc, down, enter}), Keys(quit)});
  const Playthrough second = Play(again, dir);
  EXPECT_EQ(second.status, 0) << second.failure;
  EXPECT_EQ(second.state.values, values);
  EXPECT_EQ(second.gate, -6) << "the gate is shut again after the continue";
  fs::remove_all(dir);
}

// The recorded keys (bench/sample_playthrough.keys, which the behaviour guard, the benchmark and
// the monkey play) give the same run headless: they reach the ending, which ends the game before
// the script runs out, with the hero alive.
TEST(SampleGame, ThePlaythroughKeysPlayToTheEnding) {
  const fs::path dir = CopyOfTheGame();
  std::ifstream in(fs::path(ZODO_FIXTURES) / ".." / ".." / "bench" / "sample_playthrough.keys",
                   std::ios::binary);
  std::ostringstream keys;
  keys << in.rdbuf();
  const fs::path after = dir / "after.json";
  HeadlessHost host{HeadlessOptions{}};
  auto game = std::make_unique<Game>();
  game->services.files.gameDir = dir;
  auto script = AttachScript(*game, host, keys.str() + "STATE " + after.string() + "\n");
  WireGame(*game);
  const RunEnd end = RunToEnd([&] { RunProgram(*game); });
  EXPECT_EQ(end.status, 0) << end.failure;
  EXPECT_FALSE(fs::exists(after)) << "the keys ran out before the game ended";
  EXPECT_EQ(game->state.mapSection, "!DEEP");
  EXPECT_GT(game->state.hero.hp, 0) << "the game ended in GAME OVER, not in the ending";
  fs::remove_all(dir);
}

// The sample game asks for the comforts: Escape at the first wait reaches the title at once
// (within 3 seconds of the clock, as the tick limit says), the same title screen that the whole
// introduction leads to.
TEST(SampleGame, EscapeReachesTheTitleAtOnce) {
  const fs::path dir = CopyOfTheGame();
  const auto run = [&dir](const std::string& name, const std::string& keys, std::vector<std::string> more) {
    std::ofstream(dir / (name + ".keys")) << keys;
    const fs::path shot = dir / (name + ".raw");
    std::vector<std::string> args = {"zododuri",     "--game",     dir.string(),
                                     "--headless",   "--input",    (dir / (name + ".keys")).string(),
                                     "--screenshot", shot.string()};
    args.insert(args.end(), more.begin(), more.end());
    return RunZododuri(args, shot);
  };
  const RunResult skipped = run("skipped", "ESC\n", {"--max-ticks", "54"});
  const RunResult whole = run("whole", "ENTER\nENTER\n", {});
  EXPECT_EQ(skipped.status, 0) << skipped.err;
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_TRUE(skipped.screen == whole.screen)
      << "the title after Escape is not the title after the introduction";
  fs::remove_all(dir);
}
