// The framed message box along the bottom of the screen.
#include "game.h"

namespace {

constexpr std::size_t kBoxBackgroundBytes = 18000;

}  // namespace

void OpenDialogBox(Game& game) {
  DialogBox& box = game.present.box;
  // A box opened over an open box drops the old saved strip.
  box.boxBackground = ImageBuffer(kBoxBackgroundBytes);
  box.open = true;
  CaptureImage(game.services.screen, 0, 144, 319, 199, box.boxBackground);
  DrawBox(game.services.screen, 0, 144, 319, 199, 4);
  DrawBox(game.services.screen, 1, 145, 318, 198, 40);
  DrawBox(game.services.screen, 2, 146, 317, 197, 4);
  FillBox(game.services.screen, 3, 147, 316, 196, 0);
}

void ClearDialogText(Game& game, std::int16_t layout) {
  const int x1 = layout == 0 ? 47 : layout == 1 ? 3 : 0;
  FillBox(game.services.screen, x1, 147, 316, 196, 0);
}

void CloseDialogBox(Game& game) {
  DialogBox& box = game.present.box;
  if (!box.open) Fail("the dialog box is closed while no box is open");
  PutImage(game.services.screen, 0, 144, box.boxBackground, RasterOp::Pset);
  box.boxBackground = ImageBuffer();
  box.open = false;
}
