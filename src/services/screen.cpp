// The 320 x 200 screen: pixels, the text cells, lines, boxes and image blocks.
#include <algorithm>
#include <cstdlib>

#include "game.h"

namespace {

std::uint8_t& Pixel(Game& game, int x, int y) {
  return game.services.screen[static_cast<std::size_t>(y) * kScreenWidth + x];
}

bool OnScreen(int x, int y) { return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight; }

void Plot(Game& game, int x, int y, int colour) {
  if (OnScreen(x, y)) Pixel(game, x, y) = static_cast<std::uint8_t>(colour);
}

std::string Rect(int x1, int y1, int x2, int y2) {
  return "(" + std::to_string(x1) + "," + std::to_string(y1) + ")-(" + std::to_string(x2) + "," +
         std::to_string(y2) + ")";
}

int Word(const ImageBuffer& buffer, std::size_t at) {
  if (buffer.Capacity() < at + 2) return 0;
  return buffer.bytes[at] | (buffer.bytes[at + 1] << 8);
}

void PaintCell(Game& game, int row, int column, std::uint8_t code) {
  const auto& glyph = TextGlyph(code);
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      const bool on = (glyph[j] >> (7 - i)) & 1;
      Plot(game, 8 * (column - 1) + i, 8 * (row - 1) + j, on ? game.services.text.colour : 0);
    }
  }
}

// A line end on the last row keeps the cursor there: the fading texts print on the same row
// again and again, and a scroll would smear them up the screen.
void NextTextRow(Game& game) {
  TextState& text = game.services.text;
  text.column = 1;
  if (text.row < 25) ++text.row;
}

}  // namespace

int ImageBuffer::Width() const { return Word(*this, 0) / 8; }
int ImageBuffer::Height() const { return Word(*this, 2); }

void OpenScreen(Game& game) {
  game.services.text = TextState{};
  ClearScreen(game);
}

void ClearScreen(Game& game) {
  game.services.screen.fill(0);
  game.services.text.row = 1;
  game.services.text.column = 1;
  game.services.screenChanged = true;
}

void SetTextPosition(Game& game, int row, int column) {
  if (row < 1 || row > 25 || column < 1 || column > 40) {
    Fail("text position out of range: row " + std::to_string(row) + ", column " +
         std::to_string(column));
  }
  game.services.text.row = row;
  game.services.text.column = column;
}

void SetTextColour(Game& game, int colour) {
  game.services.text.colour = static_cast<std::uint8_t>(colour & 255);
}

void PrintText(Game& game, const std::string& text) {
  TextState& state = game.services.text;
  for (unsigned char c : text) {
    PaintCell(game, state.row, state.column, c);
    if (++state.column > 40) NextTextRow(game);
  }
  NextTextRow(game);
  game.services.screenChanged = true;
}

void DrawLine(Game& game, int x1, int y1, int x2, int y2, int colour) {
  // Bresenham, both ends included; pixels off the screen are clipped.
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Plot(game, x1, y1, colour);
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
  game.services.screenChanged = true;
}

void DrawBox(Game& game, int x1, int y1, int x2, int y2, int colour) {
  DrawLine(game, x1, y1, x2, y1, colour);
  DrawLine(game, x1, y2, x2, y2, colour);
  DrawLine(game, x1, y1, x1, y2, colour);
  DrawLine(game, x2, y1, x2, y2, colour);
}

void FillBox(Game& game, int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (int y = std::max(y1, 0); y <= std::min(y2, kScreenHeight - 1); ++y) {
    for (int x = std::max(x1, 0); x <= std::min(x2, kScreenWidth - 1); ++x) {
      Pixel(game, x, y) = static_cast<std::uint8_t>(colour);
    }
  }
  game.services.screenChanged = true;
}

void CaptureImage(Game& game, int x1, int y1, int x2, int y2, ImageBuffer& buffer) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (!OnScreen(x1, y1) || !OnScreen(x2, y2)) Fail("capture off the screen: " + Rect(x1, y1, x2, y2));
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  const std::size_t size = 4 + static_cast<std::size_t>(w) * h;
  if (size > buffer.Capacity()) {
    Fail("capture " + Rect(x1, y1, x2, y2) + " of " + std::to_string(size) +
         " bytes is larger than its buffer of " + std::to_string(buffer.Capacity()));
  }
  buffer.source.clear();
  auto& b = buffer.bytes;
  b[0] = (w * 8) & 255;
  b[1] = (w * 8) >> 8;
  b[2] = h & 255;
  b[3] = h >> 8;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) b[4 + j * w + i] = Pixel(game, x1 + i, y1 + j);
  }
}

void PutImage(Game& game, int x, int y, const ImageBuffer& buffer, RasterOp op) {
  const int w = buffer.Width(), h = buffer.Height();
  const std::size_t size = 4 + static_cast<std::size_t>(w) * h;
  if (size > buffer.Capacity()) {
    Fail(buffer.source + "image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is larger than its buffer of " +
         std::to_string(buffer.Capacity()) + " bytes");
  }
  if (x < 0 || y < 0 || x + w > kScreenWidth || y + h > kScreenHeight) {
    Fail(buffer.source + "image off the screen: " + std::to_string(w) + "x" + std::to_string(h) + " at (" +
         std::to_string(x) + "," + std::to_string(y) + ")");
  }
  const std::uint8_t* p = buffer.bytes.data() + 4;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      std::uint8_t& s = Pixel(game, x + i, y + j);
      const std::uint8_t v = p[j * w + i];
      switch (op) {
        case RasterOp::Or: s |= v; break;
        case RasterOp::And: s &= v; break;
        case RasterOp::Preset: s = static_cast<std::uint8_t>(~v); break;
        case RasterOp::Pset: s = v; break;
        case RasterOp::Xor: s ^= v; break;
      }
    }
  }
  game.services.screenChanged = true;
}

void LoadImageFile(Game& game, const std::string& dosPath, ImageBuffer& buffer) {
  const std::vector<std::uint8_t> data = ReadWholeFile(game, dosPath);
  if (data.size() < 7) Fail(dosPath + ": image read past end of file");
  const std::size_t length = data[5] | (data[6] << 8);
  if (data.size() < 7 + length) Fail(dosPath + ": image read past end of file");
  if (length > buffer.Capacity()) {
    Fail(dosPath + ": image of " + std::to_string(length) + " bytes is too large for its buffer of " +
         std::to_string(buffer.Capacity()) + " bytes");
  }
  std::copy(data.begin() + 7, data.begin() + 7 + length, buffer.bytes.begin());
  buffer.source = dosPath + ": ";
}

std::string ImageFileBytes(int width, int height, const std::vector<std::uint8_t>& pixels) {
  std::string out;
  const auto putWord = [&out](unsigned value) {
    out += static_cast<char>(value & 255);
    out += static_cast<char>((value >> 8) & 255);
  };
  out += static_cast<char>(0xFD);
  putWord(0xA000);  // segment and offset of the memory a picture was saved from: unused
  putWord(0);
  putWord(static_cast<unsigned>(4 + pixels.size()));
  putWord(static_cast<unsigned>(width * 8));
  putWord(static_cast<unsigned>(height));
  out.append(pixels.begin(), pixels.end());
  return out;
}

std::uint8_t ScreenPixel(const Game& game, int x, int y) {
  return game.services.screen.at(static_cast<std::size_t>(y) * kScreenWidth + x);
}

void ShowScreen(Game& game) {
  if (!game.services.screenChanged || !game.services.host) return;
  game.services.host->Show(game.services.screen);
  game.services.screenChanged = false;
}
