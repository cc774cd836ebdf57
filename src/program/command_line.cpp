// The command line of zododuri: picks the game directory and the host, runs the program and
// turns the way it ended into the exit status.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>

#include "backends/headless/headless_host.h"
#include "backends/headless/input_script.h"
#include "backends/sdl/sdl_host.h"
#include "flow/flow.h"
#include "platform/author_view.h"
#include "platform/fatal_screen.h"
#include "platform/game_sources.h"
#include "platform/input_file.h"
#include "platform/player_folders.h"
#include "platform/program_start.h"
#include "platform/screen_file.h"
#include "platform/settings.h"
#include "platform/wall_clock.h"
#include "program/probes.h"
#include "program/program.h"
#include "program/run_sources.h"
#include "services/files.h"
#include "services/text_path.h"
#include "world/game.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kVersion = "zododuri " ZODO_VERSION;
// A replay's headless run: no tick limit of its own (about 1,700 years of ticks).
constexpr long long kNoTickLimit = 1'000'000'000'000LL;
// An input script is a few keys a line; this keeps an endless device from filling the memory.
constexpr std::size_t kInputScriptLimit = 64u << 20;

struct Options {
  std::string gameDir;
  bool headless = false;
  std::string input;
  std::string screenshot;
  std::string audioOut;
  std::string speechLog;
  double clock = 36000;
  long long maxTicks = 1000000;
  bool maxTicksGiven = false;  // a replay stops at the limit only when it is given
  int scale = 0;
  bool fullscreen = false;
  bool mute = false;
  bool speak = false;
  // For authors.
  bool trace = false;
  bool noEncounters = false;
  std::string startText;  // --start as given
  std::optional<StartPlace> start;
  bool resume = false;  // zodotool play's: from the saved game, and saved again as the run ends
  // Record and replay.
  std::string record;
  std::string replay;
  bool replayLenient = false;
  // The player's settings and folders.
  std::string config;
  bool printConfig = false;
  std::string saveDir;
  int slot = 1;  // the save slot: 1 the usual place
  // The files of the game being played, for the port's menu to change its save slot.
  std::shared_ptr<Files*> slotFiles = std::make_shared<Files*>(nullptr);
  bool sample = false;
  Settings settings;  // the file's, with the command line's choices over them
  std::string title = "Zododuri";
};

// A directory is a game when it holds one: at least the introduction every game starts with. A
// folder of another kind that happens to be named DATA (a player's ~/data) is not taken for it.
bool IsGameDir(const fs::path& dir) {
  Files files;
  files.gameDir = dir;
  return FileExists(files, kIntroScript);
}

// The sample game beside the program: built beside it in the build tree, or installed in
// share/zododuri/game beside its bin/ (found from the program, so a moved installation still
// finds it).
fs::path BuiltSample() { return ProgramFolder() / "game"; }
fs::path InstalledSample() { return ProgramFolder().parent_path() / "share/zododuri/game"; }

fs::path SampleGameDir() {
  for (const fs::path& dir : {BuiltSample(), InstalledSample()}) {
    if (IsGameDir(dir)) return dir;
  }
  return {};
}

// The game of the current directory, else the sample game.
fs::path DefaultGameDir() {
  if (IsGameDir(".")) return ".";
  const fs::path sample = SampleGameDir();
  return sample.empty() ? fs::path(".") : sample;
}

