// The engine's own texts: everything the field menus, the save and the battle show that does not
// come from the game's files, in one table that the game, zodotool lint and the tests all read.
// A text with parts that change holds them as fields in braces: {HERO} the hero's name, {ENEMY}
// the enemy's name, {NAME} an item's or a skill's name, {N} a number and {MAX} its maximum, each
// already in the form the text shows (a number text has its blank in front).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

struct EngineTexts {
  std::string heroName = "ZODODURI";

  // The status menu.
  std::string statusHp = "HEALTH {N} : {MAX}";
  std::string statusSp = "SP {N} : {MAX}";
  std::string statusAtk = "ATTACK  {N}";
  std::string statusDef = "DEFENSE {N}";
  std::string statusAgl = "AGILITY {N}";
  std::string statusSkl = "SKILL   {N}";
  std::array<std::string, 4> statusEntries = {"ITEMS", "SKILLS", "BACK", "QUIT GAME"};

  // The items and skills menus, and the slots of the battle's.
  std::string itemsTitle = "ITEMS YOU HAVE";
  std::string skillsTitle = "SKILLS YOU KNOW";
  std::string slotLine = "{N}. {NAME}";  // {N}: the slot's number text
  std::string emptySlot = "EMPTY";
  std::string itemUsed = "ITEM USED!";

  // The save.
  std::string gameSaved = "GAME SAVED";
  std::string saveFailed = "SAVE FAILED";
  // Shown only by a game with a definition of its own, when its saved game names an item or
  // skill that the definition does not know.
  std::string saveUnknown = "SAVE NAMES UNKNOWN {NAME}";
  // Shown at CONTINUE when DATA\SAVE.DAT is there but holds no saved game the engine can tell
  // from one that is not there: no "!SAVE" marker, or a flag neither 0 nor 1 after it.
  std::string saveDamaged = "SAVED GAME DAMAGED";

  // The battle.
  std::array<std::string, 5> battleEntries = {"STRIKE", "USE ITEMS", "USE SKILL", "GUARD", "FLEE"};
  std::string battleHp = "YOUR HP: {N}..{MAX}";
  std::string battleSp = "YOUR SP: {N}..{MAX}";
  std::string enemyAppears = "LOOK OUT! {ENEMY} ATTACKS!";
  std::string heroStrikes = "{HERO} HITS FOR {N} DAMAGE";
  std::string heroUsesSkill = "{HERO} USES {NAME}";
  std::string skillHits = "AND HITS FOR {N} DAMAGE.";
  std::string heroDrinks = "{HERO} DRINKS A {NAME}";
  std::string healsHp = "AND HEALS {N} HP";  // {N} without a blank in front
  std::string healsSp = "AND HEALS {N} SP";
  std::string enemyHits = "{ENEMY} HITS FOR {N} DAMAGE.";
  std::string victory = "{HERO} DEFEATED THE {ENEMY}";
  // By the row of the growth roll, 1 to 6.
  std::array<std::string, 6> growth = {"HP INCREASED",      "SP INCREASED",      "STRENGTH INCREASED",
                                       "DEFENSE INCREASED", "AGILITY INCREASED", "SKILL INCREASED"};
  std::string learned = "{HERO} LEARNED {NAME}";
  // What a victory drops, by item level 1 to 3 and then by the drop roll (the items are those of
  // the game definition's catalogue with that drop level).
  std::array<std::array<std::string, 2>, 3> dropLines = {
      {{"YOU GOT DIET COKE", "YOU GOT DIET SPRITE"},
       {"YOU GOT A COKE", "YOU GOT A SPRITE"},
       {"YOU GOT VANILLA COKE", "YOU GOT VANILLA SPRITE"}}};
  std::string fled = "{HERO} FLED IN TERROR";
  std::string gameOver = "GAME OVER";
  // The title's CONTINUE without a saved game (when the game asks for the line).
  std::string noSavedGame = "NO SAVED GAME";
};

// Every text of the table, fields unfilled, in the order above.
std::vector<std::string> AllTexts(const EngineTexts& texts);
// Every text but the hero's name, with the name a game definition gives it ("STATUS HP"), in the
// order above.
std::vector<std::pair<std::string, std::string*>> NamedTexts(EngineTexts& texts);

// Why `text`, given as the text of the table named `name` ("GAME SAVED"), could not be shown:
// a field that the text is not filled with ({FOO}, or {ENEMY} where no enemy is named), a "{"
// without its "}", or letters that run past the screen's edge from where the text is drawn, its
// fields at their shortest (the hero's name as `texts` holds it, a number one digit, a name of
// nothing). Empty when it can. The game's definition and lint both check with it.
std::string TextProblem(const EngineTexts& texts, const std::string& name, const std::string& text);

using TextFields = std::initializer_list<std::pair<const char*, std::string>>;

// The text with each {FIELD} of `fields` put in; the values are not searched for fields again,
// and a brace that names no field stays as it is.
std::string FillText(const std::string& text, TextFields fields);

// " 1. DIET COKE", or " 1. EMPTY" for an empty slot: the line of the slot numbered `number`.
std::string SlotLine(const EngineTexts& texts, int number, const std::string& slotText);
