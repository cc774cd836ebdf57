// One frame's scale and present in the SDL window: the indexed frame turned into colours,
// enlarged to the window and presented. The arguments: the window's scale (320 x 240 times n),
// and what changed from the frame before: 1 every pixel, 0 a hero's step (two cells of 16 x 16).
// By default on SDL's dummy video driver (its software renderer); SDL_VIDEODRIVER=x11 with a
// DISPLAY measures a real window, where the renderer waits for the display's refresh. The
// processor time is the whole process's, so a renderer's own threads count too.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "backends/sdl/sdl_display.h"

namespace {

void PresentOneFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);  // SDL_VIDEODRIVER=x11 measures a real window
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  Display display;
  OpenDisplay(display, SdlOptions{static_cast<int>(state.range(0)), false, true});
  Frame frame;
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  const bool whole = state.range(1) != 0;
  for (auto _ : state) {
    if (whole) {
      for (std::uint8_t& pixel : frame) ++pixel;
    } else {
      for (int y = 80; y < 96; ++y) {
        for (int x = 48; x < 80; ++x) ++frame[y * 320 + x];
      }
    }
    PresentFrame(display, frame);
  }
  CloseDisplay(display);
  SDL_Quit();
}
BENCHMARK(PresentOneFrame)
    ->ArgsProduct({{1, 2, 3, 4}, {1, 0}})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
