// The enemy's side of a turn and the three ways a battle ends: victory with its growth, lessons
// and drop; flight; defeat, which ends the game.
#include <array>

#include "battle/battle.h"
#include "game.h"

namespace {

const std::array<const char*, 6> kGrowthLines = {"HP INCREASED",       "SP INCREASED",
                                                 "STRENGTH INCREASED", "DEFENSE INCREASED",
                                                 "AGILITY INCREASED",  "SKILL INCREASED"};

std::int16_t PlusOne(std::int16_t value, const char* what) { return Checked16(value + 1LL, what); }

void ApplyGrowth(HeroStats& hero, int row) {
  switch (row) {
    case 1:
      hero.hp = PlusOne(hero.hp, "hp");
      hero.hpMax = PlusOne(hero.hpMax, "hpMax");
      break;
    case 2:
      hero.sp = PlusOne(hero.sp, "sp");
      hero.spMax = PlusOne(hero.spMax, "spMax");
      break;
    case 3:
      hero.atk = PlusOne(hero.atk, "atk");
      break;
    case 4:
      hero.def = PlusOne(hero.def, "def");
      break;
    case 5:
      hero.agl = PlusOne(hero.agl, "agl");
      break;
    case 6:
      hero.skl = PlusOne(hero.skl, "skl");
      break;
  }
}

struct Lesson {
  std::int16_t skl;
  std::size_t slot;  // index into `skills`
  const char* skill;
  const char* line;
};

constexpr Lesson kLessons[] = {
    {5, 1, "TWIN STRIKE", "ZODODURI LEARNED TWIN STRIKE"},
    {8, 2, "SHADOW REQUIEM", "ZODODURI LEARNED SHADOW REQUIEM"},
    {11, 3, "HOLY SAVIOR", "ZODODURI LEARNED HOLY SAVIOR"},
    {19, 4, "GUNBLADE SHOT", "ZODODURI LEARNED GUNBLADE SHOT"},
};

struct Drop {
  const char* line;
  const char* item;
};

// By item level 1 to 3, then by the drop roll.
constexpr Drop kDrops[3][2] = {
    {{"YOU GOT DIET COKE", "DIET COKE"}, {"YOU GOT DIET SPRITE", "DIET SPRITE"}},
    {{"YOU GOT A COKE", "COKE"}, {"YOU GOT A SPRITE", "SPRITE"}},
    {{"YOU GOT VANILLA COKE", "VANILLA COKE"}, {"YOU GOT VANILLA SPRITE", "VANILLA SPRITE"}},
};

void Grow(Game& game) {
  const int row = GrowthRoll(RandomNumber(game.services.random));
  ClearDialogText(game, 1);
  DrawFontText(game, 2, 17, kGrowthLines.at(static_cast<std::size_t>(row - 1)));
  ApplyGrowth(game.state.hero, row);
  WaitForKey(game);
  ClearDialogText(game, 1);
}

// Several lessons at once go on successive rows so that each stays readable; they share the one
// key press of this step.
void Learn(Game& game) {
  GameState& state = game.state;
  std::int16_t row = 17;
  for (const Lesson& lesson : kLessons) {
    if (state.hero.skl < lesson.skl || !state.skills[lesson.slot].empty()) continue;
    state.skills[lesson.slot] = lesson.skill;
    DrawFontText(game, 2, row++, lesson.line);
  }
  WaitForKey(game);
  ClearDialogText(game, 1);
}

// Only the first empty slot counts; with none, no roll is drawn.
void DropItem(Game& game, std::int16_t itemLevel) {
  for (std::string& slot : game.state.items) {
    if (!slot.empty()) continue;
    if (itemLevel < 1 || itemLevel > 3) return;
    const Drop& drop = kDrops[itemLevel - 1][DropRoll(RandomNumber(game.services.random))];
    DrawFontText(game, 2, 17, drop.line);
    slot = drop.item;
    return;
  }
}

}  // namespace

EnemyResult EnemyAttack(Game& game, Battle& battle) {
  HeroStats& hero = game.state.hero;
  const double r1 = RandomNumber(game.services.random);
  const double r2 = RandomNumber(game.services.random);
  battle.damage = StrikeDamage(battle.enemyAtk, hero.def, r1, r2);
  if (battle.action == "GUARD") battle.damage = GuardedDamage(battle.damage);
  ShowBattleMessage(game, battle.enemyName + " HITS FOR " + NumberText(battle.damage) + " DAMAGE.");
  hero.hp = Checked16(hero.hp - battle.damage, "hp");
  if (hero.hp > 0) return EnemyResult::GoOn;
  hero.hp = 0;
  return EnemyResult::HeroDefeated;
}

// The box is left open and the screen cleared under it; the next box drops its saved strip.
// Four key presses: the defeat line, the growth, the lessons, the drop.
void Victory(Game& game, Battle& battle) {
  ClearScreen(game.services.screen);
  OpenDialogBox(game);
  DrawFontText(game, 2, 17, "ZODODURI DEFEATED THE " + battle.enemyName);
  WaitForKey(game);
  Grow(game);
  Learn(game);
  DropItem(game, battle.itemLevel);
  WaitForKey(game);
  ClearScreen(game.services.screen);
  ReleaseBattle(battle);
}

void Flight(Game& game, Battle& battle) {
  ClearScreen(game.services.screen);
  ShowBattleMessage(game, "ZODODURI FLED IN TERROR");
  ReleaseBattle(battle);
}

void Defeat(Game& game) {
  ClearScreen(game.services.screen);
  FadeText(game, 8, 10, "GAME OVER", "BOTH");
  QuitGame(game);
}
