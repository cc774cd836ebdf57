/*
 * Runs a list menu that shows one slot at a time. RunSlotMenu owns the position and the key loop,
 * while the SlotMenu callbacks supply the slot's text, its description and the action on choosing.
 * DrawSlot runs on entry and after a move or a choice.
 */
#include "menus/slot_menu.h"

#include "present/layout.h"
#include "present/panel.h"
#include "state/state.h"

namespace {

constexpr int kLineTop = 16, kLineBottom = 27;

void DrawSlot(StateView game, const SlotMenu& menu, std::int16_t slotIndex) {
  const std::string& slot = menu.slotText(slotIndex);
  const std::string line = SlotLine(game.texts, slotIndex + 1, slot);
  // Blanks the line's area first, so a shorter text leaves nothing of a longer one behind.
  FillBox(game.services.screen, 6, kLineTop, menu.lineRight, kLineBottom, 0);
  if (slot.empty()) {
    ClearDialogText(game, 1);
    DrawFontText(game, kTextCells.slotLine, line);
    TellPlace(game.services, slotIndex + 1, menu.slotCount);
    FillBox(game.services.screen, kBannerX, kBannerY, menu.bannerRight, menu.bannerBottom, 0);
    return;
  }
  DrawFontText(game, kTextCells.slotLine, line);
  TellPlace(game.services, slotIndex + 1, menu.slotCount);
  ClearDialogText(game, 1);
  menu.describe(slot);
}

}  // namespace

void RunSlotMenu(StateView game, const SlotMenu& menu) {
  ClearScreen(game.services.screen);
  bool redraw = true;
  std::int16_t slotIndex = 0;
  OpenDialogBox(game);
  DrawFontText(game, kTextCells.slotTitle, menu.title);
  // The frame lies 3 pixels outside the area that DrawSlot blanks: lineRight 132 gives (3,
  // 13)-(135, 30).
  DrawPanel(game.services.screen, 3, kLineTop - 3, menu.lineRight + 3, kLineBottom + 3);
  for (;;) {
    if (redraw) {
      DrawSlot(game, menu, slotIndex);
      redraw = false;
    }
    const std::string key = PollKey(game.services);
    // The position stops at both ends and does not wrap.
    if (key == kKeyUp && slotIndex != 0) {
      --slotIndex;
      redraw = true;
    } else if (key == kKeyDown && slotIndex != menu.slotCount - 1) {
      ++slotIndex;
      redraw = true;
    } else if (IsChooseKey(key) && menu.choose) {
      menu.choose(slotIndex);
      // The choice may have changed the slot or the dialog text, so both are drawn anew.
      redraw = true;
    } else if (key == kKeyEsc) {
      CloseDialogBox(game);
      return;
    }
  }
}

bool IsChooseKey(const std::string& key) { return key == kKeyEnter || key == kKeySpace; }
