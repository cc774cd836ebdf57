// The loop that the items and skills menus share: a title in the dialog box, one slot at a time
// in a framed line, Up and Down to move, Escape to leave; a filled slot shows its description
// and banner, an empty one clears them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "state/state.h"

struct SlotMenu {
  std::string title;
  std::int16_t slotCount = 0;
  int lineRight = 0;                      // the slot line's area runs from x 6 to here
  int bannerRight = 0, bannerBottom = 0;  // the banner's area, from kBannerX, kBannerY
  std::function<const std::string&(std::int16_t slotIndex)> slotText;
  // Draws what a filled slot shows; a text outside the catalogue leaves the banner as it was.
  std::function<void(const std::string& slotText)> describe;
  // Space or Enter on a slot; none: the keys do nothing.
  std::function<void(std::int16_t slotIndex)> choose;
};

void RunSlotMenu(StateView game, const SlotMenu& menu);

// Space and Enter act alike in every menu.
bool IsChooseKey(const std::string& key);
