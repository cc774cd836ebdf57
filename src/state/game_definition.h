// The game definition: what a game may say about itself beyond its maps, scripts, people and
// enemies — the item and skill catalogues, the hero's and the cursor's image files, the window's
// title and what the first wait before the introduction shows. The optional file
// "DATA\STARTUP\GAMEDEF.DAT" overrides these and the engine's texts (EngineTexts); whatever it
// leaves out keeps the built-in value, so a game without it plays as it always has.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "state/engine_texts.h"

struct Files;

// A drink: what using it restores, where it is described, and which victories drop it.
struct ItemEntry {
  std::string name;
  bool restoresHp = true;  // else sp
  std::int16_t amount = 0;
  std::string description;
  std::string banner;
  // The item level (1 to 3) of the enemies whose defeat may drop it; 0 for none. Of the items of
  // one level the first is dropped on the drop roll's 0, the second on its 1.
  std::int16_t dropLevel = 0;
};

// What a skill does when used in battle: heal the hero's hp by `amount`, or hit the enemy for
// skl + INT(r x spread - skl x 0.5) with spread = skl x `factor`, shown with the effect pictures
// "DATA\BATTLE\<picture>.ATG" and ".AGS".
enum class SkillEffect { Heal, Hit };

struct SkillEntry {
  std::string name;
  std::int16_t cost = 0;
  std::vector<std::string> lines;  // the skills menu's description, one to three lines
  std::string banner;
  SkillEffect effect = SkillEffect::Hit;
  std::int16_t heals = 0;  // Heal: hp restored
  double factor = 0;       // Hit: the spread as a multiple of skl
  std::string picture;     // Hit: the base name of the effect pictures
  // Learned by a victory once skl reaches this value; 0 for a skill only the files give.
  std::int16_t learnedAt = 0;
};

struct HeroSpriteFiles {
  std::string facing;  // kNorth ...
  std::string sprite;  // put with Or
  std::string mask;    // put with And
};

// The first wait for a key at the start: a black screen, or one line of text on it.
struct FirstWait {
  std::string text;  // "" for nothing
  std::int16_t row = 11;
};
// The column that centres the first wait's line on the screen's 53 columns.
std::int16_t FirstWaitColumn(const FirstWait& wait);

// What a game may ask of the engine beyond the usual flow, each off unless its GAMEDEF.DAT has
// the line (section !COMFORTS): Escape skips the introduction to the title, dropping the keys
// pressed during it; a lost battle goes back to the title instead of ending the program; Escape
// closes the status menu; CONTINUE without a saved game says so in a line.
struct GameComforts {
  bool escapeSkipsIntroduction = false;
  bool titleAfterDefeat = false;
  bool escapeClosesStatus = false;
  bool continueSaysNoSave = false;
  bool operator==(const GameComforts&) const = default;
};

struct GameDefinition {
  std::vector<ItemEntry> items;
  std::vector<SkillEntry> skills;  // by skill slot: the battle uses the slot's entry
  std::array<HeroSpriteFiles, 4> heroSprites;
  std::string strikePicture;  // the strike's effect pictures, as a skill's
  std::string cursorFile;
  std::string windowTitle;
  FirstWait firstWait;
  // The names of the title menu's three entries, which the title's pictures show and the
  // narration says; "" for an entry not named.
  std::array<std::string, 3> titleEntries;
  GameComforts comforts;
  // The line !STORY asks for the story's commands, map records and saved values.
  bool story = false;
  std::string money;                             // the value shown in the status menu; "" for none
  std::string itemsFull = "NO ROOM FOR {NAME}";  // @GIVE with all ten item slots taken
  bool fromFile = false;                         // read from a GAMEDEF.DAT
};

constexpr std::size_t kSkillSlots = 5;
extern const char* const kGameDefinitionFile;  // "DATA\STARTUP\GAMEDEF.DAT"

// The engine's own values: the sample game's catalogues and files.
const GameDefinition& BuiltInDefinition();

const ItemEntry* FindItem(const GameDefinition& definition, const std::string& name);
const SkillEntry* FindSkill(const GameDefinition& definition, const std::string& name);

// Reads the game's GAMEDEF.DAT, when it has one, over the built-in values: a malformed file is a
// failure naming the file, the section and the entry.
void LoadGameDefinition(Files& files, GameDefinition& definition, EngineTexts& texts);
// A complete GAMEDEF.DAT that gives the values of `definition` and `texts`.
std::string GameDefinitionText(const GameDefinition& definition, const EngineTexts& texts);

// The name of a skill effect in the file ("HEAL", "HIT"), and back; false for an unknown name.
std::string SkillEffectName(SkillEffect effect);
bool ParseSkillEffect(const std::string& name, SkillEffect& effect);
