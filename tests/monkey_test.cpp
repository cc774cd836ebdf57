// The monkey: headless runs of the sample game driven by long random key sequences from fixed
// seeds: arrows, Enter, space, Esc and stray keys, some typed while the game is busy, with
// pauses between them. Over an hour of virtual play in all, every run must end by status 0
// (the keys used up, QUIT GAME, or a lost battle), never by a failure, and the saved game must
// be restorable whenever it has just been written: it gives back exactly the state that was
// saved, and its map loads. A random walk seldom gets far from the title, so most runs first
// follow the sample playthrough for a while (to the meadow, the cave, the wyrm's lair, past the
// save points) and only then go random. The saved games carry over from run to run, so later
// runs also continue the games that earlier ones saved.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "backends/headless/headless_host.h"
#include "backends/headless/input_script.h"
#include "flow/flow.h"
#include "support/fixture.h"
#include "support/monkey_keys.h"
#include "support/run_end.h"
#include "world/game.h"

namespace {

namespace fs = std::filesystem;

constexpr double kClockStart = 36000;

// The keys of the sample game's whole playthrough, one a keyboard poll (kept beside the
// benchmark that times it).
const fs::path kPlaythrough = fs::path(ZODO_FIXTURES) / ".." / ".." / "bench" / "sample_playthrough.keys";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The headless host, checking the saved game at every keyboard poll after it has changed. The
// first poll after a save is the "GAME SAVED" box's wait, so the game's state is still the one
// that was written.
class MonkeyHost final : public Host, public InputSource {
 public:
  MonkeyHost(std::vector<InputCommand> keys, fs::path gameDir, long long maxTicks)
      : inner_(Options(maxTicks)), script_(std::move(keys), inner_, {}), gameDir_(std::move(gameDir)) {
    lastSave_ = ReadAll(SavePath());
  }

  Game* game = nullptr;
  int saves = 0;
  int polls = 0;
  std::vector<std::string> problems;

  void Show(const Frame& frame) override {
    shown_ = true;
    inner_.Show(frame);
  }
  void PumpEvents(KeyBuffer& keys) override { inner_.PumpEvents(keys); }
  void OnKeyPoll(KeyBuffer& keys) override {
    ++polls;
    // A save is followed by its box, so the screen has changed before the poll that sees it.
    if (std::exchange(shown_, false)) CheckSave();
    script_.OnKeyPoll(keys);
  }
  void IdleWait(KeyBuffer& keys, double clockChange, PollLoop loop) override {
    inner_.IdleWait(keys, clockChange, loop);
  }
  double Now() override { return inner_.Now(); }
  void SleepUntil(double seconds, KeyBuffer& keys) override { inner_.SleepUntil(seconds, keys); }
  void Sound(double hz, double seconds, KeyBuffer& keys) override { inner_.Sound(hz, seconds, keys); }
  void ShowFatal(const Frame& screen) override { inner_.ShowFatal(screen); }

 private:
  static HeadlessOptions Options(long long maxTicks) {
    HeadlessOptions options;
    options.clockStart = kClockStart;
    options.maxTicks = maxTicks;
    return options;
  }
  fs::path SavePath() const { return gameDir_ / "DATA" / "SAVE.DAT"; }

  void CheckSave() {
    std::string text = ReadAll(SavePath());
    if (text == lastSave_) return;
    lastSave_ = std::move(text);
    ++saves;
    HeadlessHost quiet(HeadlessOptions{});
    auto restored = std::make_unique<Game>();
    restored->services.host = &quiet;
    restored->services.files.gameDir = gameDir_;
    try {
      // As the program does at its start: a story game's saved game holds its values too.
      LoadGameDefinition(restored->services.files, restored->definition, restored->texts);
      if (!RestoreGame(*restored)) {
        problems.push_back("a saved game that does not restore");
        return;
      }
      if (GameStateJson(restored->state) != GameStateJson(game->state)) {
        problems.push_back("saved " + GameStateJson(game->state) + "\nrestored " +
                           GameStateJson(restored->state));
      }
      LoadMap(*restored, restored->state.mapFile, restored->state.mapSection);
    } catch (const FatalError& error) {
      problems.push_back("restoring the saved game failed: " + error.message);
    }
  }

  HeadlessHost inner_;
  InputScript script_;
  fs::path gameDir_;
  std::string lastSave_;
  bool shown_ = false;
};

struct MonkeyRun {
  int status = -1;
  std::string failure;
  double virtualSeconds = 0;
};

MonkeyRun RunMonkey(MonkeyHost& host, const fs::path& dir) {
  auto game = std::make_unique<Game>();
  game->services.host = &host;
  game->services.input = &host;
  game->services.files.gameDir = dir;
  host.game = game.get();
  WireGame(*game);
  MonkeyRun run;
  const RunEnd end = RunToEnd([&] { RunProgram(*game); });
  run.status = end.status;
  run.failure = end.failure;
  run.virtualSeconds = host.Now() - kClockStart;
  return run;
}

TEST(Monkey, AnHourOfRandomKeysOverTheSampleGameEndsOnlyInOrderAndEverySaveRestores) {
  FixtureGame copy;
  fs::remove_all(copy.dir / "DATA");
  fs::copy(fs::path(ZODO_SAMPLE_GAME) / "DATA", copy.dir / "DATA", fs::copy_options::recursive);
  fs::remove(copy.dir / "DATA" / "SAVE.DAT");

  const std::vector<InputCommand> playthrough = ParseInputScript(ReadAll(kPlaythrough));
  ASSERT_GT(playthrough.size(), 500u) << kPlaythrough;

  double virtualSeconds = 0;
  int saves = 0, runs = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    // Runs 1, 7, 13... start at the title; the others after the first 100, 200... 500 keys.
    const std::size_t follow = std::min<std::size_t>(100 * (seed % 6), playthrough.size());
    std::vector<InputCommand> keys(playthrough.begin(), playthrough.begin() + follow);
    // Two hours of virtual time per run at the most: a run that plays on past that is stuck.
    MonkeyHost host(MonkeyKeys(seed, std::move(keys), 3000), copy.dir, 2 * 65536);
    const MonkeyRun run = RunMonkey(host, copy.dir);
    ++runs;
    virtualSeconds += run.virtualSeconds;
    saves += host.saves;
    EXPECT_EQ(run.status, 0) << "seed " << seed << ": " << run.failure;
    for (const std::string& problem : host.problems) ADD_FAILURE() << "seed " << seed << ": " << problem;
  }
  std::printf("%d runs, %.0f s of virtual play, %d saves checked\n", runs, virtualSeconds, saves);
  EXPECT_GE(virtualSeconds, 3600);
  EXPECT_GE(saves, 1) << "the monkey never saved, so no save was checked";
}

}  // namespace
