// The engine's framed panel: the dialog box, the field menus and the battle's panels.
#pragma once

#include "services/screen.h"

// Three nested one-pixel outlines in kPanelDark, kPanelBright, kPanelDark from the outside in;
// the outer one is (x1, y1)-(x2, y2). The inside is left as it is.
void DrawPanel(Screen& screen, int x1, int y1, int x2, int y2);
