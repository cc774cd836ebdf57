// The hero's side of a turn: the strike, the five skills, the six drinks and the flight roll.
#include <optional>

#include "battle/battle.h"
#include "world/game.h"
#include "present/layout.h"

namespace {

struct Heal {
  std::string line1, line2;
  bool restoresHp;
  std::int16_t amount;
};

std::optional<Heal> HealOf(const EngineTexts& t, const std::string& action) {
  const std::string hero = t.heroName;
  if (const SkillEntry* skill = FindSkill(action); skill && skill->heals > 0) {
    return Heal{FillText(t.heroUsesSkill, {{"HERO", hero}, {"NAME", action}}),
                FillText(t.healsHp, {{"N", std::to_string(skill->heals)}}), true, skill->heals};
  }
  // A drink does in battle what it does in the field.
  if (const ItemEntry* drink = FindItem(action)) {
    return Heal{FillText(t.heroDrinks, {{"HERO", hero}, {"NAME", action}}),
                FillText(drink->restoresHp ? t.healsHp : t.healsSp, {{"N", std::to_string(drink->amount)}}),
                drink->restoresHp, drink->amount};
  }
  return std::nullopt;
}

const Attack* AttackOf(const std::string& action) {
  for (const Attack& attack : kAttacks) {
    if (action == attack.action) return &attack;
  }
  return nullptr;
}

std::int16_t RollDamage(Game& game, const Battle& battle) {
  const HeroStats& hero = game.state.hero;
  if (battle.action == "STRIKE") {
    const double r1 = RandomNumber(game.services.random);
    const double r2 = RandomNumber(game.services.random);
    return StrikeDamage(hero.atk, battle.enemyDef, r1, r2);
  }
  const double r = RandomNumber(game.services.random);
  if (battle.action == "TWIN STRIKE") return TwinStrikeDamage(hero.skl, r);
  if (battle.action == "HOLY SAVIOR") return HolySaviorDamage(hero.skl, r);
  return GunbladeShotDamage(hero.skl, r);
}

// The effect stays over the enemy while the damage is reported.
HeroResult Strike(Game& game, Battle& battle, const Attack& attack) {
  const std::string effect = std::string("DATA\\BATTLE\\") + attack.effect;
  LoadBattlePicture(game, effect + ".ATG", battle.effectImage);
  PutImage(game.services.screen, kEnemyPictureX, kEnemyPictureY, battle.effectImage, RasterOp::Or);
  LoadBattlePicture(game, effect + ".AGS", battle.effectImage);
  PutImage(game.services.screen, kEnemyPictureX, kEnemyPictureY, battle.effectImage, RasterOp::And);
  battle.damage = RollDamage(game, battle);
  const EngineTexts& t = game.texts;
  const std::string amount = NumberText(battle.damage);
  if (battle.action == "STRIKE") {
    ShowBattleMessage(game, FillText(t.heroStrikes, {{"HERO", t.heroName}, {"N", amount}}));
  } else {
    ShowBattleMessage(game, FillText(t.heroUsesSkill, {{"HERO", t.heroName}, {"NAME", battle.action}}),
                      FillText(t.skillHits, {{"N", amount}}));
  }
  RestoreEnemy(game, battle);
  battle.enemyHp = Checked16(battle.enemyHp - battle.damage, "enemy hp");
  if (battle.enemyHp > 0) return HeroResult::GoOn;
  battle.enemyHp = 0;
  return HeroResult::EnemyDefeated;
}

HeroResult Drink(Game& game, const Heal& heal) {
  ShowBattleMessage(game, heal.line1, heal.line2);
  if (heal.restoresHp) {
    RestoreHp(game.state, heal.amount);
  } else {
    RestoreSp(game.state, heal.amount);
  }
  return HeroResult::GoOn;
}

}  // namespace

const std::array<Attack, 4> kAttacks = {{
    {"STRIKE", "SLASH"},
    {"TWIN STRIKE", "TWINSTR"},
    {"HOLY SAVIOR", "HOLYSAV"},
    {"GUNBLADE SHOT", "GUNSHOT"},
}};

// GUARD, and an inventory text that is no drink, do nothing on the hero's side.
HeroResult HeroAction(Game& game, Battle& battle) {
  if (const Attack* attack = AttackOf(battle.action)) return Strike(game, battle, *attack);
  if (const std::optional<Heal> heal = HealOf(game.texts, battle.action)) return Drink(game, *heal);
  if (battle.action == "FLEE")
    return FlightSucceeds(RandomNumber(game.services.random)) ? HeroResult::Fled : HeroResult::GoOn;
  return HeroResult::GoOn;
}
