// The 320 x 200 indexed screen: its pixels, the 25 x 40 text cells, lines, boxes, and image
// blocks captured from it and put on it with the five raster operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

struct TextState {
  int row = 1;     // 1-25
  int column = 1;  // 1-40
  std::uint8_t colour = 15;
};

struct Screen {
  Frame pixels{};
  bool changed = true;  // since the host was last shown the frame
  TextState text;
};

enum class RasterOp : int { Or = 0, And = 1, Preset = 2, Pset = 3, Xor = 4 };

// A fixed-size image buffer holding one ImageBlock at its start: width in bits (pixels x 8) and
// height as little-endian words, then the pixels row by row. Its size is a limit on the data.
struct ImageBuffer {
  std::vector<std::uint8_t> bytes;
  std::string source;  // "FILE: " of the image file last loaded into it, for messages

  ImageBuffer() = default;
  explicit ImageBuffer(std::size_t capacityBytes) : bytes(capacityBytes, 0) {}
  std::size_t Capacity() const { return bytes.size(); }
  int Width() const;   // pixels
  int Height() const;  // pixels
};

void OpenScreen(Screen& screen);
void ClearScreen(Screen& screen);
void SetTextPosition(Screen& screen, int row, int column);
void SetTextColour(Screen& screen, int colour);
void PrintText(Screen& screen, const std::string& text);
void DrawLine(Screen& screen, int x1, int y1, int x2, int y2, int colour);
void DrawBox(Screen& screen, int x1, int y1, int x2, int y2, int colour);
void FillBox(Screen& screen, int x1, int y1, int x2, int y2, int colour);
void CaptureImage(const Screen& screen, int x1, int y1, int x2, int y2, ImageBuffer& buffer);
void PutImage(Screen& screen, int x, int y, const ImageBuffer& buffer, RasterOp op);
std::uint8_t ScreenPixel(const Screen& screen, int x, int y);