bool SameDir(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

// The player's settings and folders: the settings file, the window's title, the save folder.

// A settings file is read in a window (the usual place, or --config); headless, only --config,
// so that a headless run never depends on the machine it runs on.
Settings ReadPlayerSettings(const Options& options) {
  if (!options.config.empty()) return ReadSettingsFile(PathOfText(options.config), false, std::cerr);
  if (options.headless) return Settings{};
  const fs::path usual = DefaultSettingsPath();
  return usual.empty() ? Settings{} : ReadSettingsFile(usual, true, std::cerr);
}

// The command line's choices win over the file's.
void ApplyCommandLine(const CLI::App& app, Options& options) {
  if (app.count("--scale")) options.settings.scale = options.scale;
  if (options.fullscreen) options.settings.fullscreen = true;
  if (options.mute) options.settings.mute = true;
  if (options.speak) options.settings.speech = true;
}

bool IsBundledSample(const fs::path& gameDir) {
  return SameDir(gameDir, BuiltSample()) || SameDir(gameDir, InstalledSample());
}

// The game's name in the window's title: the sample's own, else the game directory's name.
std::string WindowTitle(const fs::path& gameDir) {
  if (IsBundledSample(gameDir)) return "Zododuri and the Corked Spring";
  std::error_code ec;
  fs::path full = fs::weakly_canonical(fs::absolute(gameDir, ec), ec);
  if (!full.has_filename()) full = full.parent_path();
  const std::string name = TextOfPath(full.filename());
  return name.empty() ? "Zododuri" : name + " - Zododuri";
}

// The saved game stays in the game directory when that can be written, as always; otherwise,
// for the sample game installed beside the program (whose files belong to the package, whoever
// plays), or when --save-dir names one, it lives in the player's folder. Slots 2 to 9 are
// folders of their own in that folder; slot 1 is the usual place.
void ChooseSaveFolder(Files& files, const Options& options) {
  const std::string saveFile = "DATA\\SAVE.DAT";
  files.saveFile.clear();
  files.saveFolder.clear();
  files.saveFolderOnly = false;
  fs::path folder = PathOfText(options.saveDir);
  const fs::path saveDir = ResolvePath(files, saveFile).parent_path();
  std::error_code ec;
  const bool installed = SameDir(files.gameDir, InstalledSample());
  if (folder.empty() &&
      (installed || options.slot > 1 || (fs::is_directory(saveDir, ec) && !DirectoryWritable(saveDir)))) {
    folder = PlayerSaveFolder(files.gameDir);
  }
  if (folder.empty()) return;
  if (options.slot > 1) {
    folder /= "slot-" + std::to_string(options.slot);
    files.saveFolderOnly = true;
  }
  files.saveFile = saveFile;
  files.saveFolder = folder;
}

// The options that change what the game does, as a record holds them.
std::vector<RunOption> RunOptionsOf(const Options& options) {
  std::vector<RunOption> changes;
  if (!options.startText.empty()) changes.push_back({"--start", OneLineText(options.startText)});
  if (options.slot > 1) changes.push_back({"--slot", std::to_string(options.slot)});
  return changes;
}

// A replay runs with the options its record was made with: the record's are taken over, and one
// given on the command line otherwise than recorded is a mistake, named with what to do.
std::optional<std::string> TakeRecordedOptions(const Record& record, Options& options) {
  for (const RunOption& given : RunOptionsOf(options)) {
    if (std::find(record.options.begin(), record.options.end(), given) != record.options.end()) continue;
    std::string recorded = "without " + given.name;
    for (const RunOption& option : record.options) {
      if (option.name == given.name) recorded = "with " + option.name + " " + option.value;
    }
    return record.path + " was recorded " + recorded + ": leave out " + given.name + " " + given.value +
           " to replay it as recorded";
  }
  for (const RunOption& option : record.options) {
    if (option.name == "--start") {
      options.startText = option.value;
    } else if (option.name == "--slot" && option.value.size() == 1 && option.value[0] >= '1' &&
               option.value[0] <= '9') {
      options.slot = option.value[0] - '0';
    } else {
      return record.path + ": recorded with " + option.name + " " + option.value +
             ", which this engine cannot replay";
    }
  }
  return std::nullopt;
}

// What a save slot holds, for the port's menu: the hero's map and the time of the save.
std::string SlotName(const Options& options, int slot) {
  if (!*options.slotFiles) return "";
  Files files = **options.slotFiles;
  Options chosen = options;
  chosen.slot = slot;
  ChooseSaveFolder(files, chosen);
  const fs::path path = ResolvePath(files, "DATA\\SAVE.DAT");
  // Read as the game reads a saved game: a regular file, no larger than its limit.
  std::string text;
  if (!ReadInputFile(TextOfPath(path), {"saved game", kSmallDataLimit.bytes}, text).empty()) return "EMPTY";
  std::istringstream in(text);
  std::string map;
  const std::string tag = "\"!MAP\",\"";
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with(tag)) continue;
    map = line.substr(tag.size(), line.find('"', tag.size()) - tag.size());
    if (map.starts_with("!")) map.erase(0, 1);
    break;
  }
  // A saved game's flag 0 (the shipped placeholder) holds no map: no saved game.
  if (map.empty()) return "EMPTY";
  std::error_code ec;
  const fs::file_time_type written = fs::last_write_time(path, ec);
  if (ec) return map;
  const std::tm local =
      LocalTime(std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written)));
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%m-%d %H:%M", &local);
  return map.substr(0, 12) + ", " + stamp;
}

