// Battle: one fight of the hero against one enemy read from an enemy file, from the opening
// message to victory, flight or defeat. The formulas are pure functions of their random draws.
#pragma once

#include <cstdint>
#include <string>

#include "services/services.h"

struct Game;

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
  std::string menu = "MAIN";
  std::int16_t cursor = 1;
  bool redraw = true;
  std::string action;
  std::int16_t damage = 0;
};

// Plays one battle; returns after a victory or a flight with the screen black. A defeat ends
// the program.
void RunBattle(Game& game, const std::string& enemyFilePath);

// "@FIGHT".
void AttachBattleCommands(Game& game);
