// The skills the hero knows, one slot at a time with cost, description and banner. It only
// describes them: skills are used in battle.
#include "game.h"
#include "menus/menus.h"
#include "menus/panels.h"

namespace {

constexpr std::int16_t kLastSlot = 4;

void DrawSkillSlot(Game& game, std::int16_t slotIndex) {
  const std::string& slot = game.state.skills[slotIndex];
  FillBox(game.services.screen, 6, 16, 152, 27, 0);
  if (slot.empty()) {
    ClearDialogText(game, 1);
    DrawFontText(game, 1, 2, SlotLine(slotIndex, slot));
    FillBox(game.services.screen, 6, 40, 106, 140, 0);
    return;
  }
  DrawFontText(game, 1, 2, SlotLine(slotIndex, slot));
  ClearDialogText(game, 1);
  // A text outside the catalogue leaves the picture area as the last skill left it.
  if (const SkillEntry* skill = FindSkill(slot)) {
    std::int16_t row = 17;
    for (const char* line : skill->lines) {
      if (line != nullptr) DrawFontText(game, 2, row++, line);
    }
    ShowPicture(game, 6, 40, skill->banner);
  }
}

}  // namespace

void SkillsMenu(Game& game) {
  ClearScreen(game.services.screen);
  bool redraw = true;
  std::int16_t slotIndex = 0;
  OpenDialogBox(game);
  DrawFontText(game, 1, 0, "SKILLS YOU KNOW");
  DrawPanel(game, 3, 13, 155, 30);
  for (;;) {
    if (redraw) {
      DrawSkillSlot(game, slotIndex);
      redraw = false;
    }
    const std::string key = PollKey(game.services);
    if (key == kKeyUp && slotIndex != 0) {
      --slotIndex;
      redraw = true;
    } else if (key == kKeyDown && slotIndex != kLastSlot) {
      ++slotIndex;
      redraw = true;
    } else if (key == kKeyEsc) {
      CloseDialogBox(game);
      return;
    }
  }
}
