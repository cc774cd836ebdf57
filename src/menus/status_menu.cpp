// The status screen of the exploration loop: the hero's name, his statistics, and a four-entry
// menu chosen with a cursor.
#include "menus/menus.h"
#include "menus/slot_menu.h"
#include "present/panel.h"
#include "state/state.h"

namespace {

// The four entries must stay kCursorStep apart from kItemsY down (72, 87, 102, 117): the loop
// moves by that step and recognises entries by exact equality.
constexpr std::int16_t kCursorX = 165;
constexpr std::int16_t kCursorStep = 15;
constexpr std::int16_t kItemsY = 72;
constexpr std::int16_t kSkillsY = 87;
constexpr std::int16_t kBackY = 102;
constexpr std::int16_t kQuitY = 117;
constexpr std::int16_t kCursorSlot = 2;

// Each line comes from a text template whose N, and MAX where there is one, are replaced by the
// hero's numbers.
void DrawStatistics(StateView game) {
  const HeroStats& h = game.state.hero;
  const EngineTexts& t = game.texts;
  const TextCells& c = kTextCells;
  DrawFontText(game, c.statusHp,
               FillText(t.statusHp, {{"N", NumberText(h.hp)}, {"MAX", NumberText(h.hpMax)}}));
  DrawFontText(game, c.statusSp,
               FillText(t.statusSp, {{"N", NumberText(h.sp)}, {"MAX", NumberText(h.spMax)}}));
  DrawFontText(game, c.statusAtk, FillText(t.statusAtk, {{"N", NumberText(h.atk)}}));
  DrawFontText(game, c.statusDef, FillText(t.statusDef, {{"N", NumberText(h.def)}}));
  DrawFontText(game, c.statusAgl, FillText(t.statusAgl, {{"N", NumberText(h.agl)}}));
  DrawFontText(game, c.statusSkl, FillText(t.statusSkl, {{"N", NumberText(h.skl)}}));
  // A story game's money, under the statistics.
  const std::string& money = game.definition.money;
  // An empty name means that the game has no money, and the line is left out.
  if (!money.empty())
    DrawFontText(game, Below(c.statusSkl, 2), money + NumberText(ValueOf(game.state, money)));
}

// Clears the whole screen, cursor included, so the caller has to draw the cursor again afterwards.
void DrawStatusScreen(StateView game) {
  ClearScreen(game.services.screen);
  Screen& screen = game.services.screen;
  DrawPanel(screen, 8, 14, 162, 28);
  DrawFontText(game, kTextCells.statusName, game.texts.heroName);
  DrawPanel(screen, 8, 41, 150, 137);
  DrawStatistics(game);
  DrawPanel(screen, 152, 41, 249, 140);
  for (std::size_t i = 0; i < game.texts.statusEntries.size(); ++i) {
    // Entries take every second text row, so entry 3 lies six rows below the first.
    DrawFontText(game, Below(kTextCells.statusEntry, 2 * static_cast<int>(i)), game.texts.statusEntries[i]);
  }
}

}  // namespace

// Loops until Back, or Escape where the game allows it, returns to the caller. The two flags
// separate a full redraw from a cursor move, which repaints only the cursor.
void StatusMenu(StateView game) {
  WipeScreen(game);
  std::int16_t cursorY = kItemsY;
  bool redrawScreen = true;
  bool redrawCursor = true;
  for (;;) {
    // The screen comes before the cursor, because drawing it clears everything.
    if (redrawScreen) {
      DrawStatusScreen(game);
      redrawScreen = false;
    }
    if (redrawCursor) {
      DrawSprite(game, kCursorX, cursorY, game.definition.cursorFile, "", kCursorSlot, 0, 0);
      const auto& entries = game.texts.statusEntries;
      // Turns the cursor's height into an index: 102 gives (102 - 72) / 15 = 2, reported as entry
      // 3. The at() below throws if the texts hold fewer entries than the cursor can reach.
      const int entry = (cursorY - kItemsY) / kCursorStep;
      TellEntry(game.services, entries.at(static_cast<std::size_t>(entry)), entry + 1,
                static_cast<int>(entries.size()));
      redrawCursor = false;
    }
    const std::string key = PollKey(game.services);
    if (key == kKeyUp && cursorY != kItemsY) {
      // The sprite is erased before cursorY changes, while the old position is still known.
      EraseSprite(game, kCursorX, cursorY, kCursorSlot, 0);
      cursorY -= kCursorStep;
      redrawCursor = true;
    } else if (key == kKeyDown && cursorY != kQuitY) {
      EraseSprite(game, kCursorX, cursorY, kCursorSlot, 0);
      cursorY += kCursorStep;
      redrawCursor = true;
    } else if (key == kKeyEsc && game.definition.comforts.escapeClosesStatus) {
      return;  // as Back
    } else if (IsChooseKey(key)) {
      if (cursorY == kQuitY) {
        QuitGame(game);
      } else if (cursorY == kBackY) {
        return;  // the exploration loop draws the map again
      } else if (cursorY == kSkillsY) {
        // The full redraw replaces the screen, cursor included, so the cursor is not erased.
        SkillsMenu(game);
        // The submenu drew over this screen, so both parts are needed again; cursorY is kept and
        // the cursor returns to the same entry.
        redrawScreen = redrawCursor = true;
      } else if (cursorY == kItemsY) {
        ItemsMenu(game);
        redrawScreen = redrawCursor = true;
      }
    }
  }
}
