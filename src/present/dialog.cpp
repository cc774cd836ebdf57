// The framed message box along the bottom of the screen.
#include "present/layout.h"
#include "present/panel.h"
#include "present/present.h"

namespace {

constexpr std::size_t kBoxBackgroundBytes = 18000;

}  // namespace

void OpenDialogBox(PresentView game) {
  DialogBox& box = game.present.box;
  // A box opened over an open box drops the old saved strip.
  box.boxBackground = ImageBuffer(kBoxBackgroundBytes);
  box.open = true;
  CaptureImage(game.services.screen, 0, kDialogTop, kScreenWidth - 1, kDialogBottom, box.boxBackground);
  DrawPanel(game.services.screen, 0, kDialogTop, kScreenWidth - 1, kDialogBottom);
  FillBox(game.services.screen, 3, kDialogTop + 3, kScreenWidth - 4, kDialogBottom - 3, 0);
}

void ClearDialogText(PresentView game, std::int16_t layout) {
  const int x1 = layout == 0 ? 47 : layout == 1 ? 3 : 0;
  FillBox(game.services.screen, x1, kDialogTop + 3, kScreenWidth - 4, kDialogBottom - 3, 0);
}

void CloseDialogBox(PresentView game) {
  DialogBox& box = game.present.box;
  if (!box.open) Fail("the dialog box is closed while no box is open");
  PutImage(game.services.screen, 0, kDialogTop, box.boxBackground, RasterOp::Pset);
  box.boxBackground = ImageBuffer();
  box.open = false;
}
