// The enemy's side of a turn and the three ways a battle ends: victory with its growth, lessons
// and drop; flight; defeat, which ends the game.
#include <array>

#include "battle/battle.h"
#include "script/script.h"

namespace {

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

void Grow(ScriptView game) {
  const int row = GrowthRoll(RandomNumber(game.services.random));
  ClearDialogText(game, 1);
  DrawFontText(game, kTextCells.message, game.texts.growth.at(static_cast<std::size_t>(row - 1)));
  ApplyGrowth(game.state.hero, row);
  WaitForKey(game);
  ClearDialogText(game, 1);
}

// Several lessons at once go on successive rows so that each stays readable; they share the one
// key press of this step.
void Learn(ScriptView game) {
  GameState& state = game.state;
  int row = 0;
  const std::vector<SkillEntry>& skills = game.definition.skills;
  for (std::size_t slot = 0; slot < skills.size() && slot < state.skills.size(); ++slot) {
    const SkillEntry& skill = skills[slot];
    if (skill.learnedAt == 0 || state.hero.skl < skill.learnedAt || !state.skills[slot].empty()) continue;
    state.skills[slot] = skill.name;
    DrawFontText(game, Below(kTextCells.message, row++),
                 FillText(game.texts.learned, {{"HERO", game.texts.heroName}, {"NAME", skill.name}}));
  }
  WaitForKey(game);
  ClearDialogText(game, 1);
}

// Only the first empty slot counts; with none, no roll is drawn.
void DropItem(ScriptView game, std::int16_t itemLevel) {
  for (std::string& slot : game.state.items) {
    if (!slot.empty()) continue;
    if (itemLevel < 1 || itemLevel > 3 || !DroppedItem(game.definition, itemLevel, 0)) return;
    const int roll = DropRoll(RandomNumber(game.services.random));
    DrawFontText(game, kTextCells.message, game.texts.dropLines[itemLevel - 1][roll]);
    slot = DroppedItem(game.definition, itemLevel, roll)->name;
    return;
  }
}

}  // namespace

const ItemEntry* DroppedItem(const GameDefinition& definition, int level, int roll) {
  const ItemEntry* first = nullptr;
  for (const ItemEntry& item : definition.items) {
    if (item.dropLevel != level) continue;
    if (first && roll == 1) return &item;
    if (!first) first = &item;
  }
  return first;
}

EnemyResult EnemyAttack(ScriptView game, Battle& battle) {
  HeroStats& hero = game.state.hero;
  const double r1 = RandomNumber(game.services.random);
  const double r2 = RandomNumber(game.services.random);
  battle.damage = StrikeDamage(battle.enemyAtk, hero.def, r1, r2);
  if (battle.action == "GUARD") battle.damage = GuardedDamage(battle.damage);
  ShowBattleMessage(
      game, FillText(game.texts.enemyHits, {{"ENEMY", battle.enemyName}, {"N", NumberText(battle.damage)}}));
  hero.hp = Checked16(hero.hp - battle.damage, "hp");
  if (hero.hp > 0) return EnemyResult::GoOn;
  hero.hp = 0;
  return EnemyResult::HeroDefeated;
}

// The box is left open and the screen cleared under it; the next box drops its saved strip.
// Four key presses: the defeat line, the growth, the lessons, the drop.
void Victory(ScriptView game, Battle& battle) {
  ClearScreen(game.services.screen);
  OpenDialogBox(game);
  DrawFontText(game, kTextCells.message,
               FillText(game.texts.victory, {{"HERO", game.texts.heroName}, {"ENEMY", battle.enemyName}}));
  WaitForKey(game);
  Grow(game);
  Learn(game);
  DropItem(game, battle.itemLevel);
  WaitForKey(game);
  ClearScreen(game.services.screen);
  ReleaseBattle(battle);
}

void Flight(ScriptView game, Battle& battle) {
  ClearScreen(game.services.screen);
  ShowBattleMessage(game, FillText(game.texts.fled, {{"HERO", game.texts.heroName}}));
  ReleaseBattle(battle);
}

void Defeat(ScriptView game) {
  ClearScreen(game.services.screen);
  FadeText(game, kTextCells.gameOver.column, kTextCells.gameOver.row, game.texts.gameOver, "BOTH");
  if (game.definition.comforts.titleAfterDefeat) {
    WipeScreen(game);
    throw BackToTitle{};
  }
  QuitGame(game);
}
