/*
 * Draws the author's lines as a small palette picture, keeps it as a texture and copies that,
 * enlarged, to the right edge of the window. Toggling only flips a flag; the texture comes from a
 * refresh, and until one has succeeded the panel counts as hidden. Scale and strip width are
 * worked out anew from the window's size at each call, so the layout of the game's picture and the
 * drawing of the panel agree as long as both pass the same size.
 */
#include "backends/sdl/sdl_author_view.h"

#include <algorithm>

#include "platform/host_letters.h"

namespace {

constexpr std::uint8_t kPanelText = 15, kPanelGround = 1;
constexpr int kMargin = 4;
// The letters are enlarged once the window is this much taller than the frame, twice at twice
// that, and so on: they stay about the size of the picture's own text.
constexpr int kRowsPerScale = 2 * kScreenHeight;

}  // namespace

PanelPixels DrawPanelLines(const std::vector<std::string>& lines) {
  // Starts at 1 so that a panel without lines still has a size a texture can be made with.
  std::size_t columns = 1;
  for (const std::string& line : lines) columns = std::max(columns, line.size());
  PanelPixels panel;
  // Capped at the frame the letters are drawn into: 39 letters of 8 pixels and two margins of 4
  // make exactly 320.
  panel.width = std::min<int>(kScreenWidth, static_cast<int>(columns) * kHostLetter + 2 * kMargin);
  panel.height = std::min<int>(kScreenHeight, static_cast<int>(lines.size()) * kHostLetter + 2 * kMargin);
  Frame frame;
  frame.fill(kPanelGround);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    DrawHostText(frame, kMargin, kMargin + kHostLetter * static_cast<int>(i), lines[i], kPanelText);
  }
  panel.pixels.reserve(static_cast<std::size_t>(panel.width) * panel.height);
  for (int y = 0; y < panel.height; ++y) {
    const auto* row = frame.data() + static_cast<std::size_t>(y) * kScreenWidth;
    // Only the panel's part of each frame row is taken, so the rows lie packed; RefreshPanel's
    // pitch relies on that.
    panel.pixels.insert(panel.pixels.end(), row, row + panel.width);
  }
  return panel;
}

bool TogglePanel(AuthorPanel& panel, const SDL_KeyboardEvent& key) {
  if (!panel.view.lines || key.keysym.scancode != SDL_SCANCODE_F2) return false;
  // F2 with a modifier is left to others. Caps Lock and Num Lock are not in the mask and make no
  // difference.
  if ((key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT | KMOD_GUI)) != 0) return false;
  if (!key.repeat) panel.shown = !panel.shown;
  return true;
}

// Leaves `shown` and the view alone, so the next refresh brings the panel back. Call it before the
// renderer is destroyed, since SDL frees a renderer's textures with it.
void DropPanel(AuthorPanel& panel) {
  if (panel.texture) SDL_DestroyTexture(panel.texture);
  panel.texture = nullptr;
  panel.width = panel.height = 0;
}

// Needs a view whose `lines` is set, and `colours` must have an entry for each palette index
// drawn.
void RefreshPanel(AuthorPanel& panel, SDL_Renderer* renderer, const std::uint32_t* colours) {
  const PanelPixels pixels = DrawPanelLines(panel.view.lines());
  // The texture is made anew only when the size changes; otherwise its pixels are just replaced.
  if (!panel.texture || panel.width != pixels.width || panel.height != pixels.height) {
    DropPanel(panel);
    panel.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      pixels.width, pixels.height);
    // The size stays 0 here, so the next refresh tries again.
    if (!panel.texture) return;  // the window goes on without the panel
    SDL_SetTextureScaleMode(panel.texture, SDL_ScaleModeNearest);
    panel.width = pixels.width;
    panel.height = pixels.height;
  }
  std::vector<std::uint32_t> argb(pixels.pixels.size());
  std::transform(pixels.pixels.begin(), pixels.pixels.end(), argb.begin(),
                 [colours](std::uint8_t c) { return colours[c]; });
  SDL_UpdateTexture(panel.texture, nullptr, argb.data(), pixels.width * 4);
}

int PanelScale(const AuthorPanel& panel, int width, int height) {
  if (!panel.shown || !panel.texture) return 0;
  const int scale = std::max(1, height / kRowsPerScale);
  // The factor must also fit half the width, but never drops below 1. A panel 200 wide in a 1280 x
  // 900 window: 900 / 400 gives 2, 640 / 200 allows 3, so 2.
  return std::max(1, std::min(scale, width / 2 / panel.width));
}

int PanelStrip(const AuthorPanel& panel, int width, int height) {
  const int scale = PanelScale(panel, width, height);
  // At scale 1 the panel may still be wider than half the window: 320 in a window 600 wide is cut
  // to 300. A hidden panel has scale 0 and so takes no room.
  return std::min(panel.width * scale, width / 2);
}

void DrawPanel(const AuthorPanel& panel, SDL_Renderer* renderer, int width, int height) {
  const int scale = PanelScale(panel, width, height);
  if (scale == 0) return;
  const int strip = PanelStrip(panel, width, height);
  // The source is cut to what fits and the target is that times the scale, so letters are cut off
  // rather than squeezed. A scale above 1 always fits the half, so the strip divides evenly.
  const SDL_Rect from{0, 0, strip / scale, std::min(panel.height, height / scale)};
  const SDL_Rect to{width - strip, 0, from.w * scale, from.h * scale};
  SDL_RenderCopy(renderer, panel.texture, &from, &to);
}
