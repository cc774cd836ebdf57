/*
 * Draws the menus' nested frames, builds the numbered slot line and recognises the keys that
 * choose.
 */
#include "menus/panels.h"

#include "game.h"

void DrawPanel(Game& game, int x1, int y1, int x2, int y2) {
  constexpr int kColours[] = {4, 40, 4};
  // Each outline lies one pixel further in: (8, 14)-(162, 28) is followed by (9, 15)-(161, 27).
  for (int i = 0; i < 3; ++i) DrawBox(game.services.screen, x1 + i, y1 + i, x2 - i, y2 - i, kColours[i]);
}

std::string SlotLine(std::int16_t slotIndex, const std::string& slotText) {
  const std::string number = NumberText(static_cast<std::int16_t>(slotIndex + 1));
  return number + (slotText.empty() ? ". EMPTY" : ". " + slotText);
}

bool IsChooseKey(const std::string& key) { return key == kKeyEnter || key == kKeySpace; }
