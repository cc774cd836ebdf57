// The field menus: the status screen opened from exploration, and the items and skills menus.
#pragma once

#include "state/state.h"

// Returns when the player chooses Back (the caller draws the map again); Quit ends the program.
void StatusMenu(StateView game);
void ItemsMenu(StateView game);
void SkillsMenu(StateView game);
