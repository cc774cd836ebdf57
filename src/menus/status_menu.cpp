// The status screen of the exploration loop: the hero's name, his statistics, and a four-entry
// menu chosen with a cursor.
#include "game.h"
#include "menus/menus.h"
#include "menus/panels.h"

namespace {

constexpr std::int16_t kCursorX = 165;
constexpr std::int16_t kCursorStep = 15;
constexpr std::int16_t kItemsY = 72;
constexpr std::int16_t kSkillsY = 87;
constexpr std::int16_t kBackY = 102;
constexpr std::int16_t kQuitY = 117;
constexpr std::int16_t kCursorSlot = 2;
const char* const kCursorFile = "DATA\\STARTUP\\CURSOR.SPR";

void DrawStatistics(Game& game) {
  const HeroStats& h = game.state.hero;
  DrawFontText(game, 2, 5, "HEALTH " + NumberText(h.hp) + " : " + NumberText(h.hpMax));
  DrawFontText(game, 2, 6, "SP " + NumberText(h.sp) + " : " + NumberText(h.spMax));
  DrawFontText(game, 2, 8, "ATTACK  " + NumberText(h.atk));
  DrawFontText(game, 2, 9, "DEFENSE " + NumberText(h.def));
  DrawFontText(game, 2, 10, "AGILITY " + NumberText(h.agl));
  DrawFontText(game, 2, 11, "SKILL   " + NumberText(h.skl));
}

void DrawStatusScreen(Game& game) {
  ClearScreen(game.services.screen);
  DrawPanel(game, 8, 14, 162, 28);
  DrawFontText(game, 2, 2, "ZODODURI");
  DrawPanel(game, 8, 41, 150, 137);
  DrawStatistics(game);
  DrawPanel(game, 152, 41, 249, 140);
  DrawFontText(game, 31, 8, "ITEMS");
  DrawFontText(game, 31, 10, "SKILLS");
  DrawFontText(game, 31, 12, "BACK");
  DrawFontText(game, 31, 14, "QUIT GAME");
}

}  // namespace

void StatusMenu(Game& game) {
  WipeScreen(game);
  std::int16_t cursorY = kItemsY;
  bool redrawScreen = true;
  bool redrawCursor = true;
  for (;;) {
    if (redrawScreen) {
      DrawStatusScreen(game);
      redrawScreen = false;
    }
    if (redrawCursor) {
      DrawSprite(game, kCursorX, cursorY, kCursorFile, "", kCursorSlot, 0, 0);
      redrawCursor = false;
    }
    const std::string key = PollKey(game.services);
    if (key == kKeyUp && cursorY != kItemsY) {
      EraseSprite(game, kCursorX, cursorY, kCursorSlot, 0);
      cursorY -= kCursorStep;
      redrawCursor = true;
    } else if (key == kKeyDown && cursorY != kQuitY) {
      EraseSprite(game, kCursorX, cursorY, kCursorSlot, 0);
      cursorY += kCursorStep;
      redrawCursor = true;
    } else if (IsChooseKey(key)) {
      if (cursorY == kQuitY) {
        QuitGame(game);
      } else if (cursorY == kBackY) {
        DrawMap(game);
        return;
      } else if (cursorY == kSkillsY) {
        // The full redraw replaces the screen, cursor included, so the cursor is not erased.
        SkillsMenu(game);
        redrawScreen = redrawCursor = true;
      } else if (cursorY == kItemsY) {
        ItemsMenu(game);
        redrawScreen = redrawCursor = true;
      }
    }
  }
}
