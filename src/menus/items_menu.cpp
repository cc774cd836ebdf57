// The inventory outside battle: one slot at a time, with a drink's description and banner, and
// drinking it.
#include "game.h"
#include "menus/menus.h"
#include "menus/panels.h"

namespace {

constexpr std::int16_t kLastSlot = 9;

void DrawItemSlot(Game& game, std::int16_t slotIndex) {
  const std::string& slot = game.state.items[slotIndex];
  FillBox(game.services.screen, 6, 16, 132, 27, 0);
  if (slot.empty()) {
    ClearDialogText(game, 1);
    DrawFontText(game, 1, 2, SlotLine(slotIndex, slot));
    FillBox(game.services.screen, 6, 40, 45, 102, 0);
    return;
  }
  DrawFontText(game, 1, 2, SlotLine(slotIndex, slot));
  ClearDialogText(game, 1);
  // A text outside the catalogue leaves the picture area as the last drink left it.
  if (const ItemEntry* item = FindItem(slot)) {
    DrawFontText(game, 2, 17, item->description);
    ShowPicture(game, 6, 40, item->banner);
  }
}

void UseItem(Game& game, std::int16_t slotIndex, const ItemEntry& item) {
  if (item.restoresHp) {
    RestoreHp(game.state, item.amount);
  } else {
    RestoreSp(game.state, item.amount);
  }
  ClearDialogText(game, 1);
  DrawFontText(game, 2, 17, "ITEM USED!");
  WaitForKey(game);
  game.state.items[slotIndex].clear();
}

}  // namespace

void ItemsMenu(Game& game) {
  ClearScreen(game.services.screen);
  bool redraw = true;
  std::int16_t slotIndex = 0;
  OpenDialogBox(game);
  DrawFontText(game, 1, 0, "ITEMS YOU HAVE");
  DrawPanel(game, 3, 13, 135, 30);
  for (;;) {
    if (redraw) {
      DrawItemSlot(game, slotIndex);
      redraw = false;
    }
    const std::string key = PollKey(game.services);
    if (key == kKeyUp && slotIndex != 0) {
      --slotIndex;
      redraw = true;
    } else if (key == kKeyDown && slotIndex != kLastSlot) {
      ++slotIndex;
      redraw = true;
    } else if (IsChooseKey(key)) {
      if (const ItemEntry* item = FindItem(game.state.items[slotIndex])) UseItem(game, slotIndex, *item);
      redraw = true;
    } else if (key == kKeyEsc) {
      CloseDialogBox(game);
      return;
    }
  }
}
