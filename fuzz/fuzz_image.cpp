// Image files: loaded into each kind of buffer the game uses and put on the screen with each
// raster operation, as pictures, sprites, letters, tiles and battle pictures are.
//
// Input: byte 0 picks the buffer (bits 0-2) and the raster operation (bits 3-5); bytes 1-2 and
// 3-4 are x and y (little-endian, signed); the rest is the image file.
#include <cstdint>

#include "battle/battle.h"
#include "fuzz_support.h"

namespace {

const char* const kImage = "DATA\\PICTURES\\FUZZ.IMG";

std::int16_t Word(const std::uint8_t* at) { return static_cast<std::int16_t>(at[0] | (at[1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const int choice = data[0];
  const std::int16_t x = Word(data + 1), y = Word(data + 3);
  const std::string file(reinterpret_cast<const char*>(data) + 5, size - 5);
  const RasterOp op = static_cast<RasterOp>(((choice >> 3) & 7) % 5);
  fuzz::RunWithKeys({}, file, kImage, [&](Game& game) {
    switch (choice & 7) {
      case 0:
        ShowPicture(game, x, y, kImage);
        break;
      case 1:
        DrawSprite(game, x, y, kImage, kImage, 0, 1, 0);
        break;
      case 2:
        DrawSprite(game, x, y, kImage, kImage, 2, 0, 1);
        break;
      case 3: {
        ImageBuffer buffer(kBattleBufferBytes);
        LoadBattlePicture(game, kImage, buffer);
        PutImage(game.services.screen, x, y, buffer, op);
        break;
      }
      default: {
        static const std::size_t kCapacities[] = {80, 260, 512, 18000};
        ImageBuffer buffer(kCapacities[(choice & 7) - 4]);
        LoadImageFile(game.services.files, kImage, buffer);
        PutImage(game.services.screen, x, y, buffer, op);
        break;
      }
    }
  });
  return 0;
}
