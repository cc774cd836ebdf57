// Images as the tool handles them: indexed pixels in the default palette, with a clear value for
// transparent pixels, read from and written to the game's image files and to PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/services.h"  // ImageFileBytes

constexpr int kClear = -1;  // a transparent pixel of a picture that is to become a masked pair

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<int> pixels;  // colour 0-255 or kClear, row by row from the top

  int At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The two images of a masked pair, as the game puts them with Or and then And: the first holds
// the colours and 0 where clear, the second 255 where clear and the colours on the figure.
std::vector<std::uint8_t> FirstOfPair(const IndexedImage& image);
std::vector<std::uint8_t> SecondOfPair(const IndexedImage& image);
// A single image: clear pixels become 0.
std::vector<std::uint8_t> SingleImage(const IndexedImage& image);

// Each returns an error text, empty on success.
std::string ReadImageFile(const std::string& path, IndexedImage& image);
// A PNG is taken by its colours: an RGB one's, and an indexed one's where its palette is not the
// game's (a paint program's PNG8), each pixel going to the game's index of its colour (counted in
// `reindexed`); where an indexed PNG's colour is the game's at that index, the index is kept.
// Colours outside the default palette are refused, or moved to the nearest entry and counted in
// `moved`.
struct PngOptions {
  bool nearest = false;
  int* moved = nullptr;
  int* reindexed = nullptr;
};
std::string ReadPngImage(const std::string& path, IndexedImage& image, const PngOptions& options = {});
// True when the bytes begin with the PNG signature.
bool IsPngFile(const std::string& bytes);
// The bytes as the file `path`, written as WriteOutputFile writes (output_file.h).
std::string WriteBinaryFile(const std::string& path, const std::string& bytes);
