// The world: map files with their tiles, grids, exits and encounter settings, and the
// exploration loop, the game's main loop.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "services/services.h"

constexpr int kMapColumns = 20;
constexpr int kMapRows = 12;

struct MapData {
  std::array<std::int16_t, kMapColumns * kMapRows> mapGrid{};
  std::int16_t fighting = 0;
  ImageBuffer tileImage{512};
};

// The loop's three field actions, attached when the program starts.
struct FieldActions {
  std::function<void(Game&, const std::string& facing)> talk;
  std::function<void(Game&)> statusMenu;
  std::function<void(Game&, const std::string& enemyFile)> battle;
};

// The code of a cell; a cell outside 20 x 12 is a failure.
std::int16_t MapCell(const Game& game, int column, int row);

void LoadMap(Game& game, const std::string& file, const std::string& section);
void DrawMap(Game& game);
void LeaveMap(Game& game, const std::string& edge);
[[noreturn]] void ExploreMap(Game& game);

// "@INITMAP" and "@DRAWMAP".
void AttachWorldCommands(Game& game);
