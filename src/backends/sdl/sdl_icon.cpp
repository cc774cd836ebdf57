#include "backends/sdl/sdl_icon.h"

#include <cstdint>
#include <vector>

#include "platform/palette.h"

namespace {

#include "window_icon.inc"

// The image files' pixels: a 7-byte header, the width in bits and the height as words, then
// the rows.
constexpr int kHeader = 7 + 4;
// Each pixel of the 16 x 16 hero becomes a block of this many pixels a side.
constexpr int kEnlarge = 4;

int Word(const unsigned char* at) { return at[0] | (at[1] << 8); }

}  // namespace

void SetWindowIcon(SDL_Window* window) {
  const int width = Word(kIconColours + 7) / 8, height = Word(kIconColours + 9);
  if (sizeof kIconColours < static_cast<std::size_t>(kHeader + width * height) ||
      sizeof kIconMask != sizeof kIconColours)
    return;
  const int size = width * kEnlarge, rows = height * kEnlarge;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * rows);
  const auto& palette = DefaultPalette();
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < size; ++x) {
      const int at = kHeader + (y / kEnlarge) * width + x / kEnlarge;
      // The mask is 255 where the figure is not.
      if (kIconMask[at] == 255) continue;
      const Rgb c = palette[kIconColours[at]];
      pixels[static_cast<std::size_t>(y) * size + x] = 0xff000000u | (c.r << 16) | (c.g << 8) | c.b;
    }
  }
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), size, rows, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}
