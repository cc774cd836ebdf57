// The skills the hero knows, one slot at a time with cost, description and banner. It only
// describes them: skills are used in battle.
#include "menus/menus.h"
#include "menus/slot_menu.h"
#include "present/layout.h"
#include "state/state.h"

void SkillsMenu(StateView game) {
  SlotMenu menu;
  menu.title = game.texts.skillsTitle;
  menu.slotCount = static_cast<std::int16_t>(game.state.skills.size());
  menu.lineRight = 152;
  menu.bannerRight = 106;
  menu.bannerBottom = 140;
  menu.slotText = [&game](std::int16_t slotIndex) -> const std::string& {
    return game.state.skills[slotIndex];
  };
  menu.describe = [&game](const std::string& slot) {
    if (const SkillEntry* skill = FindSkill(game.definition, slot)) {
      int row = 0;
      for (const std::string& line : skill->lines) DrawFontText(game, Below(kTextCells.message, row++), line);
      ShowPicture(game, kBannerX, kBannerY, skill->banner);
    }
  };
  RunSlotMenu(game, menu);
}
