// The project's own 8 x 8 character set for the text cells.
#include "services/services.h"

namespace {

// Placeholder shapes until the drawn set lands: a blank for the space and controls, a frame
// for every other code.
constexpr std::array<std::uint8_t, 8> kBlank{};
constexpr std::array<std::uint8_t, 8> kFrame{0x00, 0x7c, 0x44, 0x44, 0x44, 0x44, 0x7c, 0x00};

}  // namespace

const std::array<std::uint8_t, 8>& TextGlyph(std::uint8_t code) {
  return code <= 32 ? kBlank : kFrame;
}
