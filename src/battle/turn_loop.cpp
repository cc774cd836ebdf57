// The way into a battle: the panels, the three one-line menus, the keys, and the turn in the
// order that agility decides.
#include <array>

#include "battle/battle.h"
#include "game.h"

namespace {

const std::array<const char*, 5> kMainEntries = {"STRIKE", "USE ITEMS", "USE SKILL", "GUARD", "FLEE"};

std::int16_t LastEntry(const std::string& menu) { return menu == "ITEMS" ? 10 : 5; }

std::string SlotLine(std::int16_t entry, const std::string& slot) {
  return NumberText(entry) + (slot.empty() ? ". EMPTY" : ". " + slot);
}

// A drink's slot is emptied and a skill's cost paid here, before the turn, whoever acts first.
void ChooseEntry(GameState& state, Battle& battle) {
  const std::size_t slot = static_cast<std::size_t>(battle.cursor - 1);
  if (battle.menu == "MAIN") {
    switch (battle.cursor) {
      case 1:
        battle.action = "STRIKE";
        break;
      case 2:
        battle.menu = "ITEMS";
        battle.cursor = 1;
        break;
      case 3:
        battle.menu = "SKILLS";
        battle.cursor = 1;
        break;
      case 4:
        battle.action = "GUARD";
        break;
      case 5:
        battle.action = "FLEE";
        break;
    }
  } else if (battle.menu == "ITEMS") {
    std::string& item = state.items.at(slot);
    if (item.empty()) return;
    battle.action = item;
    item.clear();
  } else if (battle.menu == "SKILLS") {
    // The skill follows from the slot alone, whatever text stands in it.
    const SkillEntry& skill = kSkillCatalogue.at(slot);
    if (state.skills.at(slot).empty() || state.hero.sp < skill.cost) return;
    battle.action = skill.name;
    state.hero.sp = Checked16(state.hero.sp - skill.cost, "sp");
  }
}

// True when the hero's action ended the battle (victory or flight).
bool HeroActs(Game& game, Battle& battle) {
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

void EnemyActs(Game& game, Battle& battle) {
  if (EnemyAttack(game, battle) == EnemyResult::HeroDefeated) Defeat(game);
}

// True when the battle is over. Equal agility lets the enemy act first.
bool PlayTurn(Game& game, Battle& battle) {
  if (battle.enemyAgl < game.state.hero.agl) {
    if (HeroActs(game, battle)) return true;
    EnemyActs(game, battle);
  } else {
    EnemyActs(game, battle);
    if (HeroActs(game, battle)) return true;
  }
  return false;
}

}  // namespace

std::string MenuLine(const GameState& state, const Battle& battle) {
  const std::size_t slot = static_cast<std::size_t>(battle.cursor - 1);
  if (battle.menu == "ITEMS") return SlotLine(battle.cursor, state.items.at(slot));
  if (battle.menu == "SKILLS") return SlotLine(battle.cursor, state.skills.at(slot));
  return kMainEntries.at(slot);
}

void DrawPanels(Game& game, const Battle& battle) {
  const HeroStats& hero = game.state.hero;
  FillBox(game.services.screen, 11, 152, 305, 161, 0);
  FillBox(game.services.screen, 11, 170, 305, 187, 0);
  DrawFontText(game, 2, 19, "YOUR HP: " + NumberText(hero.hp) + ".." + NumberText(hero.hpMax));
  DrawFontText(game, 2, 20, "YOUR SP: " + NumberText(hero.sp) + ".." + NumberText(hero.spMax));
  DrawBox(game.services.screen, 8, 167, 308, 191, 4);
  DrawBox(game.services.screen, 9, 168, 307, 190, 40);
  DrawBox(game.services.screen, 10, 169, 306, 189, 4);
  DrawBox(game.services.screen, 8, 149, 308, 165, 4);
  DrawBox(game.services.screen, 9, 150, 307, 164, 40);
  DrawBox(game.services.screen, 10, 151, 306, 163, 4);
  DrawFontText(game, 2, 17, MenuLine(game.state, battle));
}

void HandleBattleKey(Game& game, Battle& battle, const std::string& key) {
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
    ChooseEntry(game.state, battle);
    battle.redraw = true;
  } else if (key == kKeyEsc) {
    if (battle.menu != "MAIN") {
      battle.menu = "MAIN";
      battle.cursor = 1;
      battle.redraw = true;
    }
  }
}

// The loop polls without waiting; PollKey itself gives the processor back while no key is there.
void RunBattle(Game& game, const std::string& enemyFilePath) {
  Battle battle = SetUpBattle(game, enemyFilePath);
  for (;;) {
    if (battle.redraw) {
      DrawPanels(game, battle);
      battle.redraw = false;
    }
    HandleBattleKey(game, battle, PollKey(game.services));
    if (!battle.action.empty()) {
      if (PlayTurn(game, battle)) return;
      battle.action.clear();
    }
  }
}

void AttachBattleCommands(Game& game) {
  AttachCommand(game, "@FIGHT", [](Game& g, const Operands& o) { RunBattle(g, o.Text(0)); });
}
