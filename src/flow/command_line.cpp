// The command line of zododuri: picks the game directory and the host, runs the program and
// turns the way it ended into the exit status.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "flow/flow.h"
#include "world/game.h"
#include "host/fatal_screen.h"
#include "host/headless/headless_host.h"
#include "host/headless/input_script.h"
#include "host/screen_file.h"
#include "host/sdl/sdl_host.h"
#include "flow/probes.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kVersion = "zododuri " ZODO_VERSION;

struct Options {
  std::string gameDir;
  bool headless = false;
  std::string input;
  std::string screenshot;
  std::string audioOut;
  double clock = 36000;
  long long maxTicks = 1000000;
  int scale = 0;
  bool fullscreen = false;
  bool mute = false;
};

bool HasDataDir(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "DATA" && it->is_directory(ec)) return true;
  }
  return false;
}

// The game of the current directory, else the sample game: built beside the program in the build
// tree, or installed in share/zododuri/game beside its bin/ (found from the program, so a moved
// installation still finds it).
fs::path DefaultGameDir() {
  if (HasDataDir(".")) return ".";
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  const fs::path bin = exe.parent_path();
  for (const fs::path& dir : {bin / "game", bin.parent_path() / "share/zododuri/game"}) {
    if (HasDataDir(dir)) return dir;
  }
  return ".";
}

// A failure's message is one line, but names from the data may hold line ends and other control
// characters; those are written as escapes.
std::string OneLine(const std::string& message) {
  std::string line;
  for (unsigned char c : message) {
    if (c == '\r') {
      line += "\\r";
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\t') {
      line += "\\t";
    } else if (c < 32 || c == 127) {
      static const char kHex[] = "0123456789abcdef";
      line += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    } else {
      line += static_cast<char>(c);
    }
  }
  return line;
}

std::unique_ptr<Host> MakeHost(const Options& options) {
  if (!options.headless) {
    return MakeSdlHost(SdlOptions{options.scale, options.fullscreen, options.mute});
  }
  HeadlessOptions headless;
  headless.clockStart = options.clock;
  headless.maxTicks = options.maxTicks;
  headless.audioOut = options.audioOut;
  return std::make_unique<HeadlessHost>(headless);
}

std::vector<InputCommand> ReadInputScript(const Options& options) {
  if (options.input.empty()) return {};
  std::ifstream in(options.input, std::ios::binary);
  if (!in) throw InputScriptError("cannot read input script " + options.input);
  std::ostringstream text;
  text << in.rdbuf();
  return ParseInputScript(text.str());
}

void ReportFailure(Host& host, const Game& game, const std::string& message) {
  std::fprintf(stderr, "zododuri: %s\n", OneLine(message).c_str());
  host.ShowFatal(FatalMessageFrame(game.services.screen.pixels, message));
}

int RunGame(Host& host, std::optional<std::vector<InputCommand>> script, const fs::path& gameDir,
            const Options& options) {
  auto game = std::make_unique<Game>();
  game->services.host = &host;
  game->services.files.gameDir = gameDir;
  std::unique_ptr<InputScript> input;
  if (script) {
    input = std::make_unique<InputScript>(std::move(*script), host, GameProbes(*game));
    game->services.input = input.get();
  }
  WireGame(*game);
  int status = 0;
  try {
    try {
      RunProgram(*game);
    } catch (const ProgramEnd& end) {
      status = end.status;
    } catch (const FatalError& error) {
      status = 1;
      ReportFailure(host, *game, error.message);
    } catch (const std::exception& error) {  // out of memory, say: still one line
      status = 1;
      ReportFailure(host, *game, error.what());
    }
  } catch (const ProgramEnd&) {
    // The window was closed while it showed the failure.
  }
  if (!options.screenshot.empty()) {
    if (std::string error = WriteScreenFile(options.screenshot, game->services.screen.pixels); !error.empty()) {
      std::fprintf(stderr, "zododuri: %s\n", error.c_str());
    }
  }
  host.Finish();
  return status;
}

}  // namespace

int ZododuriMain(int argc, char** argv) {
  Options options;
  CLI::App app{"zododuri: plays a tile role-playing game from its DATA directory"};
  app.add_option("--game", options.gameDir, "the directory that the game's paths are relative to");
  app.add_flag("--headless", options.headless, "no window, no audio device, a virtual clock");
  app.add_option("--input", options.input, "headless: the input script");
  app.add_option("--screenshot", options.screenshot, "write the screen to FILE (.png or .raw) when the run ends");
  app.add_option("--audio-out", options.audioOut, "headless: write what the speaker played as a WAV file");
  app.add_option("--clock", options.clock, "headless: the clock's start, in seconds after midnight");
  app.add_option("--max-ticks", options.maxTicks, "headless: end with status 3 after N clock ticks");
  app.add_option("--scale", options.scale, "window: N times the 320 x 200 screen")->check(CLI::Range(1, 16));
  app.add_flag("--fullscreen", options.fullscreen, "window: start in fullscreen");
  app.add_flag("--mute", options.mute, "no sound");
  app.set_version_flag("--version", kVersion);
  // The game definition's built-in values, as a complete DATA\STARTUP\GAMEDEF.DAT.
  app.add_flag_callback(
      "--print-gamedef",
      [] {
        std::fputs(GameDefinitionText(BuiltInDefinition(), EngineTexts{}).c_str(), stdout);
        throw CLI::Success();
      },
      "print the built-in game definition as a GAMEDEF.DAT and exit");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? 0 : 2;
  }
  fs::path gameDir = options.gameDir.empty() ? DefaultGameDir() : fs::path(options.gameDir);
  std::error_code ec;
  if (!fs::is_directory(gameDir, ec)) {
    std::fprintf(stderr, "zododuri: no game directory %s\n", gameDir.string().c_str());
    return 2;
  }
  std::unique_ptr<Host> host;
  std::optional<std::vector<InputCommand>> script;
  try {
    if (options.headless) script = ReadInputScript(options);
    host = MakeHost(options);
  } catch (const InputScriptError& error) {
    std::fprintf(stderr, "zododuri: %s\n", error.what());
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zododuri: %s\n", error.what());
    return 1;
  }
  return RunGame(*host, std::move(script), gameDir, options);
}
