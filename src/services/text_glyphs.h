// The project's own 8 x 8 character set: the text cells of the game's screen and the host's
// fatal-failure screen both draw with it.
#pragma once

#include <array>
#include <cstdint>

// The figure of a character: 8 rows from the top, bit 7 the leftmost pixel; blank for codes
// without a figure.
const std::array<std::uint8_t, 8>& TextGlyph(std::uint8_t code);
