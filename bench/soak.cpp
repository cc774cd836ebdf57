// The soak: long headless play with the peak memory as it goes, for bench/soak.
//
//   zodo_soak monkey HOURS GAME    random keys over GAME (the monkey's, tests/support/monkey_keys.h),
//                                  run after run in this one process until HOURS of virtual play;
//                                  the process's peak memory after each hour of it
//   zodo_soak peak PROGRAM ARG...  runs PROGRAM and prints its exit status and peak memory
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "backends/headless/input_script.h"
#include "flow/flow.h"
#include "support/monkey_keys.h"
#include "world/game.h"

namespace fs = std::filesystem;

namespace {

constexpr double kClockStart = 36000;

// The process's peak resident memory so far, in kB.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::vector<InputCommand> ReadKeys(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return ParseInputScript(text.str());
}

// One monkey run over the game: its virtual seconds.
double MonkeyRun(std::uint32_t seed, const std::vector<InputCommand>& playthrough, const fs::path& gameDir) {
  // As the monkey test does: most runs follow the playthrough for a while, then go random; two
  // hours of virtual time at the most.
  const std::size_t follow = std::min<std::size_t>(100 * (seed % 6), playthrough.size());
  std::vector<InputCommand> keys(playthrough.begin(), playthrough.begin() + follow);
  HeadlessHost host(HeadlessOptions{kClockStart, 2 * 65536, ""});
  InputScript script(MonkeyKeys(seed, std::move(keys), 3000), host, {});
  auto game = std::make_unique<Game>();
  game->services.host = &host;
  game->services.input = &script;
  game->services.files.gameDir = gameDir;
  WireGame(*game);
  try {
    RunProgram(*game);
  } catch (const ProgramEnd&) {
  } catch (const FatalError& error) {
    std::fprintf(stderr, "zodo_soak: seed %u failed: %s\n", seed, error.message.c_str());
  }
  return host.Now() - kClockStart;
}

int Monkey(double hours, const fs::path& gameDir, const fs::path& playthroughKeys) {
  const std::vector<InputCommand> playthrough = ReadKeys(playthroughKeys);
  double seconds = 0;
  int runs = 0;
  for (std::uint32_t seed = 1; seconds < hours * 3600; ++seed) {
    const int hoursBefore = static_cast<int>(seconds / 3600);
    seconds += MonkeyRun(seed, playthrough, gameDir);
    ++runs;
    if (static_cast<int>(seconds / 3600) > hoursBefore) {
      std::printf("monkey: %6.2f h of virtual play, %4d runs: peak %ld kB\n", seconds / 3600, runs,
                  PeakKilobytes());
      std::fflush(stdout);
    }
  }
  return 0;
}

int Peak(char** argv) {
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[0], argv);
    std::perror(argv[0]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return 1;
  std::printf("status %d, peak %ld kB\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "monkey" && argc == 4) {
    return Monkey(std::atof(argv[2]), argv[3], ZODO_BENCH_DIR "/sample_playthrough.keys");
  }
  if (mode == "peak" && argc > 2) return Peak(argv + 2);
  std::fprintf(stderr, "usage: zodo_soak monkey HOURS GAME | zodo_soak peak PROGRAM ARG...\n");
  return 2;
}
