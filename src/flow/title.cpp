// The title screen with its three-row menu, and the continue entry that carries a restored game
// into exploration.
#include <algorithm>

#include "flow/flow.h"
#include "world/game.h"

namespace {

constexpr std::int16_t kCursorX = 85;
constexpr std::int16_t kNewGameRow = 108;
constexpr std::int16_t kContinueRow = 124;
constexpr std::int16_t kQuitRow = 140;
constexpr std::int16_t kRowStep = 16;
constexpr std::int16_t kCursorSlot = 1;
constexpr std::int16_t kNoSaveRow = 17;  // the text row below the menu

void MoveCursor(Game& game, std::int16_t& titleCursorY, std::int16_t step, bool& titleCursorRedraw) {
  EraseSprite(game, kCursorX, titleCursorY, kCursorSlot, 0);
  PlayTone(game.services, 300, 0.5);
  titleCursorY = static_cast<std::int16_t>(titleCursorY + step);
  titleCursorRedraw = true;
}

// The entry of the cursor's row, from 1.
int TitleEntry(std::int16_t titleCursorY) { return (titleCursorY - kNewGameRow) / kRowStep + 1; }

// The title's entries are pictures: the game definition names them for the narration.
void TellTitleEntry(Game& game, std::int16_t titleCursorY) {
  const int entry = TitleEntry(titleCursorY);
  TellEntry(game.services, game.definition.titleEntries.at(static_cast<std::size_t>(entry - 1)), entry,
            static_cast<int>(game.definition.titleEntries.size()));
}

void Select(Game& game, std::int16_t titleCursorY, bool space) {
  if (titleCursorY == kNewGameRow) {
    RunStartScript(game, "DATA\\STARTUP\\DIBEGIN.SPT");
    ExploreMap(game);
  }
  if (titleCursorY == kContinueRow) ContinueGame(game, space);
  if (titleCursorY == kQuitRow) QuitGame(game);
}

// Returns when a game in play goes back to the title (BackToTitle).
void TitleMenu(Game& game) {
  RunStartScript(game, "DATA\\STARTUP\\TITLE.SPT");
  std::int16_t titleCursorY = kNewGameRow;
  bool titleCursorRedraw = true;
  for (;;) {
    if (titleCursorRedraw) {
      DrawSprite(game, kCursorX, titleCursorY, game.definition.cursorFile, "", kCursorSlot, 0, 0);
      TellTitleEntry(game, titleCursorY);
      titleCursorRedraw = false;
    }
    DelayTicks(game, 1);
    const std::string key = PollKey(game.services);
    if (key == kKeyUp) {
      if (titleCursorY > kNewGameRow) MoveCursor(game, titleCursorY, -kRowStep, titleCursorRedraw);
    } else if (key == kKeyDown) {
      if (titleCursorY < kQuitRow) MoveCursor(game, titleCursorY, kRowStep, titleCursorRedraw);
    } else if (key == kKeySpace || key == kKeyEnter) {
      try {
        Select(game, titleCursorY, key == kKeySpace);
      } catch (const BackToTitle&) {
        return;
      }
    }
  }
}

}  // namespace

void TitleScreen(Game& game) {
  for (;;) {
    TitleMenu(game);
    FlushKeyboard(game.services);
  }
}

// Without a saved game nothing changes and the title's menu goes on; a game that asks for it
// says so in a line below the menu.
void ContinueGame(Game& game, bool waitForKey) {
  if (!RestoreGame(game)) {
    if (game.definition.comforts.continueSaysNoSave) {
      const std::string& line = game.texts.noSavedGame;
      const int columns = kScreenWidth / 6;
      DrawFontText(game,
                   static_cast<std::int16_t>(std::max(0, (columns - static_cast<int>(line.size())) / 2)),
                   kNoSaveRow, line);
    }
    return;
  }
  WipeScreen(game);
  LoadMap(game, game.state.mapFile, game.state.mapSection);
  DrawMap(game);
  if (waitForKey) WaitForKey(game);
  ExploreMap(game);
}
