// The field menus: the status screen opened from exploration, and the items and skills menus.
#pragma once

struct Game;

void StatusMenu(Game& game);
void ItemsMenu(Game& game);
void SkillsMenu(Game& game);
