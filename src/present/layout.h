// Where the engine's own pieces stand on the 320 x 200 screen, in pixels (rectangles include
// both corners), the cells of the texts it places, and the colours of its panels.
#pragma once

#include <cstdint>

// The dialog box: a strip over the bottom of the screen, saved while a box is open.
constexpr int kDialogTop = 144;
constexpr int kDialogBottom = 199;

// The enemy's picture in battle (at most 65 x 65 pixels), and the effect pictures over it.
constexpr int kEnemyPictureX = 127;
constexpr int kEnemyPictureY = 67;
constexpr int kEnemyPictureLast = 64;  // the kept area runs to x + 64, y + 64

// The banner of a drink or a skill in the items and skills menus.
constexpr int kBannerX = 6;
constexpr int kBannerY = 40;

// Panels are framed by three one-pixel outlines, dark, bright, dark from the outside in.
constexpr int kPanelDark = 4;
constexpr int kPanelBright = 40;

// A cell of the game's letters (6 x 9 pixels): its column and row from the top left, from 0.
struct TextCell {
  std::int16_t column, row;
};

// The cell `rows` rows below `cell`.
constexpr TextCell Below(TextCell cell, int rows) {
  return {cell.column, static_cast<std::int16_t>(cell.row + rows)};
}

// Where the engine draws its own texts, and the texts of the data that it places itself.
struct TextCells {
  // The status menu: the hero's name, the statistics, and the first of the entries (each next
  // one two rows below).
  TextCell statusName{2, 2};
  TextCell statusHp{2, 5};
  TextCell statusSp{2, 6};
  TextCell statusAtk{2, 8};
  TextCell statusDef{2, 9};
  TextCell statusAgl{2, 10};
  TextCell statusSkl{2, 11};
  TextCell statusEntry{31, 8};
  // The items and skills menus: the title, and the line of the slot shown.
  TextCell slotTitle{1, 0};
  TextCell slotLine{1, 2};
  // In the dialog box: a message's first line (the menus', the save's and the battle's, a drink's
  // description, the battle's menu), each further line one row below it; the battle's points.
  TextCell message{2, 17};
  TextCell battleHp{2, 19};
  TextCell battleSp{2, 20};
  // "GAME OVER", faded on the 40 x 25 text screen (counted from 1).
  TextCell gameOver{8, 10};
};

// The cells the game draws at, which zodotool lint checks the texts at. Its definition stands
// alone in present/layout.cpp, so that a test can link a table of its own in its place.
extern const TextCells kTextCells;
