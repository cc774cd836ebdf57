// png2img and img2png.
#include <cstdio>

#include "zodotool.h"

int Png2ImgCommand(const ToolArgs&) {
  std::fprintf(stderr, "zodotool: png2img is not built yet\n");
  return 1;
}

int Img2PngCommand(const ToolArgs&) {
  std::fprintf(stderr, "zodotool: img2png is not built yet\n");
  return 1;
}
