// The sample game's whole playthrough (bench/sample_playthrough.keys), headless, from the start
// to its end: how many seconds of virtual game time the engine plays per second of wall time. The
// same of the frozen copy of the sample game (tests/frozen_sample, a game without the story's
// line), to hold against the engine of before the story language; and the sample with the
// narration heard.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "backends/headless/headless_host.h"
#include "backends/headless/input_script.h"
#include "flow/flow.h"
#include "support/fixture.h"
#include "support/run_end.h"
#include "world/game.h"

namespace {

namespace fs = std::filesystem;

std::vector<InputCommand> PlaythroughKeys() {
  std::ifstream in(ZODO_BENCH_DIR "/sample_playthrough.keys", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return ParseInputScript(text.str());
}

// `spoken`: the host listens to the narration, written to a speech log as --speech-log does.
void Playthrough(benchmark::State& state, const fs::path& gameDir, bool spoken = false) {
  FixtureGame copy;
  fs::remove_all(copy.dir / "DATA");
  fs::copy(gameDir / "DATA", copy.dir / "DATA", fs::copy_options::recursive);
  const std::vector<InputCommand> keys = PlaythroughKeys();
  double virtualSeconds = 0;
  int status = -1;
  for (auto _ : state) {
    fs::remove(copy.PathOf("DATA\\SAVE.DAT"));
    HeadlessHost host(HeadlessOptions{});
    if (spoken) host.LogSpeech((copy.dir / "speech.log").string());
    auto game = std::make_unique<Game>();
    InputScript script(keys, host, {});
    game->services.host = &host;
    game->services.input = &script;
    game->services.files.gameDir = copy.dir;
    WireGame(*game);
    const RunEnd end = RunToEnd([&] { RunProgram(*game); });
    if (!end.failure.empty()) {
      state.SkipWithError(end.failure.c_str());
      return;
    }
    host.Finish();
    status = end.status;
    virtualSeconds += host.Now() - HeadlessOptions{}.clockStart;
  }
  if (status != 0) state.SkipWithError("the playthrough did not end with status 0");
  state.counters["virtual_s"] = virtualSeconds / static_cast<double>(state.iterations());
  state.counters["virtual_s_per_wall_s"] = benchmark::Counter(virtualSeconds, benchmark::Counter::kIsRate);
}
void SamplePlaythrough(benchmark::State& state) { Playthrough(state, ZODO_SAMPLE_GAME); }
BENCHMARK(SamplePlaythrough)->UseRealTime()->Unit(benchmark::kMillisecond);

void FrozenSamplePlaythrough(benchmark::State& state) { Playthrough(state, ZODO_FROZEN_SAMPLE); }
BENCHMARK(FrozenSamplePlaythrough)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same with the narration heard and logged: what the speech costs the game.
void SamplePlaythroughSpoken(benchmark::State& state) { Playthrough(state, ZODO_SAMPLE_GAME, true); }
BENCHMARK(SamplePlaythroughSpoken)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
