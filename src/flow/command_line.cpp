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
#include "game.h"
#include "host/fatal_screen.h"
#include "host/headless/headless_host.h"
#include "host/headless/input_script.h"
#include "host/player_folders.h"
#include "host/screen_file.h"
#include "host/settings.h"
#include "host/sdl/sdl_host.h"
#include "flow/probes.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kVersion = "zododuri 0.1";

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
  // The player's settings and folders.
  std::string config;
  bool printConfig = false;
  std::string saveDir;
  Settings settings;  // the file's, with the command line's choices over them
  std::string title = "Zododuri";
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

// The game of the current directory, else the sample game built beside the program.
fs::path DefaultGameDir() {
  if (HasDataDir(".")) return ".";
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && HasDataDir(exe.parent_path() / "game")) return exe.parent_path() / "game";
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

// The player's settings and folders: the settings file, the window's title, the save folder.

// A settings file is read in a window (the usual place, or --config); headless, only --config,
// so that a headless run never depends on the machine it runs on.
Settings ReadPlayerSettings(const Options& options) {
  if (!options.config.empty()) return ReadSettingsFile(options.config, false, std::cerr);
  if (options.headless) return Settings{};
  const fs::path usual = DefaultSettingsPath();
  return usual.empty() ? Settings{} : ReadSettingsFile(usual, true, std::cerr);
}

// The command line's choices win over the file's.
void ApplyCommandLine(const CLI::App& app, Options& options) {
  if (app.count("--scale")) options.settings.scale = options.scale;
  if (options.fullscreen) options.settings.fullscreen = true;
  if (options.mute) options.settings.mute = true;
}

bool IsBundledSample(const fs::path& gameDir) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return !ec && fs::equivalent(gameDir, exe.parent_path() / "game", ec);
}

// The game's name in the window's title: the sample's own, else the game directory's name.
std::string WindowTitle(const fs::path& gameDir) {
  if (IsBundledSample(gameDir)) return "Zododuri and the Corked Spring";
  std::error_code ec;
  fs::path full = fs::weakly_canonical(fs::absolute(gameDir, ec), ec);
  if (!full.has_filename()) full = full.parent_path();
  const std::string name = full.filename().string();
  return name.empty() ? "Zododuri" : name + " - Zododuri";
}

// The saved game stays in the game directory when that can be written, as always; otherwise,
// or when --save-dir names one, it lives in the player's folder.
void ChooseSaveFolder(Files& files, const Options& options) {
  const std::string saveFile = "DATA\\SAVE.DAT";
  fs::path folder = options.saveDir;
  const fs::path saveDir = ResolvePath(files, saveFile).parent_path();
  std::error_code ec;
  if (folder.empty() && fs::is_directory(saveDir, ec) && !DirectoryWritable(saveDir)) {
    folder = PlayerSaveFolder(files.gameDir);
  }
  if (folder.empty()) return;
  files.saveFile = saveFile;
  files.saveFolder = folder;
}

SdlOptions PlayerSdlOptions(const Options& options) {
  SdlOptions sdl{options.settings.scale, options.settings.fullscreen, options.settings.mute};
  sdl.settings = options.settings;
  sdl.title = options.title;
  return sdl;
}

std::unique_ptr<Host> MakeHost(const Options& options) {
  if (!options.headless) {
    return MakeSdlHost(PlayerSdlOptions(options));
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
  ChooseSaveFolder(game->services.files, options);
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
  app.add_option("--config", options.config,
                 "read the player's settings from FILE (default ~/.config/zododuri/zododuri.conf; "
                 "headless runs read one only when named)");
  app.add_flag("--print-config", options.printConfig, "print every setting with its default, ready to save as the file");
  app.add_option("--save-dir", options.saveDir,
                 "keep the saved game in DIR (default: the game directory, or "
                 "~/.local/share/zododuri/saves/GAME when that cannot be written)");
  app.set_version_flag("--version", kVersion);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? 0 : 2;
  }
  if (options.printConfig) {
    std::fputs(DefaultSettingsText().c_str(), stdout);
    return 0;
  }
  options.settings = ReadPlayerSettings(options);
  ApplyCommandLine(app, options);
  fs::path gameDir = options.gameDir.empty() ? DefaultGameDir() : fs::path(options.gameDir);
  std::error_code ec;
  if (!fs::is_directory(gameDir, ec)) {
    std::fprintf(stderr, "zododuri: no game directory %s\n", gameDir.string().c_str());
    return 2;
  }
  options.title = WindowTitle(gameDir);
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
