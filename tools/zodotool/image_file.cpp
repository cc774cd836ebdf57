#include "image_file.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "host/palette.h"

namespace {

using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;

// The lowest palette index that shows exactly this colour, or -1.
int PaletteIndex(unsigned char r, unsigned char g, unsigned char b) {
  const auto& palette = DefaultPalette();
  for (int i = 0; i < 256; ++i) {
    if (palette[i].r == r && palette[i].g == g && palette[i].b == b) return i;
  }
  return -1;
}

std::string ReadPngRows(png_structp png, png_infop info, const std::string& path, IndexedImage& image) {
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || width > 320 || height > 200) {
    return path + ": " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels does not fit the 320 x 200 screen";
  }
  const int colourType = png_get_color_type(png, info);
  const bool indexed = colourType == PNG_COLOR_TYPE_PALETTE;
  std::vector<int> alphaOfIndex(256, 255);
  if (indexed) {
    png_set_packing(png);
    png_bytep trans = nullptr;
    int count = 0;
    if (png_get_tRNS(png, info, &trans, &count, nullptr) && trans) {
      for (int i = 0; i < count && i < 256; ++i) alphaOfIndex[i] = trans[i];
    }
  } else {
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  }
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<png_byte> data(rowBytes * height);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = data.data() + y * rowBytes;
  png_read_image(png, rows.data());
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  for (png_uint_32 y = 0; y < height; ++y) {
    for (png_uint_32 x = 0; x < width; ++x) {
      int& out = image.pixels[y * width + x];
      if (indexed) {
        const int index = rows[y][x];
        out = alphaOfIndex[index] == 0 ? kClear : index;
        continue;
      }
      const png_bytep p = rows[y] + 4 * x;
      if (p[3] == 0) {
        out = kClear;
        continue;
      }
      out = PaletteIndex(p[0], p[1], p[2]);
      if (out < 0) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", p[0], p[1], p[2]);
        return path + ": pixel (" + std::to_string(x) + "," + std::to_string(y) + ") has the colour " +
               colour + ", which is not in the default palette";
      }
    }
  }
  return "";
}

}  // namespace

std::vector<std::uint8_t> FirstOfPair(const IndexedImage& image) {
  std::vector<std::uint8_t> out;
  for (int p : image.pixels) out.push_back(p == kClear ? 0 : static_cast<std::uint8_t>(p));
  return out;
}

std::vector<std::uint8_t> SecondOfPair(const IndexedImage& image) {
  std::vector<std::uint8_t> out;
  for (int p : image.pixels) out.push_back(p == kClear ? 255 : static_cast<std::uint8_t>(p));
  return out;
}

std::vector<std::uint8_t> SingleImage(const IndexedImage& image) { return FirstOfPair(image); }

std::string ReadImageFile(const std::string& path, IndexedImage& image) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot open " + path;
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto byte = [&data](std::size_t i) { return static_cast<unsigned char>(data[i]); };
  if (data.size() < 11) return path + ": not an image file (too short)";
  const std::size_t length = byte(5) | (byte(6) << 8);
  if (data.size() < 7 + length || length < 4) return path + ": image data shorter than its length word";
  const int width = (byte(7) | (byte(8) << 8)) / 8;
  const int height = byte(9) | (byte(10) << 8);
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  if (width == 0 || height == 0 || 4 + pixels > length) {
    return path + ": image block of " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels does not fit its " + std::to_string(length) + " data bytes";
  }
  image.width = width;
  image.height = height;
  image.pixels.resize(pixels);
  for (std::size_t i = 0; i < pixels; ++i) image.pixels[i] = byte(11 + i);
  return "";
}

std::string ReadPngImage(const std::string& path, IndexedImage& image) {
  FilePtr file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return "cannot open " + path;
  png_byte signature[8] = {};
  if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    return path + ": not a PNG file";
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return "cannot read " + path;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return path + ": damaged PNG file";
  }
  png_init_io(png, file.get());
  png_set_sig_bytes(png, 8);
  std::string error = ReadPngRows(png, info, path, image);
  png_destroy_read_struct(&png, &info, nullptr);
  return error;
}

std::string WriteBinaryFile(const std::string& path, const std::string& bytes) {
  FilePtr file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return "cannot create " + path;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
      std::fflush(file.get()) != 0) {
    return "cannot write " + path;
  }
  return "";
}
