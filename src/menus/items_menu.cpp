// The inventory outside battle: one slot at a time, with a drink's description and banner, and
// drinking it.
#include "menus/menus.h"
#include "menus/slot_menu.h"
#include "present/layout.h"
#include "state/state.h"

namespace {

// Applies the drink to HP or SP, whichever the entry names, then reports it and empties the slot.
void UseItem(StateView game, std::int16_t slotIndex, const ItemEntry& item) {
  if (item.restoresHp) {
    RestoreHp(game.state, item.amount);
  } else {
    RestoreSp(game.state, item.amount);
  }
  ClearDialogText(game, 1);
  DrawFontText(game, kTextCells.message, game.texts.itemUsed);
  // Holds the message until a key is pressed, since the menu redraws the slot right after this
  // returns.
  WaitForKey(game);
  // Only the text is cleared and the slot stays in the list, so the other slots keep their numbers
  // and slotCount remains right.
  game.state.items[slotIndex].clear();
}

}  // namespace

void ItemsMenu(StateView game) {
  SlotMenu menu;
  menu.title = game.texts.itemsTitle;
  menu.slotCount = static_cast<std::int16_t>(game.state.items.size());
  menu.lineRight = 132;
  menu.bannerRight = 45;
  menu.bannerBottom = 102;
  menu.slotText = [&game](std::int16_t slotIndex) -> const std::string& {
    return game.state.items[slotIndex];
  };
  menu.describe = [&game](const std::string& slot) {
    if (const ItemEntry* item = FindItem(game.definition, slot)) {
      DrawFontText(game, kTextCells.message, item->description);
      ShowPicture(game, kBannerX, kBannerY, item->banner);
    }
  };
  menu.choose = [&game](std::int16_t slotIndex) {
    // An empty slot or a text outside the catalogue finds no item, and the key does nothing.
    if (const ItemEntry* item = FindItem(game.definition, game.state.items[slotIndex]))
      UseItem(game, slotIndex, *item);
  };
  RunSlotMenu(game, menu);
}
