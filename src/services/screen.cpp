// The 320 x 200 screen: pixels, the text cells, lines, boxes and image blocks.
#include "services/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "services/failure.h"
#include "services/text_glyphs.h"

namespace {

// Pixels lie row after row, one byte each, so (5, 2) is index 2 * 320 + 5 = 645. There is no
// bounds check here: callers clip or test the coordinates first.
std::uint8_t& Pixel(Screen& screen, int x, int y) {
  return screen.pixels[static_cast<std::size_t>(y) * kScreenWidth + x];
}

bool OnScreen(int x, int y) { return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight; }

void Plot(Screen& screen, int x, int y, int colour) {
  if (OnScreen(x, y)) Pixel(screen, x, y) = static_cast<std::uint8_t>(colour);
}

std::string Rect(int x1, int y1, int x2, int y2) {
  char text[64];
  std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", x1, y1, x2, y2);
  return text;
}

// Low byte first. A buffer too small to hold both bytes reads as 0, so its image measures 0 wide
// or high instead of being read past its end.
int Word(const ImageBuffer& buffer, std::size_t at) {
  if (buffer.Capacity() < at + 2) return 0;
  return buffer.bytes[at] | (buffer.bytes[at + 1] << 8);
}

void PaintCell(Screen& screen, int row, int column, std::uint8_t code) {
  const auto& glyph = TextGlyph(code);
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      const bool on = (glyph[j] >> (7 - i)) & 1;
      // Rows and columns count from 1: row 25, column 40 starts at pixel (312, 192). Clear glyph
      // bits are painted 0, so a character replaces whatever its cell held.
      Plot(screen, 8 * (column - 1) + i, 8 * (row - 1) + j, on ? screen.text.colour : 0);
    }
  }
}

// A line end on the last row keeps the cursor there: the fading texts print on the same row
// again and again, and a scroll would smear them up the screen.
void NextTextRow(Screen& screen) {
  TextState& text = screen.text;
  text.column = 1;
  if (text.row < 25) ++text.row;
}

}  // namespace

// The first word holds the width in bits, eight to a pixel: 2560 means 320 pixels.
int ImageBuffer::Width() const { return Word(*this, 0) / 8; }
int ImageBuffer::Height() const { return Word(*this, 2); }

void OpenScreen(Screen& screen) {
  // Resets the colour too, which ClearScreen leaves as it is.
  screen.text = TextState{};
  ClearScreen(screen);
}

void ClearScreen(Screen& screen) {
  screen.pixels.fill(0);
  screen.text.row = 1;
  screen.text.column = 1;
  // PollKey reads this flag to tell whether the game drew since its last poll, so the drawing
  // functions here set it.
  screen.changed = true;
}

void SetTextPosition(Screen& screen, int row, int column) {
  if (row < 1 || row > 25 || column < 1 || column > 40) {
    Fail("text position out of range: row " + std::to_string(row) + ", column " + std::to_string(column));
  }
  screen.text.row = row;
  screen.text.column = column;
}

void SetTextColour(Screen& screen, int colour) {
  screen.text.colour = static_cast<std::uint8_t>(colour & 255);
}

void PrintText(Screen& screen, const std::string& text) {
  TextState& state = screen.text;
  for (unsigned char c : text) {
    PaintCell(screen, state.row, state.column, c);
    // The wrap comes right after column 40, before the closing line end: 40 characters printed
    // from column 1 of row 3 leave the cursor on row 5.
    if (++state.column > 40) NextTextRow(screen);
  }
  NextTextRow(screen);
  screen.changed = true;
}

void DrawLine(Screen& screen, int x1, int y1, int x2, int y2, int colour) {
  // Bresenham, both ends included; pixels off the screen are clipped.
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  // `dy` is kept negative, so one error term serves both axes. From (0,0) to (3,1) it starts at 3
  // - 1 = 2, and the points are (0,0), (1,0), (2,1), (3,1).
  int err = dx + dy;
  for (;;) {
    Plot(screen, x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
  screen.changed = true;
}

void DrawBox(Screen& screen, int x1, int y1, int x2, int y2, int colour) {
  DrawLine(screen, x1, y1, x2, y1, colour);
  DrawLine(screen, x1, y2, x2, y2, colour);
  DrawLine(screen, x1, y1, x1, y2, colour);
  DrawLine(screen, x2, y1, x2, y2, colour);
}

void FillBox(Screen& screen, int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Clipping the ranges first keeps Pixel within the array; a box wholly off the screen runs no
  // iterations.
  for (int y = std::max(y1, 0); y <= std::min(y2, kScreenHeight - 1); ++y) {
    for (int x = std::max(x1, 0); x <= std::min(x2, kScreenWidth - 1); ++x) {
      Pixel(screen, x, y) = static_cast<std::uint8_t>(colour);
    }
  }
  screen.changed = true;
}

void CaptureImage(const Screen& screen, int x1, int y1, int x2, int y2, ImageBuffer& buffer) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // With the corners in order, testing these two covers the whole rectangle.
  if (!OnScreen(x1, y1) || !OnScreen(x2, y2)) Fail("capture off the screen: " + Rect(x1, y1, x2, y2));
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  const std::size_t size = 4 + static_cast<std::size_t>(w) * h;
  if (size > buffer.Capacity()) {
    Fail("capture " + Rect(x1, y1, x2, y2) + " of " + std::to_string(size) +
         " bytes is larger than its buffer of " + std::to_string(buffer.Capacity()));
  }
  // The buffer no longer holds the file's image, so PutImage's failures must not name that file.
  buffer.source.clear();
  auto& b = buffer.bytes;
  b[0] = (w * 8) & 255;
  b[1] = (w * 8) >> 8;
  b[2] = h & 255;
  b[3] = h >> 8;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) b[4 + j * w + i] = ScreenPixel(screen, x1 + i, y1 + j);
  }
}

void PutImage(Screen& screen, int x, int y, const ImageBuffer& buffer, RasterOp op) {
  const int w = buffer.Width(), h = buffer.Height();
  const std::size_t size = 4 + static_cast<std::size_t>(w) * h;
  // The size comes from the image's own header, so it is checked before any pixel is read.
  if (size > buffer.Capacity()) {
    Fail(buffer.source + "image of " + std::to_string(w) + "x" + std::to_string(h) +
         " pixels is larger than its buffer of " + std::to_string(buffer.Capacity()) + " bytes");
  }
  // Images are not clipped: one that sticks out by a single pixel fails before anything is drawn.
  if (x < 0 || y < 0 || x + w > kScreenWidth || y + h > kScreenHeight) {
    Fail(buffer.source + "image off the screen: " + std::to_string(w) + "x" + std::to_string(h) + " at (" +
         std::to_string(x) + "," + std::to_string(y) + ")");
  }
  const std::uint8_t* p = buffer.bytes.data() + 4;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      std::uint8_t& s = Pixel(screen, x + i, y + j);
      const std::uint8_t v = p[j * w + i];
      switch (op) {
        case RasterOp::Or:
          s |= v;
          break;
        case RasterOp::And:
          s &= v;
          break;
        case RasterOp::Preset:
          s = static_cast<std::uint8_t>(~v);
          break;
        case RasterOp::Pset:
          s = v;
          break;
        case RasterOp::Xor:
          // Putting the same image twice at one place restores what was there.
          s ^= v;
          break;
      }
    }
  }
  screen.changed = true;
}

std::uint8_t ScreenPixel(const Screen& screen, int x, int y) {
  return screen.pixels.at(static_cast<std::size_t>(y) * kScreenWidth + x);
}
