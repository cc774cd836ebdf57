// The hero's side of a turn: the strike, the five skills, the six drinks and the flight roll.
#include <optional>

#include "battle/battle.h"
#include "present/layout.h"
#include "script/script.h"

namespace {

// What a healing skill and a drink have in common, so that Drink can apply either without knowing
// which it was; with restoresHp false the amount goes to the skill points.
struct Heal {
  std::string line1, line2;
  bool restoresHp;
  std::int16_t amount;
};

// The strike's or a hitting skill's effect pictures.
struct Attack {
  const SkillEntry* skill;  // nullptr for the strike
  std::string picture;
};

// Looks among the skills before the items, so a name found in both as a healing skill counts as
// the skill. Empty for a text that is neither, such as GUARD or FLEE when no entry bears that
// name.
std::optional<Heal> HealOf(const GameDefinition& d, const EngineTexts& t, const std::string& action) {
  const std::string hero = t.heroName;
  if (const SkillEntry* skill = FindSkill(d, action); skill && skill->effect == SkillEffect::Heal) {
    return Heal{FillText(t.heroUsesSkill, {{"HERO", hero}, {"NAME", action}}),
                FillText(t.healsHp, {{"N", std::to_string(skill->heals)}}), true, skill->heals};
  }
  // A drink does in battle what it does in the field.
  if (const ItemEntry* drink = FindItem(d, action)) {
    return Heal{FillText(t.heroDrinks, {{"HERO", hero}, {"NAME", action}}),
                FillText(drink->restoresHp ? t.healsHp : t.healsSp, {{"N", std::to_string(drink->amount)}}),
                drink->restoresHp, drink->amount};
  }
  return std::nullopt;
}

// The literal STRIKE is tested before the skill table, so a skill of that name would never be
// looked up here. A healing skill gives no attack and is left for HealOf.
std::optional<Attack> AttackOf(const GameDefinition& d, const std::string& action) {
  if (action == "STRIKE") return Attack{nullptr, d.strikePicture};
  if (const SkillEntry* skill = FindSkill(d, action); skill && skill->effect == SkillEffect::Hit) {
    return Attack{skill, skill->picture};
  }
  return std::nullopt;
}

// A strike takes two draws and a skill one. The two are named variables because the order in which
// function arguments are evaluated is not fixed, and swapped draws would change the result. With
// atk 20, enemy defence 10 and both draws 0.5, the strike gives 20 + INT(5 - 10) = 15, less
// INT(5), so 10.
std::int16_t RollDamage(ScriptView game, const Attack& attack, const Battle& battle) {
  const HeroStats& hero = game.state.hero;
  if (!attack.skill) {
    const double r1 = RandomNumber(game.services.random);
    const double r2 = RandomNumber(game.services.random);
    return StrikeDamage(hero.atk, battle.enemyDef, r1, r2);
  }
  const double r = RandomNumber(game.services.random);
  return SkillHitDamage(hero.skl, attack.skill->factor, r, attack.skill->name);
}

// The effect stays over the enemy while the damage is reported.
HeroResult Strike(ScriptView game, Battle& battle, const Attack& attack) {
  const std::string effect = "DATA\\BATTLE\\" + attack.picture;
  // Both pictures pass through the one effectImage buffer, so the first must be on the screen
  // before the second is loaded over it.
  LoadBattlePicture(game, effect + ".ATG", battle.effectImage);
  PutImage(game.services.screen, kEnemyPictureX, kEnemyPictureY, battle.effectImage, RasterOp::Or);
  LoadBattlePicture(game, effect + ".AGS", battle.effectImage);
  PutImage(game.services.screen, kEnemyPictureX, kEnemyPictureY, battle.effectImage, RasterOp::And);
  battle.damage = RollDamage(game, attack, battle);
  const EngineTexts& t = game.texts;
  const std::string amount = NumberText(battle.damage);
  if (!attack.skill) {
    ShowBattleMessage(game, FillText(t.heroStrikes, {{"HERO", t.heroName}, {"N", amount}}));
  } else {
    ShowBattleMessage(game, FillText(t.heroUsesSkill, {{"HERO", t.heroName}, {"NAME", battle.action}}),
                      FillText(t.skillHits, {{"N", amount}}));
  }
  // Puts back the area captured during set-up, which removes the effect before the next one is
  // combined with the screen.
  RestoreEnemy(game, battle);
  battle.enemyHp = Checked16(battle.enemyHp - battle.damage, "enemy hp");
  if (battle.enemyHp > 0) return HeroResult::GoOn;
  // An overkill leaves exactly 0: 12 points less a damage of 20 would otherwise stand at -8.
  battle.enemyHp = 0;
  return HeroResult::EnemyDefeated;
}

// Serves healing skills as well as drinks. The slot or the cost was already taken when the entry
// was chosen, so only the gain is applied here, after the message has been dismissed.
HeroResult Drink(ScriptView game, const Heal& heal) {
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
HeroResult HeroAction(ScriptView game, Battle& battle) {
  if (const std::optional<Attack> attack = AttackOf(game.definition, battle.action)) {
    return Strike(game, battle, *attack);
  }
  if (const std::optional<Heal> heal = HealOf(game.definition, game.texts, battle.action))
    return Drink(game, *heal);
  // The draw is made for FLEE alone, so other actions leave the random sequence untouched by it. A
  // draw of 0.5 gives 2.5, which rounds to 2 and succeeds; 0.52 gives 2.6, which rounds to 3 and
  // fails.
  if (battle.action == "FLEE")
    return FlightSucceeds(RandomNumber(game.services.random)) ? HeroResult::Fled : HeroResult::GoOn;
  return HeroResult::GoOn;
}