SdlOptions PlayerSdlOptions(const Options& options) {
  SdlOptions sdl{options.settings.scale, options.settings.fullscreen, options.settings.mute};
  sdl.settings = options.settings;
  sdl.title = options.title;
  sdl.endOnRequest = options.resume;
  sdl.settingsFile = options.config.empty() ? DefaultSettingsPath() : PathOfText(options.config);
  sdl.slot = options.slot;
  sdl.slotName = [options](int slot) { return SlotName(options, slot); };
  sdl.chooseSlot = [options](int slot) {
    if (!*options.slotFiles) return;
    Options chosen = options;
    chosen.slot = slot;
    ChooseSaveFolder(**options.slotFiles, chosen);
  };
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
  auto host = std::make_unique<HeadlessHost>(headless);
  if (!options.speechLog.empty()) host->LogSpeech(options.speechLog);
  return host;
}

// Whether two names name one file: the same file when both exist, else the same place.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(PathOfText(a), PathOfText(b), ec)) return true;
  const fs::path placeA = fs::weakly_canonical(fs::absolute(PathOfText(a), ec), ec);
  const fs::path placeB = fs::weakly_canonical(fs::absolute(PathOfText(b), ec), ec);
  return !ec && placeA == placeB;
}

// --record or --speech-log onto the run's own input (or the record) would destroy it as the run
// begins.
std::string OutputClash(const Options& options) {
  for (const auto& [output, written, what] : {std::tuple{"--record", options.record, "record"},
                                              std::tuple{"--speech-log", options.speechLog, "log"}}) {
    if (written.empty()) continue;
    for (const auto& [option, path] :
         {std::pair{"--input", options.input}, std::pair{"--replay", options.replay},
          std::pair{"--record", options.record}}) {
      if (option == std::string(output) || path.empty() || !SameFile(written, path)) continue;
      return std::string(output) + " " + written + " is the " + option + " file: the " + what +
             " would replace it; name another file";
    }
  }
  return "";
}

std::vector<InputCommand> ReadInputScript(const Options& options) {
  if (options.input.empty()) return {};
  std::ifstream in(PathOfText(options.input), std::ios::binary);
  if (!in) throw InputScriptError("cannot read input script " + options.input);
  std::string text;
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    text.append(block, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kInputScriptLimit) {
      throw InputScriptError("input script " + options.input + " is larger than " +
                             std::to_string(kInputScriptLimit) + " bytes");
    }
  }
  if (in.bad()) throw InputScriptError("cannot read input script " + options.input);
  return ParseInputScript(text);
}

// How long a window's replay shows why it failed before it closes: nobody may be there to press
// a key (a replay watched to its end, or run by a script).
constexpr double kReplayFailureSeconds = 5;

void ReportFailure(Host& host, const Game& game, const std::string& message, bool windowReplay) {
  std::fprintf(stderr, "zododuri: %s\n", FailureLine(message).c_str());
  // A player who cannot see the failure's screen hears its line.
  host.Speak(FailureLine(message));
  const Frame shown = FatalMessageFrame(game.services.screen.pixels, message);
  if (!windowReplay) return host.ShowFatal(shown);
  host.Show(shown);
  KeyBuffer ignored;
  host.SleepUntil(host.Now() + kReplayFailureSeconds, ignored);
}

// --resume: a run ended by a request or the window's closing saves the hero where he stands, as
// @SAVEDISK would (without its message), so that the next run (after a rebuild) goes on from
// there. Before a map is loaded there is no place to keep.
void KeepPlace(Game& game) {
  if (game.state.mapFile.empty()) return;
  try {
    if (!WriteSaveFile(game)) std::fprintf(stderr, "zododuri: the hero's place could not be saved\n");
  } catch (const FatalError& error) {
    std::fprintf(stderr, "zododuri: %s\n", FailureLine(error.message).c_str());
  }
}

// The author's view in the window (--trace, and the --resume of zodotool play's loop): the host
// asks for the game's lines only while its panel is shown, and is given none once the run ends.
struct OfferedAuthorView {
  Host& host;
  OfferedAuthorView(Host& host_, const Game& game, bool offered) : host(host_) {
    if (offered) host.SetAuthorView({[&game] { return AuthorViewLines(game); }});
  }
  ~OfferedAuthorView() { host.SetAuthorView({}); }
  OfferedAuthorView(const OfferedAuthorView&) = delete;
  OfferedAuthorView& operator=(const OfferedAuthorView&) = delete;
};

