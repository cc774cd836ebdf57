// The hero's side of a turn: the strike, the five skills, the six drinks and the flight roll.
#include <optional>

#include "battle/battle.h"
#include "game.h"

namespace {

struct Attack {
  const char* action;
  const char* effect;  // base name of the pair in "DATA\BATTLE\"
};

constexpr Attack kAttacks[] = {
    {"STRIKE", "SLASH"},
    {"TWIN STRIKE", "TWINSTR"},
    {"HOLY SAVIOR", "HOLYSAV"},
    {"GUNBLADE SHOT", "GUNSHOT"},
};

struct Heal {
  std::string line1, line2;
  bool restoresHp;
  std::int16_t amount;
};

std::optional<Heal> HealOf(const std::string& action) {
  if (action == "NIGHT REQUIEM") return Heal{"ZODODURI USES NIGHT REQUIEM", "AND HEALS 12 HP", true, 12};
  if (action == "SHADOW REQUIEM") return Heal{"ZODODURI USES SHADOW REQUIEM", "AND HEALS 40 HP", true, 40};
  // A drink does in battle what it does in the field.
  if (const ItemEntry* drink = FindItem(action)) {
    return Heal{"ZODODURI DRINKS A " + action,
                "AND HEALS " + std::to_string(drink->amount) + (drink->restoresHp ? " HP" : " SP"),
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
  PutImage(game.services.screen, 127, 67, battle.effectImage, RasterOp::Or);
  LoadBattlePicture(game, effect + ".AGS", battle.effectImage);
  PutImage(game.services.screen, 127, 67, battle.effectImage, RasterOp::And);
  battle.damage = RollDamage(game, battle);
  const std::string amount = NumberText(battle.damage);
  if (battle.action == "STRIKE") {
    ShowBattleMessage(game, "ZODODURI HITS FOR " + amount + " DAMAGE");
  } else {
    ShowBattleMessage(game, "ZODODURI USES " + battle.action, "AND HITS FOR " + amount + " DAMAGE.");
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

// GUARD, and an inventory text that is no drink, do nothing on the hero's side.
HeroResult HeroAction(Game& game, Battle& battle) {
  if (const Attack* attack = AttackOf(battle.action)) return Strike(game, battle, *attack);
  if (const std::optional<Heal> heal = HealOf(battle.action)) return Drink(game, *heal);
  if (battle.action == "FLEE")
    return FlightSucceeds(RandomNumber(game.services.random)) ? HeroResult::Fled : HeroResult::GoOn;
  return HeroResult::GoOn;
}
