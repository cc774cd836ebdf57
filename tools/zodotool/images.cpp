// png2img, img2png and palette: the game's image files to and from PNG pictures in the default
// palette, and the palette itself for paint programs.
#include <cstdio>
#include <string>

#include "image_file.h"
#include "output_file.h"
#include "platform/palette.h"
#include "platform/screen_file.h"
#include "services/text_path.h"
#include "zodotool.h"

namespace {

int Report(const std::string& error) {
  if (error.empty()) return 0;
  std::fprintf(stderr, "zodotool: %s\n", error.c_str());
  return 1;
}

}  // namespace

int Png2ImgCommand(const Png2ImgArgs& args) {
  IndexedImage image;
  int moved = 0, reindexed = 0;
  if (int status = Report(ReadPngImage(args.in, image, PngOptions{args.nearest, &moved, &reindexed}))) {
    return status;
  }
  if (reindexed > 0) {
    std::printf("%s: its palette is not the game's: %d %s moved to the game's index of %s colour\n",
                args.in.c_str(), reindexed, reindexed == 1 ? "pixel" : "pixels",
                reindexed == 1 ? "its" : "their");
  }
  if (moved > 0) {
    std::printf("%s: %d %s not in the default palette moved to the nearest colour\n", args.in.c_str(), moved,
                moved == 1 ? "pixel" : "pixels");
  }
  if (args.mask.empty()) {
    return Report(WriteBinaryFile(args.out, ImageFileBytes(image.width, image.height, SingleImage(image))));
  }
  if (int status =
          Report(WriteBinaryFile(args.out, ImageFileBytes(image.width, image.height, FirstOfPair(image))))) {
    return status;
  }
  return Report(WriteBinaryFile(args.mask, ImageFileBytes(image.width, image.height, SecondOfPair(image))));
}

int Img2PngCommand(const std::string& in, const std::string& out, const std::string& over) {
  IndexedImage first;
  if (int status = Report(ReadImageFile(in, first))) return status;
  std::vector<unsigned char> pixels(first.pixels.begin(), first.pixels.end());
  if (!over.empty()) {
    // The pair as the game draws it over a black screen: (0 OR first) AND second.
    IndexedImage second;
    if (int status = Report(ReadImageFile(over, second))) return status;
    if (second.width != first.width || second.height != first.height) {
      return Report(over + ": a masked pair needs two images of the same size");
    }
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] &= static_cast<unsigned char>(second.pixels[i]);
  }
  return Report(WritePngOutput("", PathOfText(out), first.width, first.height, pixels.data()));
}

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char c = text[text.size() - tail.size() + i];
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != tail[i]) return false;
  }
  return true;
}

// GIMP, Inkscape and Krita read this palette format.
std::string GimpPalette() {
  std::string text = "GIMP Palette\nName: Zododuri default palette\nColumns: 16\n#\n";
  const auto& palette = DefaultPalette();
  for (int i = 0; i < 256; ++i) {
    char line[48];
    std::snprintf(line, sizeof line, "%3d %3d %3d\tindex %d\n", palette[i].r, palette[i].g, palette[i].b, i);
    text += line;
  }
  return text;
}

// The JASC palette that Paint Shop Pro wrote, which Aseprite and most pixel editors read.
std::string JascPalette() {
  std::string text = "JASC-PAL\r\n0100\r\n256\r\n";
  for (const Rgb& c : DefaultPalette()) {
    text += std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\r\n";
  }
  return text;
}

// 16 x 16 squares of 12 pixels, index 0 at the top left and 15 at the top right: 192 x 192, so
// that the swatch also fits the screen and goes back through png2img.
std::string WriteSwatch(const std::string& path) {
  constexpr int kSquare = 12, kSide = 16 * kSquare;
  std::vector<unsigned char> pixels(kSide * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      pixels[y * kSide + x] = static_cast<unsigned char>((y / kSquare) * 16 + x / kSquare);
    }
  }
  return WritePngOutput("", PathOfText(path), kSide, kSide, pixels.data());
}

}  // namespace

int PaletteCommand(const std::string& out) {
  if (EndsWith(out, ".gpl")) return Report(WriteBinaryFile(out, GimpPalette()));
  if (EndsWith(out, ".pal")) return Report(WriteBinaryFile(out, JascPalette()));
  if (EndsWith(out, ".png")) return Report(WriteSwatch(out));
  std::fprintf(stderr, "zodotool: palette: %s: the name must end in .gpl, .pal or .png\n", out.c_str());
  return 2;
}
