// The window presents only what changed: after a run of frames that each change a part, the
// window holds the picture that one whole present of the last frame draws, in every shape of
// picture (4:3 smooth at several sizes, sharp, square pixels). Where smoothing mixes two rows the
// renderer weighs them in steps of 1/128, counted afresh from the top of each part it scales, so
// a mixed row may come out one step apart: two levels of 255 at most, nowhere else a difference.
// Read back from SDL's software renderer on the dummy video driver, the window's default one.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/sdl/sdl_display.h"
#include "support/scoped_env.h"

namespace {

std::vector<std::uint32_t> WindowPixels(Display& d) {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(d.renderer, &width, &height);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  SDL_RenderReadPixels(d.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
  return pixels;
}

// The largest difference of the two colours' red, green or blue.
int ChannelDifference(std::uint32_t a, std::uint32_t b) {
  int largest = 0;
  for (int shift : {0, 8, 16})
    largest = std::max(largest, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
  return largest;
}

// Rows and columns of colours, so that smoothing between rows shows in every part.
Frame Stripes() {
  Frame frame;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    frame[i] = static_cast<std::uint8_t>((i % kScreenWidth) / 3 + (i / kScreenWidth) * 7);
  }
  return frame;
}

void Fill(Frame& frame, int x, int y, int w, int h, std::uint8_t colour) {
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) frame[row * kScreenWidth + column] = colour;
  }
}

TEST(SdlPresent, PresentingWhatChangedLeavesThePictureAWholePresentDraws) {
  SetEnvironment("SDL_VIDEODRIVER", "dummy");
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
  const struct {
    const char* name;
    int scale;
    bool squarePixels, sharp;
  } shapes[] = {
      {"4:3, smooth, 320 x 240", 1, false, false},  {"4:3, smooth, 960 x 720", 3, false, false},
      {"4:3, smooth, 1280 x 960", 4, false, false}, {"4:3, sharp, 1280 x 960", 4, false, true},
      {"square pixels, 640 x 400", 2, true, false},
  };
  for (const auto& shape : shapes) {
    SdlOptions options(shape.scale, false, true);
    options.settings.squarePixels = shape.squarePixels;
    options.settings.sharpScaling = shape.sharp;
    Display d;
    OpenDisplay(d, options);
    Frame frame = Stripes();
    PresentFrame(d, frame);
    // A hero's step, a pixel in a corner, a line of text, a changed colour in the middle rows.
    Fill(frame, 48, 80, 32, 16, 50);
    PresentFrame(d, frame);
    Fill(frame, 319, 199, 1, 1, 15);
    Fill(frame, 0, 0, 1, 1, 15);
    PresentFrame(d, frame);
    Fill(frame, 8, 183, 200, 8, 1);
    Fill(frame, 100, 101, 3, 1, 200);
    PresentFrame(d, frame);
    const std::vector<std::uint32_t> changed = WindowPixels(d);
    RedrawWhole(d);
    PresentFrame(d, frame);
    const std::vector<std::uint32_t> whole = WindowPixels(d);
    ASSERT_EQ(changed.size(), whole.size()) << shape.name;
    int largest = 0;
    for (std::size_t i = 0; i < whole.size(); ++i)
      largest = std::max(largest, ChannelDifference(changed[i], whole[i]));
    EXPECT_LE(largest, 2) << shape.name << ": the largest difference from a whole present";
    CloseDisplay(d);
  }
  SDL_Quit();
}

}  // namespace
