// Sprite slots with their saved backgrounds, and still pictures.
#include "present/present.h"

namespace {

constexpr std::size_t kPictureLimitBytes = 32768;

// Tile units are 16 pixels; the result must stay a 16-bit coordinate.
std::int16_t InPixels(std::int16_t value, std::int16_t units) {
  // Only units of 1 means tiles: 5 becomes 80, and other units leave the value alone. The product
  // is taken in 64 bits so that the check sees it whole: 2047 gives 32752, while 2048 gives 32768,
  // one too many.
  return units == 1 ? Checked16(16LL * value, "sprite coordinate") : value;
}

SpriteSlot* Slot(PresentView game, std::int16_t slot) {
  // Slots run from 0 to 2; for any other number the callers draw nothing.
  if (slot < 0 || slot > 2) return nullptr;
  return &game.present.slots[slot];
}

}  // namespace

void DrawSprite(PresentView game, std::int16_t x, std::int16_t y, const std::string& firstFile,
                const std::string& secondFile, std::int16_t slot, std::int16_t masked, std::int16_t units) {
  x = InPixels(x, units);
  y = InPixels(y, units);
  SpriteSlot* s = Slot(game, slot);
  if (!s) return;
  // The background must be saved before the sprite covers it. With both corners included the area
  // is 16 pixels wide and 17 high.
  CaptureImage(game.services.screen, x, y, x + 15, y + 16, s->savedBackground);
  LoadImageFile(game.services.files, firstFile, s->spriteImage);
  if (masked == 1) {
    // Both files share one buffer, so the first must be on the screen before the second is loaded.
    PutImage(game.services.screen, x, y, s->spriteImage, RasterOp::Or);
    LoadImageFile(game.services.files, secondFile, s->spriteImage);
    PutImage(game.services.screen, x, y, s->spriteImage, RasterOp::And);
  } else {
    PutImage(game.services.screen, x, y, s->spriteImage, RasterOp::Xor);
  }
}

void EraseSprite(PresentView game, std::int16_t x, std::int16_t y, std::int16_t slot, std::int16_t units) {
  x = InPixels(x, units);
  y = InPixels(y, units);
  // Restores at the position passed in, since the slot keeps none: give the coordinates and units
  // of the matching draw.
  if (SpriteSlot* s = Slot(game, slot))
    PutImage(game.services.screen, x, y, s->savedBackground, RasterOp::Pset);
}

void ShowPicture(PresentView game, std::int16_t x, std::int16_t y, const std::string& file) {
  const std::uintmax_t n = FileLength(game.services.files, file);
  if (n >= kPictureLimitBytes) {
    Fail(file + ": picture of " + std::to_string(n) + " bytes is too large (under 32768 allowed)");
  }
  // Rounds up to an even size above the file's length: 7 bytes get 8, and 8 get 10.
  ImageBuffer pictureImage(2 * (n / 2 + 1));
  LoadImageFile(game.services.files, file, pictureImage);
  PutImage(game.services.screen, x, y, pictureImage, RasterOp::Pset);
}
