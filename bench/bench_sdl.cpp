// One frame's scale and present in the SDL window: the indexed frame turned into colours,
// enlarged to the window and presented. The argument is the window's scale (320 x 240 times n).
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
  for (auto _ : state) {
    frame[0] = static_cast<std::uint8_t>(frame[0] + 1);  // a changed frame, as the game shows them
    PresentFrame(display, frame);
  }
  CloseDisplay(display);
  SDL_Quit();
}
BENCHMARK(PresentOneFrame)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
