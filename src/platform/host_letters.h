// What a host draws of its own over the game's picture, in the project's own letters: text and
// boxes on a frame, a dimmed copy of a frame, and a short note along the picture's foot. The
// game's frame itself is never changed: these make the frame that is shown.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"

inline constexpr int kHostLetter = 8;  // each letter is 8 x 8 pixels
inline constexpr int kHostColumns = kScreenWidth / kHostLetter;

void FillBox(Frame& frame, int x1, int y1, int x2, int y2, std::uint8_t colour);
// Draws `text` from (left, top), one letter every 8 pixels, cut at the frame's right edge.
void DrawHostText(Frame& frame, int left, int top, const std::string& text, std::uint8_t colour);
// The frame with every colour darkened, for a host's own screen drawn over it.
Frame DimmedFrame(const Frame& frame);
// The frame with `note` in white on a black strip along its last rows (cut to the width).
Frame WithNote(const Frame& frame, const std::string& note);