// The description of where the hero is, which the player may ask the host for at any time; taken
// back once the run ends.
struct OfferedNarration {
  Host& host;
  OfferedNarration(Host& host_, Game& game) : host(host_) {
    host.SetNarration({[&game] { return DescribeScene(game.services); }});
  }
  ~OfferedNarration() { host.SetNarration({}); }
  OfferedNarration(const OfferedNarration&) = delete;
  OfferedNarration& operator=(const OfferedNarration&) = delete;
};

int RunGame(Host& host, std::optional<std::vector<InputCommand>> script, const fs::path& gameDir,
            const Options& options, std::optional<Record> record = std::nullopt) {
  auto game = std::make_unique<Game>();
  game->services.host = &host;
  game->services.files.gameDir = gameDir;
  ChooseSaveFolder(game->services.files, options);
  *options.slotFiles = &game->services.files;
  struct Forget {
    std::shared_ptr<Files*> files;
    ~Forget() { *files = nullptr; }
  } forget{options.slotFiles};
  RunSources sources;
  try {
    sources = AttachSources(
        *game, host, std::move(script), std::move(record),
        SourceOptions{options.headless, options.record, options.replayLenient, RunOptionsOf(options)});
  } catch (const RecordFileError& error) {
    std::fprintf(stderr, "zododuri: %s\n", OneLineText(error.what()).c_str());
    return 2;
  }
  game->services.trace = options.trace;
  WireGame(*game);
  const OfferedAuthorView authorView(host, *game, options.trace || options.resume);
  const OfferedNarration narration(host, *game);
  // A test walk of an author's: the encounter is rolled as ever (the random numbers stay the
  // game's own), and no battle is fought.
  if (options.noEncounters) game->field.battle = [](Game&, const std::string&) {};
  int status = 0;
  const bool windowReplay = sources.replay && !options.headless;
  try {
    try {
      if (options.start) {
        StartOnMap(*game, *options.start);
      } else if (options.resume) {
        ResumeProgram(*game);
      } else {
        RunProgram(*game);
      }
    } catch (const ProgramEnd& end) {
      status = end.status;
      if (options.resume && status == 0) KeepPlace(*game);
    } catch (const FatalError& error) {
      status = 1;
      sources.Ended(status);
      ReportFailure(host, *game, error.message, windowReplay);
    } catch (const std::exception& error) {  // out of memory, say: still one line
      status = 1;
      sources.Ended(status);
      ReportFailure(host, *game, error.what(), windowReplay);
    }
  } catch (const ProgramEnd&) {
    // The window was closed while it showed the failure.
  }
  sources.Ended(status);
  // A record that could not be written is an output lost (its warning is already out).
  if (sources.recorder && sources.recorder->Failed()) status = 1;
  // A window's replay may be closed early; a headless one must end where its record ends, or at
  // the tick limit given.
  const bool tickLimitReached = status == 3 && options.maxTicksGiven;
  if (sources.replay && options.headless && status != 1 && !tickLimitReached) {
    if (const auto divergence = sources.replay->CheckEnd(status)) {
      std::fprintf(stderr, "zododuri: %s\n", divergence->c_str());
      status = 1;
    }
  }
  // An output that cannot be written is a failure of the run, whatever the game did.
  if (!options.screenshot.empty()) {
    if (std::string error = WriteScreenFile(options.screenshot, game->services.screen.pixels);
        !error.empty()) {
      std::fprintf(stderr, "zododuri: %s\n", OneLineText(error).c_str());
      status = 1;
    }
  }
  try {
    host.Finish();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zododuri: %s\n", OneLineText(error.what()).c_str());
    status = 1;
  }
  return status;
}

}  // namespace

// The checks of the options' values: each failure is a usage error (status 2).
const CLI::Validator kTimeOfDay(
    [](std::string& text) -> std::string {
      if (!TimeOfDayFromText(text)) {
        return "the clock's start must be a time of day, 0 to under 86400 seconds after midnight: " + text;
      }
      return "";
    },
    "SECONDS");
