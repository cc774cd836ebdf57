/*
 * Paints boxes and letters straight into a frame of palette indices, and derives new frames from a
 * given one. Letters are drawn pixel by pixel through FillBox, so its clipping guards them as
 * well. DimmedFrame maps each pixel through a table worked out once from the default palette.
 */
#include "platform/host_letters.h"

#include <algorithm>
#include <array>

#include "platform/palette.h"
#include "services/text_glyphs.h"

namespace {

constexpr std::uint8_t kNoteText = 15, kNoteStrip = 0;
// The 8-pixel letters start 2 rows down, which leaves 2 rows of strip under them.
constexpr int kNoteRows = 12;

// For each colour of the default palette, the one nearest to it at a third of its brightness.
std::array<std::uint8_t, 256> DimColours() {
  const auto& palette = DefaultPalette();
  std::array<std::uint8_t, 256> dim{};
  for (int i = 0; i < 256; ++i) {
    const int r = palette[i].r / 3, g = palette[i].g / 3, b = palette[i].b / 3;
    int best = 0, bestDistance = 1 << 30;
    for (int j = 0; j < 256; ++j) {
      const int dr = palette[j].r - r, dg = palette[j].g - g, db = palette[j].b - b;
      const int distance = dr * dr + dg * dg + db * db;
      // The distance is squared, which keeps the order without a root; on a tie the lowest index
      // wins.
      if (distance < bestDistance) best = j, bestDistance = distance;
    }
    dim[i] = static_cast<std::uint8_t>(best);
  }
  return dim;
}

}  // namespace

// Both corners are included, and parts outside the frame are clipped, so callers may pass
// coordinates beyond it.
void FillBox(Frame& frame, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  for (int y = std::max(y1, 0); y <= std::min(y2, kScreenHeight - 1); ++y) {
    for (int x = std::max(x1, 0); x <= std::min(x2, kScreenWidth - 1); ++x) {
      frame[static_cast<std::size_t>(y) * kScreenWidth + x] = colour;
    }
  }
}

void DrawHostText(Frame& frame, int left, int top, const std::string& text, std::uint8_t colour) {
  for (std::size_t c = 0; c < text.size(); ++c) {
    const auto& glyph = TextGlyph(static_cast<std::uint8_t>(text[c]));
    const int x0 = left + kHostLetter * static_cast<int>(c);
    // A letter that would cross the right edge ends the text; it is not drawn in part.
    if (x0 + kHostLetter > kScreenWidth) return;
    for (int j = 0; j < kHostLetter; ++j) {
      for (int i = 0; i < kHostLetter; ++i) {
        // The highest bit of a glyph row is its leftmost pixel.
        if ((glyph[j] >> (7 - i)) & 1) FillBox(frame, x0 + i, top + j, x0 + i, top + j, colour);
      }
    }
  }
}

Frame DimmedFrame(const Frame& frame) {
  // Built on the first call only, since it compares all 256 colours with one another.
  static const std::array<std::uint8_t, 256> kDim = DimColours();
  Frame dimmed;
  std::transform(frame.begin(), frame.end(), dimmed.begin(), [](std::uint8_t c) { return kDim[c]; });
  return dimmed;
}

Frame WithNote(const Frame& frame, const std::string& note) {
  Frame shown = frame;
  FillBox(shown, 0, kScreenHeight - kNoteRows, kScreenWidth - 1, kScreenHeight - 1, kNoteStrip);
  // One letter fewer than the columns, because the text starts half a letter in.
  const std::string text = note.substr(0, kHostColumns - 1);
  DrawHostText(shown, kHostLetter / 2, kScreenHeight - kNoteRows + 2, text, kNoteText);
  return shown;
}
