// The default 256-colour palette, shared by every backend and by the screen files.
#pragma once

#include <array>

struct Rgb {
  unsigned char r, g, b;
};

// The 8-bit colours of the default palette: each 6-bit DAC value v becomes round(v * 255 / 63).
const std::array<Rgb, 256>& DefaultPalette();

// The 6-bit DAC values of one palette entry.
Rgb DacColour(int index);
