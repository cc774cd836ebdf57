/*
 * Draws a panel's frame as nested outlines, each one pixel further in on all four sides.
 */
#include "present/panel.h"

#include "present/layout.h"

void DrawPanel(Screen& screen, int x1, int y1, int x2, int y2) {
  constexpr int kColours[] = {kPanelDark, kPanelBright, kPanelDark};
  for (int i = 0; i < 3; ++i) DrawBox(screen, x1 + i, y1 + i, x2 - i, y2 - i, kColours[i]);
}
