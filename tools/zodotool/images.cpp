// png2img and img2png: the game's image files to and from PNG pictures in the default palette.
#include <cstdio>

#include "host/screen_file.h"
#include "image_file.h"
#include "zodotool.h"

namespace {

int Report(const std::string& error) {
  if (error.empty()) return 0;
  std::fprintf(stderr, "zodotool: %s\n", error.c_str());
  return 1;
}

// Splits the words into positional ones and the value of one option.
bool SplitArgs(const ToolArgs& args, const std::string& option, std::vector<std::string>& positional,
               std::string& value) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == option) {
      if (i + 1 >= args.size() || !value.empty()) return false;
      value = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      return false;
    } else {
      positional.push_back(args[i]);
    }
  }
  return positional.size() == 2;
}

}  // namespace

int Png2ImgCommand(const ToolArgs& args) {
  std::vector<std::string> files;
  std::string mask;
  if (!SplitArgs(args, "--mask", files, mask)) {
    std::fprintf(stderr, "usage: zodotool png2img IN.png OUT [--mask OUT2]\n");
    return 2;
  }
  IndexedImage image;
  if (int status = Report(ReadPngImage(files[0], image))) return status;
  if (mask.empty()) {
    return Report(WriteBinaryFile(files[1], ImageFileBytes(image.width, image.height, SingleImage(image))));
  }
  if (int status =
          Report(WriteBinaryFile(files[1], ImageFileBytes(image.width, image.height, FirstOfPair(image))))) {
    return status;
  }
  return Report(WriteBinaryFile(mask, ImageFileBytes(image.width, image.height, SecondOfPair(image))));
}

int Img2PngCommand(const ToolArgs& args) {
  std::vector<std::string> files;
  std::string over;
  if (!SplitArgs(args, "--over", files, over)) {
    std::fprintf(stderr, "usage: zodotool img2png IN OUT.png [--over IN2]\n");
    return 2;
  }
  IndexedImage first;
  if (int status = Report(ReadImageFile(files[0], first))) return status;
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
  return Report(WriteIndexedPng(files[1], first.width, first.height, pixels.data()));
}
