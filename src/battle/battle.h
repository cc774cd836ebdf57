// Battle: one fight of the hero against one enemy read from an enemy file, from the opening
// message to victory, flight or defeat. The formulas are pure functions of their random draws,
// so their ranges and chances can be checked without a screen.
//
// Owns, for one battle only, the enemy picture, the effect picture and the kept enemy area
// (16384 bytes each). Reads and changes the hero's statistics, skills and items in GameState.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/script.h"
#include "services/services.h"

struct GameState;
struct EngineTexts;
struct GameDefinition;
struct ItemEntry;

constexpr std::size_t kBattleBufferBytes = 16384;

enum class BattleMenu { Main, Items, Skills };

struct Battle {
  std::string enemyName;
  std::int16_t enemyHp = 0;
  std::int16_t enemyAtk = 0;
  std::int16_t enemyDef = 0;
  std::int16_t enemyAgl = 0;
  std::int16_t itemLevel = 0;
  ImageBuffer enemyImage;
  ImageBuffer effectImage;
  ImageBuffer enemyArea;
  BattleMenu menu = BattleMenu::Main;
  std::int16_t cursor = 1;
  bool redraw = true;
  std::string action;
  std::int16_t damage = 0;
  // The hero's points as the narration last told them: told again only when they change.
  std::string toldPoints;
};

// What a victory over an enemy of item level `level` (1 to 3) drops on the drop roll `roll`: of
// the definition's items of that drop level, the first on 0 and the second on 1 (the first on
// both when the level has one); nullptr when it has none.
const ItemEntry* DroppedItem(const GameDefinition& definition, int level, int roll);

enum class HeroResult { GoOn, EnemyDefeated, Fled };
enum class EnemyResult { GoOn, HeroDefeated };

// Plays one battle; returns after a victory or a flight with the screen black. A defeat ends
// the program.
void RunBattle(ScriptView game, const std::string& enemyFilePath);

// "@FIGHT".
void AttachBattleCommands(ScriptView game);

// ---------------------------------------------------------------------------------------------
// The formulas. r, r1, r2 are draws of RandomNumber in [0, 1), in the order the battle takes
// them. A result that does not fit 16 bits is a failure (Checked16).

// The strike, and the enemy's attack with the hero's `def` as defence: the spread of `base`
// less INT(r2 x defence), never below 0.
std::int16_t StrikeDamage(std::int16_t base, std::int16_t defence, double r1, double r2);
// A skill's hit: skl + INT(r x spread - skl x 0.5), 0 if negative, with spread = skl x factor (a
// whole factor's product a 16-bit integer); `name` names the skill in a failure.
std::int16_t SkillHitDamage(std::int16_t skl, double factor, double r, const std::string& name);
std::int16_t TwinStrikeDamage(std::int16_t skl, double r);
std::int16_t HolySaviorDamage(std::int16_t skl, double r);
std::int16_t GunbladeShotDamage(std::int16_t skl, double r);
// A guarded hit: halved, the remainder dropped.
std::int16_t GuardedDamage(std::int16_t damage);
// True when the flight roll lets the hero flee (r <= 0.5).
bool FlightSucceeds(double r);
// The row of the growth table, 1 to 6.
int GrowthRoll(double r);
// The column of the drop table, 0 or 1.
int DropRoll(double r);

// ---------------------------------------------------------------------------------------------
// The steps of a battle, for RunBattle and the tests.

// Seeds the random generator, wipes the screen, reads the enemy file, shows the enemy and the
// opening message.
Battle SetUpBattle(ScriptView game, const std::string& enemyFilePath);
void ReleaseBattle(Battle& battle);
// Loads a picture into one of the battle's buffers; a block larger than the buffer is a failure
// naming the file.
void LoadBattlePicture(ScriptView game, const std::string& path, ImageBuffer& buffer);
// Opens the dialog box, draws one or two lines, waits for a key and closes the box.
void ShowBattleMessage(ScriptView game, const std::string& line1, const std::string& line2 = "");
void RestoreEnemy(ScriptView game, const Battle& battle);

// The line of the menu panel for the entry under the cursor.
std::string MenuLine(const EngineTexts& texts, const GameState& state, const Battle& battle);
// Draws the points and the menu's line; the narration hears the points when they have changed
// and the line with its place in the menu.
void DrawPanels(ScriptView game, Battle& battle);
// Both sides' health, for a player who asks.
std::string DescribeBattle(ScriptView game, const Battle& battle);
// Acts on one key text of PollKey ("" included).
void HandleBattleKey(ScriptView game, Battle& battle, const std::string& key);

HeroResult HeroAction(ScriptView game, Battle& battle);
EnemyResult EnemyAttack(ScriptView game, Battle& battle);
void Victory(ScriptView game, Battle& battle);
void Flight(ScriptView game, Battle& battle);
[[noreturn]] void Defeat(ScriptView game);
