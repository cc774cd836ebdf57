#include "image_file.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/palette.h"
#include "services/text_path.h"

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

// The lowest palette index closest to the colour (squared distance in red, green and blue).
int NearestPaletteIndex(unsigned char r, unsigned char g, unsigned char b) {
  const auto& palette = DefaultPalette();
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 256; ++i) {
    const long dr = palette[i].r - r, dg = palette[i].g - g, db = palette[i].b - b;
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// libpng reports a damaged file by calling its error function, which must not return: it keeps
// the message and jumps back to the setjmp of the guarded step. Nothing with a destructor lives
// in the frames that the jump leaves (the guarded steps hold plain values only).
struct PngErrors {
  char message[160] = "";
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  std::snprintf(errors->message, sizeof errors->message, "%s", message ? message : "");
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// What the header says, read with the transforms to 8-bit indices or to RGBA set.
struct PngHeader {
  png_uint_32 width = 0, height = 0;
  bool indexed = false;
  int transCount = 0;
  png_byte trans[256] = {};
  int colourCount = 0;  // the PNG's own palette
  png_color colours[256] = {};
  png_size_t rowBytes = 0;
};

// Guarded step: plain values only between the setjmp and the return.
bool ReadPngHeader(png_structp png, png_infop info, FILE* file, PngHeader& header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  header.width = png_get_image_width(png, info);
  header.height = png_get_image_height(png, info);
  header.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  if (header.indexed) {
    png_set_packing(png);
    png_bytep trans = nullptr;
    int count = 0;
    if (png_get_tRNS(png, info, &trans, &count, nullptr) && trans) {
      header.transCount = count < 256 ? count : 256;
      for (int i = 0; i < header.transCount; ++i) header.trans[i] = trans[i];
    }
    png_colorp colours = nullptr;
    if (png_get_PLTE(png, info, &colours, &count) && colours) {
      header.colourCount = count < 256 ? count : 256;
      for (int i = 0; i < header.colourCount; ++i) header.colours[i] = colours[i];
    }
  } else {
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  }
  png_read_update_info(png, info);
  header.rowBytes = png_get_rowbytes(png, info);
  return true;
}

// Guarded step: the rows are reserved by the caller before it.
bool ReadPngPixels(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

std::string Damaged(const std::string& path, const PngErrors& errors) {
  return path + ": damaged PNG file (" + errors.message + ")";
}

std::string ReadPngRows(png_structp png, png_infop info, FILE* file, const PngErrors& errors,
                        const std::string& path, const PngOptions& options, IndexedImage& image) {
  PngHeader header;
  if (!ReadPngHeader(png, info, file, header)) return Damaged(path, errors);
  const png_uint_32 width = header.width, height = header.height;
  if (width == 0 || height == 0 || width > 320 || height > 200) {
    return path + ": " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels does not fit the 320 x 200 screen";
  }
  std::vector<int> alphaOfIndex(256, 255);
  for (int i = 0; i < header.transCount; ++i) alphaOfIndex[i] = header.trans[i];
  std::vector<png_byte> data(header.rowBytes * height);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = data.data() + y * header.rowBytes;
  if (!ReadPngPixels(png, info, rows.data())) return Damaged(path, errors);
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  const auto& palette = DefaultPalette();
  for (png_uint_32 y = 0; y < height; ++y) {
    for (png_uint_32 x = 0; x < width; ++x) {
      int& out = image.pixels[y * width + x];
      png_byte r = 0, g = 0, b = 0;
      if (header.indexed) {
        const int index = rows[y][x];
        if (alphaOfIndex[index] == 0) {
          out = kClear;
          continue;
        }
        // An index whose colour is the game's own at that index is kept as it is (of two entries
        // that show one colour, the one painted stays); any other is taken by its colour.
        const png_color colour = index < header.colourCount ? header.colours[index] : png_color{0, 0, 0};
        if (colour.red == palette[index].r && colour.green == palette[index].g &&
            colour.blue == palette[index].b) {
          out = index;
          continue;
        }
        r = colour.red, g = colour.green, b = colour.blue;
        out = PaletteIndex(r, g, b);
        if (out >= 0 && options.reindexed) ++*options.reindexed;
      } else {
        const png_bytep p = rows[y] + 4 * x;
        if (p[3] == 0) {
          out = kClear;
          continue;
        }
        r = p[0], g = p[1], b = p[2];
        out = PaletteIndex(r, g, b);
      }
      if (out >= 0) continue;
      if (options.nearest) {
        out = NearestPaletteIndex(r, g, b);
        if (options.moved) ++*options.moved;
        continue;
      }
      char colour[8];
      std::snprintf(colour, sizeof colour, "#%02x%02x%02x", r, g, b);
      return path + ": pixel (" + std::to_string(x) + "," + std::to_string(y) + ") has the colour " + colour +
             ", which is not in the default palette (png2img --nearest moves such colours to the "
             "nearest; zodotool palette writes the palette for paint programs)";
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
  std::ifstream in(PathOfText(path), std::ios::binary);
  if (!in) return "cannot open " + path;
  // The header's length word bounds what the game loads, so that much is read and no more (an
  // endless device named by mistake is read no further).
  std::string data(7 + 65535, '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<std::size_t>(in.gcount()));
  if (IsPngFile(data)) {
    return path + ": this is a PNG picture, not an image file of the game (png2img turns it into one)";
  }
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

std::string ReadPngImage(const std::string& path, IndexedImage& image, const PngOptions& options) {
  FilePtr file(OpenCFile(PathOfText(path), "rb"), std::fclose);
  if (!file) return "cannot open " + path;
  png_byte signature[8] = {};
  if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    return path + ": not a PNG file";
  }
  PngErrors errors;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return "cannot read " + path;
  }
  std::string error = ReadPngRows(png, info, file.get(), errors, path, options, image);
  png_destroy_read_struct(&png, &info, nullptr);
  return error;
}

bool IsPngFile(const std::string& bytes) {
  return bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0;
}
