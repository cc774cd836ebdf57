// The way into a battle: the panels, the three one-line menus, the keys, and the turn in the
// order that agility decides.
#include <array>

#include "battle/battle.h"
#include "present/panel.h"
#include "script/script.h"

namespace {

// The cursor counts from 1, so this is both the number of entries and the cursor's highest value.
std::int16_t LastEntry(BattleMenu menu) { return menu == BattleMenu::Items ? 10 : 5; }

// A drink's slot is emptied and a skill's cost paid here, before the turn, whoever acts first.
void ChooseEntry(const GameDefinition& definition, GameState& state, Battle& battle) {
  const std::size_t slot = static_cast<std::size_t>(battle.cursor - 1);
  if (battle.menu == BattleMenu::Main) {
    switch (battle.cursor) {
      case 1:
        battle.action = "STRIKE";
        break;
      case 2:
        // Opening a submenu leaves the action empty, and RunBattle plays no turn until an action
        // is set.
        battle.menu = BattleMenu::Items;
        battle.cursor = 1;
        break;
      case 3:
        battle.menu = BattleMenu::Skills;
        battle.cursor = 1;
        break;
      case 4:
        battle.action = "GUARD";
        break;
      case 5:
        battle.action = "FLEE";
        break;
    }
  } else if (battle.menu == BattleMenu::Items) {
    std::string& item = state.items.at(slot);
    // An empty slot is refused without setting an action, so choosing it costs no turn.
    if (item.empty()) return;
    // item refers to the slot itself, so its text must be copied into the action before the slot
    // is cleared.
    battle.action = item;
    item.clear();
  } else if (battle.menu == BattleMenu::Skills) {
    // The skill follows from the slot alone, whatever text stands in it.
    if (slot >= definition.skills.size()) return;
    const SkillEntry& skill = definition.skills[slot];
    // Having exactly the cost is enough: 5 points pay for a skill of cost 5 and leave 0. A refusal
    // changes nothing and costs no turn.
    if (state.skills.at(slot).empty() || state.hero.sp < skill.cost) return;
    battle.action = skill.name;
    state.hero.sp = Checked16(state.hero.sp - skill.cost, "sp");
  }
}

// True when the hero's action ended the battle (victory or flight).
bool HeroActs(ScriptView game, Battle& battle) {
  switch (HeroAction(game, battle)) {
    case HeroResult::EnemyDefeated:
      Victory(game, battle);
      return true;
    case HeroResult::Fled:
      Flight(game, battle);
      return true;
    case HeroResult::GoOn:
      return false;
  }
  return false;
}

// A defeat is not reported to PlayTurn: were Defeat to return, the turn would simply go on.
void EnemyActs(ScriptView game, Battle& battle) {
  if (EnemyAttack(game, battle) == EnemyResult::HeroDefeated) Defeat(game);
}

// True when the battle is over. Equal agility lets the enemy act first.
bool PlayTurn(ScriptView game, Battle& battle) {
  if (battle.enemyAgl < game.state.hero.agl) {
    // When the hero is first, a victory or flight ends the turn before the enemy acts; in the
    // other order the enemy has already had its attack.
    if (HeroActs(game, battle)) return true;
    EnemyActs(game, battle);
  } else {
    EnemyActs(game, battle);
    if (HeroActs(game, battle)) return true;
  }
  return false;
}

}  // namespace

// Only the entry under the cursor is shown, so the cursor must fit the current menu: a position
// beyond the list makes at() throw.
std::string MenuLine(const EngineTexts& texts, const GameState& state, const Battle& battle) {
  const std::size_t slot = static_cast<std::size_t>(battle.cursor - 1);
  switch (battle.menu) {
    case BattleMenu::Items:
      return SlotLine(texts, battle.cursor, state.items.at(slot));
    case BattleMenu::Skills:
      return SlotLine(texts, battle.cursor, state.skills.at(slot));
    case BattleMenu::Main:
      break;
  }
  return texts.battleEntries.at(slot);
}

