// The one record of the hero (GameState), the catalogues of drinks and skills, the new-game file
// and the saved game.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "present/present.h"
#include "state/engine_texts.h"
#include "state/game_definition.h"

struct HeroStats {
  std::int16_t hpMax = 0;
  std::int16_t hp = 0;
  std::int16_t spMax = 0;
  std::int16_t sp = 0;
  std::int16_t atk = 0;
  std::int16_t def = 0;
  std::int16_t agl = 0;
  std::int16_t skl = 0;
};

// Facing texts are always five characters once set; at the start of a run `facing` is empty.
extern const std::string kNorth, kSouth, kEast, kWest;  // "NORTH", "SOUTH", "EAST ", "WEST "

struct GameState {
  HeroStats hero;
  std::int16_t heroX = 0;
  std::int16_t heroY = 0;
  std::string facing;
  std::array<std::string, 10> items;
  std::array<std::string, 5> skills;
  std::string mapFile;
  std::string mapSection;
  // The story's named values (a game that asks for them); a name not here is 0.
  std::map<std::string, std::int16_t> values;
  // The story's changed cells: by map file, map heading, column and row, the new tile code.
  std::map<std::tuple<std::string, std::string, std::int16_t, std::int16_t>, std::int16_t> cells;
};

constexpr std::size_t kMaxValues = 4096;  // named values a game holds at most
constexpr std::size_t kMaxCells = 4096;   // changed cells a game holds at most
std::int16_t ValueOf(const GameState& state, const std::string& name);
// value + amount, kept within the 16-bit range; false when it had to be kept (the sum lay past it).
bool AddWithin16Bits(std::int16_t value, std::int16_t amount, std::int16_t& sum);

// Any text stored into `facing` is cut to five characters or padded with blanks.
std::string FacingText(const std::string& text);

// hp := hp + amount, capped at hpMax (and the same for sp). 16-bit overflow is a failure.
void RestoreHp(GameState& state, std::int16_t amount);
void RestoreSp(GameState& state, std::int16_t amount);
void Refill(GameState& state);

// The STATE dump of the headless host: one JSON object; "values" only once a value is set.
std::string GameStateJson(const GameState& state);

// What the game state's operations work on: the presentation's parts, the hero's record, the
// engine's texts and the game definition.
struct StateView {
  Services& services;
  Presentation& present;
  GameState& state;
  EngineTexts& texts;
  const GameDefinition& definition;
  operator PresentView() const { return {services, present}; }
};

// "DATA\STARTUP\DATINIT.DAT" into GameState ("@INIT").
void LoadNewGame(StateView game);
// "DATA\SAVE.DAT": written by "@SAVEDISK", read by the title's continue. A game with a
// definition of its own refuses a saved game naming an item or skill it does not define: the
// player is told and the title goes on.
void SaveGame(StateView game);
bool RestoreGame(StateView game);
// The saved game written as SaveGame writes it, with no message shown: false when it failed.
bool WriteSaveFile(StateView game);
// The 29 lines of the saved game as SaveGame writes them; a game that asks for the story adds its
// values after them.
std::string SaveFileText(const GameState& state, bool story = false);