const CLI::Validator kTickCount(
    [](std::string& text) -> std::string {
      const std::string bad = "the tick count must be a whole number from 0 to 9223372036854775807: " + text;
      if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return bad;
      errno = 0;
      std::strtoll(text.c_str(), nullptr, 10);
      return errno == ERANGE ? bad : "";
    },
    "N");
const CLI::Validator kNotADirectory(
    [](std::string& text) -> std::string {
      std::error_code ec;
      return fs::is_directory(PathOfText(text), ec) ? "the input script is a directory: " + text : "";
    },
    "FILE");
const CLI::Validator kScreenFileName(
    [](std::string& text) -> std::string {
      return IsScreenFileName(text) ? "" : "the screen file's name must end in .png or .raw: " + text;
    },
    "FILE");

int ZododuriMain(int argc, char** argv) {
  Options options;
  CLI::App app{"zododuri: plays a tile role-playing game from its DATA directory"};
  // The same command line on every system: CLI11 on Windows would take "/word" for an option.
  app.allow_windows_style_options(false);
  app.add_option("--game", options.gameDir, "the directory that the game's paths are relative to");
  app.add_flag("--sample", options.sample, "play the sample game that comes with the program")
      ->excludes(app.get_option("--game"));
  app.add_flag("--headless", options.headless, "no window, no audio device, a virtual clock");
  CLI::Option* headless = app.get_option("--headless");
  app.add_option("--input", options.input, "headless: the input script")
      ->check(kNotADirectory)
      ->needs(headless);
  app.add_option("--screenshot", options.screenshot,
                 "write the screen to FILE (.png or .raw) when the run ends")
      ->check(kScreenFileName);
  app.add_option("--audio-out", options.audioOut, "headless: write what the speaker played as a WAV file")
      ->needs(headless);
  app.add_option("--speech-log", options.speechLog,
                 "headless: write each line of the narration (what a player who cannot see is told) to "
                 "FILE, with its tick")
      ->needs(headless);
  app.add_option("--clock", options.clock,
                 "headless: the clock's start, in seconds after midnight (0 to 86399.99)")
      ->check(kTimeOfDay)
      ->needs(headless);
  app.add_option("--max-ticks", options.maxTicks, "headless: end with status 3 after N clock ticks")
      ->check(kTickCount)
      ->needs(headless);
  app.add_option(
         "--scale", options.scale,
         "window: the window's size, N times 320 x 240 (0 to 16; 0 the largest that fits the desktop)")
      ->check(CLI::Range(0, 16));
  app.add_flag("--fullscreen", options.fullscreen, "window: start in fullscreen");
  app.add_flag("--mute", options.mute, "no sound");
  app.add_flag("--speak", options.speak,
               "window: speak the game's texts, menus and messages (F3: where the hero is, F4: again)");
  app.add_flag("--no-encounters", options.noEncounters,
               "headless: walk without random battles (a test walk; people's @FIGHT still fights)")
      ->needs(headless);
  app.add_flag("--trace", options.trace,
               "each script command, map change and battle as it happens, one line on standard error");
  std::string& start = options.startText;
  app.add_option("--start", start,
                 "\"MAPFILE\",SECTION,X,Y: skip the introduction and the title; a new game on that map, "
                 "at that cell");
  CLI::Option* resume = app.add_flag(
      "--resume", options.resume,
      "start from the saved game of --save-dir where the hero stood (no introduction, no title), and "
      "save there when a signal or the window's closing ends the run (zodotool play's test-play)");
  // Record and replay.
  CLI::Option* recordOption = app.add_option(
      "--record", options.record, "write what the game observes (clock, keys, data) to FILE as it runs");
  CLI::Option* replayOption =
      app.add_option("--replay", options.replay, "play a record back (headless: as fast as possible)");
  // A record holds what the game observes, not the options that changed what it does.
  app.get_option("--no-encounters")->excludes(recordOption)->excludes(replayOption);
  app.add_flag("--replay-lenient", options.replayLenient,
               "replay on past data that differs from the record's");
  app.add_option("--config", options.config,
                 "read the player's settings from FILE (default ~/.config/zododuri/zododuri.conf; "
                 "headless runs read one only when named)");
  app.add_flag("--print-config", options.printConfig,
               "print every setting with its default, ready to save as the file");
  CLI::Option* saveDir = app.add_option("--save-dir", options.saveDir,
                                        "keep the saved game in DIR (default: the game directory, or "
                                        "~/.local/share/zododuri/saves/GAME when that cannot be written)");
  // A test-play's saves never go over the player's own.
  resume->needs(saveDir)->excludes(recordOption)->excludes(replayOption);
  app.add_option("--slot", options.slot,
                 "the save slot, 1 to 9: 1 is the usual saved game, the others are kept in the player's "
                 "folder (~/.local/share/zododuri/saves/GAME/slot-N)")
      ->check(CLI::Range(1, 9));
  app.set_version_flag("--version", kVersion);
  // The game definition's built-in values, as a complete DATA\STARTUP\GAMEDEF.DAT.
  app.add_flag_callback(
      "--print-gamedef",
      [] {
        std::fputs(GameDefinitionText(BuiltInDefinition(), EngineTexts{}).c_str(), stdout);
        throw CLI::Success();
      },
      "print the built-in game definition as a GAMEDEF.DAT and exit");
  // A usage error is one line too, naming the program.
  app.failure_message([](const CLI::App*, const CLI::Error& error) {
    return "zododuri: " + OneLineText(error.what()) + " (zododuri --help tells the options)\n";
  });
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? 0 : 2;
  }
  options.maxTicksGiven = app.count("--max-ticks") > 0;
  std::optional<Record> record;
  if (!options.replay.empty()) {
    try {
      record = ReadRecord(options.replay);
    } catch (const RecordFileError& error) {
      std::fprintf(stderr, "zododuri: %s\n", OneLineText(error.what()).c_str());
      return 2;
    }
    if (const auto mismatch = TakeRecordedOptions(*record, options)) {
      std::fprintf(stderr, "zododuri: %s\n", OneLineText(*mismatch).c_str());
      return 2;
    }
  }
  if (!start.empty()) {
    options.start = ParseStartPlace(start);
    if (!options.start) {
      std::fprintf(stderr, "zododuri: --start %s: give \"MAPFILE\",SECTION,X,Y\n",
                   OneLineText(start).c_str());
      return 2;
    }
  }
  if (options.printConfig) {
    std::fputs(DefaultSettingsText().c_str(), stdout);
    return 0;
  }
  if (const std::string clash = OutputClash(options); !clash.empty()) {
    std::fprintf(stderr, "zododuri: %s\n", OneLineText(clash).c_str());
    return 2;
  }
  options.settings = ReadPlayerSettings(options);
  ApplyCommandLine(app, options);
  fs::path gameDir = options.sample            ? SampleGameDir()
                     : options.gameDir.empty() ? DefaultGameDir()
                                               : PathOfText(options.gameDir);
  if (gameDir.empty()) {
    std::fprintf(stderr,
                 "zododuri: no sample game beside the program (in %s or %s); name a game with --game DIR\n",
                 TextOfPath(BuiltSample()).c_str(), TextOfPath(InstalledSample()).c_str());
    return 2;
  }
  std::error_code ec;
  if (!fs::is_directory(gameDir, ec)) {
    std::fprintf(stderr, "zododuri: no game directory %s\n", TextOfPath(gameDir).c_str());
    return 2;
  }
  if (IsGameSources(gameDir)) {
    std::fprintf(stderr, "zododuri: %s (or zodotool play %s)\n",
                 BuildItFirst(gameDir, "zododuri --game OUT").c_str(), TextOfPath(gameDir).c_str());
    return 2;
  }
  options.title = WindowTitle(gameDir);
  std::unique_ptr<Host> host;
  std::optional<std::vector<InputCommand>> script;
  try {
    if (record) {
      if (!options.input.empty()) {
        throw InputScriptError("--replay takes its keys from the record: leave out --input");
      }
      // The recorded run's clock; the record says where the run ends, unless a tick limit is
      // given as well.
      options.clock = record->startSeconds;
      if (!options.maxTicksGiven) options.maxTicks = kNoTickLimit;
    } else if (options.headless) {
      script = ReadInputScript(options);
    }
    host = MakeHost(options);
  } catch (const RecordFileError& error) {
    std::fprintf(stderr, "zododuri: %s\n", OneLineText(error.what()).c_str());
    return 2;
  } catch (const InputScriptError& error) {
    std::fprintf(stderr, "zododuri: %s\n", OneLineText(error.what()).c_str());
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zododuri: %s\n", OneLineText(error.what()).c_str());
    return 1;
  }
  return RunGame(*host, std::move(script), gameDir, options, std::move(record));
}
