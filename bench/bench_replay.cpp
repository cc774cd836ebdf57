// Record and replay over the sample game's whole playthrough, headless: the replay of
// tests/replays/playthrough.rec, and the playthrough's keys played while a record is written.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "backends/headless/headless_host.h"
#include "backends/headless/input_script.h"
#include "flow/flow.h"
#include "replay/recorder.h"
#include "replay/replay.h"
#include "support/fixture.h"
#include "support/run_end.h"
#include "world/game.h"

namespace {

namespace fs = std::filesystem;

const std::string kRecord = ZODO_BENCH_DIR "/../tests/replays/playthrough.rec";

void CopySampleGame(const FixtureGame& copy) {
  fs::remove_all(copy.dir / "DATA");
  fs::copy(fs::path(ZODO_SAMPLE_GAME) / "DATA", copy.dir / "DATA", fs::copy_options::recursive);
}

// Runs the game over `dir` with `input` as its source; the exit status.
int Play(Host& host, InputSource& input, const fs::path& dir) {
  auto game = std::make_unique<Game>();
  game->services.host = &host;
  game->services.input = &input;
  game->services.files.gameDir = dir;
  game->services.files.onRead = [&input](const std::string& path, const std::vector<std::uint8_t>& bytes) {
    input.OnFileRead(path, bytes);
  };
  WireGame(*game);
  const RunEnd end = RunToEnd([&] { RunProgram(*game); });
  return end.returned ? 0 : end.status;
}

void ReplaySamplePlaythrough(benchmark::State& state) {
  FixtureGame copy;
  CopySampleGame(copy);
  for (auto _ : state) {
    // The record is read as it is replayed: opening it is part of the replay.
    Record record = ReadRecord(kRecord);
    HeadlessHost host(HeadlessOptions{record.startSeconds, 1'000'000'000'000LL, ""});
    Replay replay(std::move(record), host, ReplayOptions{});
    if (Play(host, replay, copy.dir) != 0) {
      state.SkipWithError("the replay did not end with status 0");
      return;
    }
  }
  state.counters["record_bytes"] = static_cast<double>(fs::file_size(kRecord));
}
BENCHMARK(ReplaySamplePlaythrough)->UseRealTime()->Unit(benchmark::kMillisecond);

void RecordSamplePlaythrough(benchmark::State& state) {
  FixtureGame copy;
  CopySampleGame(copy);
  std::ifstream in(ZODO_BENCH_DIR "/sample_playthrough.keys", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::vector<InputCommand> keys = ParseInputScript(text.str());
  for (auto _ : state) {
    fs::remove(copy.PathOf("DATA\\SAVE.DAT"));
    HeadlessHost host(HeadlessOptions{});
    InputScript script(keys, host, {});
    Recorder recorder((copy.dir / "bench.rec").string(), host.Now(), &script);
    recorder.End(Play(host, recorder, copy.dir));
  }
}
BENCHMARK(RecordSamplePlaythrough)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
