// Operations still to be built; each fails with a clear message until it lands.
#include "game.h"
#include "menus/menus.h"

void StatusMenu(Game&) { Fail("StatusMenu is not built yet"); }
void ItemsMenu(Game&) { Fail("ItemsMenu is not built yet"); }
void SkillsMenu(Game&) { Fail("SkillsMenu is not built yet"); }