void DrawPanels(ScriptView game, Battle& battle) {
  const HeroStats& hero = game.state.hero;
  FillBox(game.services.screen, 11, 152, 305, 161, 0);
  FillBox(game.services.screen, 11, 170, 305, 187, 0);
  const EngineTexts& t = game.texts;
  const std::string hp = FillText(t.battleHp, {{"N", NumberText(hero.hp)}, {"MAX", NumberText(hero.hpMax)}});
  const std::string sp = FillText(t.battleSp, {{"N", NumberText(hero.sp)}, {"MAX", NumberText(hero.spMax)}});
  DrawUnsaidFontText(game, kTextCells.battleHp, hp);
  DrawUnsaidFontText(game, kTextCells.battleSp, sp);
  // The panels are redrawn at every cursor step, so the points are told only when their text
  // differs from what was last told.
  if (hp + sp != battle.toldPoints) {
    TellText(game.services, hp);
    TellText(game.services, sp);
    battle.toldPoints = hp + sp;
  }
  DrawPanel(game.services.screen, 8, 167, 308, 191);
  DrawPanel(game.services.screen, 8, 149, 308, 165);
  DrawFontText(game, kTextCells.message, MenuLine(t, game.state, battle));
  TellPlace(game.services, battle.cursor, LastEntry(battle.menu));
}

std::string DescribeBattle(ScriptView game, const Battle& battle) {
  const HeroStats& hero = game.state.hero;
  std::string line = "Battle. " + game.texts.heroName + ": health " + std::to_string(hero.hp) + " of " +
                     std::to_string(hero.hpMax) + ", skill points " + std::to_string(hero.sp) + " of " +
                     std::to_string(hero.spMax) + ".";
  // The enemy's health is read from its file after the opening message.
  if (!battle.enemyName.empty())
    line += " " + battle.enemyName + ": health " + std::to_string(battle.enemyHp) + ".";
  return line;
}

// The cursor stops at both ends rather than wrapping. A key that changes nothing asks for no
// redraw, except that Space and Enter ask for one even when the entry is refused.
void HandleBattleKey(ScriptView game, Battle& battle, const std::string& key) {
  if (key == kKeyUp) {
    if (battle.cursor != 1) {
      --battle.cursor;
      battle.redraw = true;
    }
  } else if (key == kKeyDown) {
    if (battle.cursor < LastEntry(battle.menu)) {
      ++battle.cursor;
      battle.redraw = true;
    }
  } else if (key == kKeySpace || key == kKeyEnter) {
    ChooseEntry(game.definition, game.state, battle);
    // The redraw comes on the loop's next pass, after any turn this choice starts, so the panels
    // then show the points as the turn left them.
    battle.redraw = true;
  } else if (key == kKeyEsc) {
    if (battle.menu != BattleMenu::Main) {
      battle.menu = BattleMenu::Main;
      // The item list reaches 10 and the main menu only 5, so a cursor kept from the list could
      // point past the main entries.
      battle.cursor = 1;
      battle.redraw = true;
    }
  }
}

// The loop polls without waiting; PollKey itself gives the processor back while no key is there.
void RunBattle(ScriptView game, const std::string& enemyFilePath) {
  TraceEvent(game.services, "battle " + enemyFilePath + " at (" + std::to_string(game.state.heroX) + ", " +
                                std::to_string(game.state.heroY) + ") of " + game.state.mapSection);
  // Declared before the scene, whose description refers to it: locals are destroyed in reverse
  // order, so the battle outlives the scene. Set-up then assigns into this same object, which
  // keeps the reference valid and lets the battle be described during the opening message.
  Battle battle;
  const SceneWhileAlive scene(game.services, [game, &battle] { return DescribeBattle(game, battle); });
  battle = SetUpBattle(game, enemyFilePath);
  for (;;) {
    if (battle.redraw) {
      DrawPanels(game, battle);
      battle.redraw = false;
    }
    HandleBattleKey(game, battle, PollKey(game.services));
    // A non-empty action is the signal that a turn is due. It is cleared afterwards, or the next
    // pass would play the same action again without a key.
    if (!battle.action.empty()) {
      if (PlayTurn(game, battle)) return;
      battle.action.clear();
    }
  }
}

// The command's first operand is the path of the enemy file.
void AttachBattleCommands(ScriptView game) {
  AttachCommand(game.commands, "@FIGHT",
                [](ScriptView view, const Operands& o) { RunBattle(view, o.Text(0)); });
}
