// Pieces the three field menus share: framed panels and the numbered slot line.
#pragma once

#include <cstdint>
#include <string>

struct Game;

// Three nested one-pixel outlines, dark red, bright red, dark red from the outside in; the
// outer one is (x1, y1)-(x2, y2).
void DrawPanel(Game& game, int x1, int y1, int x2, int y2);

// " 1. DIET COKE", or " 1. EMPTY" for an empty slot.
std::string SlotLine(std::int16_t slotIndex, const std::string& slotText);

// Space and Enter act alike in every menu.
bool IsChooseKey(const std::string& key);
