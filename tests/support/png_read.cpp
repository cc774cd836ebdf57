/*
 * Reads a PNG through libpng and hands back its raw palette indices, with no conversion to
 * colours.
 */
#include "support/png_read.h"

#include <png.h>

#include <cstdio>

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadPngIndices(const fs::path& path, int& width, int& height) {
  std::vector<std::uint8_t> pixels;
  FILE* file = std::fopen(path.string().c_str(), "rb");
  if (!file) return pixels;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here with a nonzero value, which skips the reading and
  // goes on to the cleanup below.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    // Other formats leave the result empty, though width and height are already set by then.
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8) {
      png_bytepp rows = png_get_rows(png, info);
      for (int y = 0; y < height; ++y) pixels.insert(pixels.end(), rows[y], rows[y] + width);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return pixels;
}

std::vector<std::uint8_t> ReadPngIndices(const fs::path& path) {
  int width = 0, height = 0;
  return ReadPngIndices(path, width, height);
}
