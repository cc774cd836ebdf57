// Costs of the hot paths: reading items and drawing a line of font text; and the failure screen
// of a message made of one word of megabytes (a file name, a record's line), which must cost
// no more than a short one.
#include <benchmark/benchmark.h>

#include <memory>

#include "backends/headless/headless_host.h"
#include "platform/fatal_screen.h"
#include "support/fixture.h"
#include "world/game.h"

namespace {

void ReadItems(benchmark::State& state) {
  std::string text;
  while (text.size() < 1 << 20)
    text += "\"!HP\",25\r\n-1,-1,-1,-1,3,-2,17 42 &H1F,2.5\r\n\"A, QUOTED ITEM\",WORD\r\n";
  TextFile file;
  file.path = "BENCH.DAT";
  file.data.assign(text.begin(), text.end());
  for (auto _ : state) {
    file.pos = 0;
    std::size_t items = 0;
    while (file.pos < file.data.size()) {
      benchmark::DoNotOptimize(ReadItem(file));
      ++items;
    }
    benchmark::DoNotOptimize(items);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadItems);

void DrawFontTextLine(benchmark::State& state) {
  FixtureGame fixture;
  fixture.AddFont();
  HeadlessHost host(HeadlessOptions{});
  auto game = std::make_unique<Game>();
  game->services.host = &host;
  game->services.files.gameDir = fixture.dir;
  const std::string line = "ZODODURI HITS FOR  7 DAMAGE, LOOK OUT!?'";  // 40 characters
  for (auto _ : state) DrawFontText(*game, 0, 17, line);
}
BENCHMARK(DrawFontTextLine);

void FatalScreenOfOneLongWord(benchmark::State& state) {
  const std::string message(static_cast<std::size_t>(state.range(0)), 'N');
  Frame frame{};
  for (auto _ : state) benchmark::DoNotOptimize(FatalMessageFrame(frame, message));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * message.size()));
}
BENCHMARK(FatalScreenOfOneLongWord)
    ->Arg(1 << 10)
    ->Arg(1 << 20)
    ->Arg(8 << 20)
    ->Arg(100 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
