#include "platform/screen_file.h"

#include <png.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/palette.h"
#include "services/text_path.h"

namespace {

// The name's last four characters in lower case (".png", ".raw"), or "" for a shorter name.
std::string Ending(const std::string& path) {
  if (path.size() < 4) return "";
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail;
}

std::string Reason() { return errno ? std::string(": ") + std::strerror(errno) : ""; }

// Closes the file. When anything failed, a part-written regular file is removed rather than left
// to pass for a picture; a device (/dev/full) or the like is left alone.
std::string CloseOutput(std::FILE* file, const std::string& path, bool written) {
  errno = 0;
  written = std::fflush(file) == 0 && written;
  std::string error = written ? "" : "cannot write " + path + Reason();
  if (std::fclose(file) != 0 && error.empty()) error = "cannot write " + path + Reason();
  std::error_code ec;
  if (!error.empty() && std::filesystem::is_regular_file(PathOfText(path), ec))
    std::filesystem::remove(PathOfText(path), ec);
  return error;
}

std::FILE* CreateOutput(const std::string& path, std::string& error) {
  errno = 0;
  std::FILE* file = OpenCFile(PathOfText(path), "wb");
  if (!file) error = "cannot create " + path + Reason();
  return file;
}

void AppendPngBytes(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}
void NoFlush(png_structp) {}

std::array<png_color, 256> PaletteColours() {
  std::array<png_color, 256> colours{};
  for (int i = 0; i < 256; ++i) {
    const Rgb c = DefaultPalette()[i];
    colours[i] = {c.r, c.g, c.b};
  }
  return colours;
}

// libpng reports a failure by a long jump out of its calls: the guarded region between setjmp
// and the end of the writing allocates nothing and changes no local, so the jump skips no
// clean-up. Everything it needs is made before it (the bytes in memory grow in a string made
// before it, whole between two appends). True when the whole image was written to `file`, or
// when that is null appended to `memory`.
bool WritePng(png_structp png, png_infop info, FILE* file, std::string* memory, int width, int height,
              const unsigned char* pixels, const png_color* colours) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (file) {
    png_init_io(png, file);
  } else {
    png_set_write_fn(png, memory, AppendPngBytes, NoFlush);
  }
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * width));
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool IsScreenFileName(const std::string& path) { return Ending(path) == ".png" || Ending(path) == ".raw"; }

std::string WriteIndexedPng(const std::string& path, int width, int height, const unsigned char* pixels) {
  const std::array<png_color, 256> colours = PaletteColours();
  std::string error;
  std::FILE* file = CreateOutput(path, error);
  if (!file) return error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return CloseOutput(file, path, false);
  }
  const bool written = WritePng(png, info, file, nullptr, width, height, pixels, colours.data());
  png_destroy_write_struct(&png, &info);
  return CloseOutput(file, path, written && std::ferror(file) == 0);
}

std::string IndexedPngBytes(int width, int height, const unsigned char* pixels) {
  const std::array<png_color, 256> colours = PaletteColours();
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool written = info && WritePng(png, info, nullptr, &bytes, width, height, pixels, colours.data());
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return written ? bytes : "";
}

std::string WriteScreenFile(const std::string& path, const Frame& frame) {
  if (Ending(path) == ".png") return WriteIndexedPng(path, kScreenWidth, kScreenHeight, frame.data());
  std::string error;
  std::FILE* file = CreateOutput(path, error);
  if (!file) return error;
  return CloseOutput(file, path, std::fwrite(frame.data(), 1, frame.size(), file) == frame.size());
}
