// Where the engine's own pieces stand on the 320 x 200 screen, in pixels (rectangles include
// both corners), and the colours of its panels.
#pragma once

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
