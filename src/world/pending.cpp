// Operations still to be built; each fails with a clear message until it lands.
#include "game.h"

std::int16_t MapCell(const Game& game, int column, int row) {
  if (column < 0 || column >= kMapColumns || row < 0 || row >= kMapRows) {
    Fail("map cell outside the map: (" + std::to_string(column) + ", " + std::to_string(row) + ")");
  }
  return game.map.mapGrid[row * kMapColumns + column];
}
void LoadMap(Game&, const std::string&, const std::string&) { Fail("LoadMap is not built yet"); }
void DrawMap(Game&) { Fail("DrawMap is not built yet"); }
void LeaveMap(Game&, const std::string&) { Fail("LeaveMap is not built yet"); }
void ExploreMap(Game&) { Fail("ExploreMap is not built yet"); }
void AttachWorldCommands(Game&) {}
