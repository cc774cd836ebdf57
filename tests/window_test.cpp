// Real windows on a private Xvfb display of 1024 x 768: the window fits the display, fullscreen
// covers it whole and comes back, with no window manager and with a small one (evilwm); with no
// display at all the game ends in one line; signals and a dying X server end the window at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/sdl_display.h"
#include "backends/sdl/sdl_voice.h"
#include "platform/palette.h"
#include "support/explore_fixture.h"
#include "support/fixture.h"
#include "support/run_program.h"
#include "support/scoped_env.h"
#include "support/x_server.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDisplayWidth = 1024, kDisplayHeight = 768;

bool OnPath(const std::string& program) { return HaveCommand(program); }

pid_t Spawn(const std::vector<std::string>& args, const std::string& errFile = "/dev/null") {
  const pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    freopen(errFile.c_str(), "w", stderr);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Waits for the child to end, at most `seconds`; -1 when it had to be killed.
int EndOf(pid_t pid, double seconds, int* signal = nullptr) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (signal) *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// An Xvfb server of its own for the test, on a display number no other test uses.
struct PrivateDisplay {
  std::string name;
  pid_t server = -1;
  pid_t windowManager = -1;
  // Xvfb picks a free display number itself and writes it down once it is ready, so tests run
  // at the same time never share a server.
  PrivateDisplay() {
    int ready[2];
    if (pipe(ready) != 0) return;
    server = Spawn(
        {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    close(ready[1]);
    std::string number;
    char c = 0;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (!number.empty() && XServerAnswers(":" + number)) {
      name = ":" + number;
      return;
    }
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    server = -1;
  }
  ~PrivateDisplay() {
    for (pid_t pid : {windowManager, server}) {
      if (pid > 0) {
        kill(pid, SIGTERM);
        EndOf(pid, 5);
      }
    }
  }
  void StartWindowManager() {
    windowManager = Spawn({"evilwm", "-display", name});
    WaitForWindowManager(name);
  }
};

#define NEED_XVFB()                                                      \
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";          \
  PrivateDisplay display;                                                \
  if (display.server < 0) GTEST_SKIP() << "no Xvfb display could start"; \
  setenv("DISPLAY", display.name.c_str(), 1)

bool Same(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
std::string Text(const SDL_Rect& r) {
  return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" +
         std::to_string(r.y);
}

// Pumps the window's events and presents the frame until the server has the window at `want`.
bool Reaches(Display& d, const Frame& frame, const SDL_Rect& want) {
  for (int i = 0; i < 1000; ++i) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (Same(ServerGeometry(d.window), want)) {
      for (int j = 0; j < 5; ++j) {
        SDL_PumpEvents();
        PresentFrame(d, frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Opens the window; a machine loaded by many tests at once has been seen to refuse the first
// connection to a fresh server, so it is tried a few times.
bool OpenOnLoadedMachine(Display& d, const SdlOptions& options) {
  for (int attempt = 1;; ++attempt) {
    try {
      OpenDisplay(d, options);
      return true;
    } catch (const std::exception& error) {
      CloseDisplay(d);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      if (attempt == 3) {
        ADD_FAILURE() << error.what();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
}

// A frame black but for its bottom-right pixel in bright white (palette index 15).
Frame CornerFrame() {
  Frame frame{};
  frame[kScreenWidth * kScreenHeight - 1] = 15;
  return frame;
}

// Fullscreen covers the display and shows the whole picture, the bottom-right pixel included;
// a second toggle gives back the window as it was.
void ExpectFullscreenAndBack(const std::string& displayName, bool atStart) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  Display d;
  ASSERT_TRUE(OpenOnLoadedMachine(d, SdlOptions{2, atStart, true}));
  const Frame frame = CornerFrame();
  const SDL_Rect whole{0, 0, kDisplayWidth, kDisplayHeight};
  const SDL_Rect windowed{(kDisplayWidth - 640) / 2, (kDisplayHeight - 480) / 2, 640, 480};
  if (!atStart) {
    Reaches(d, frame, windowed);
    ToggleFullscreen(d);
  }
  ASSERT_TRUE(Reaches(d, frame, whole)) << "the window is " << Text(ServerGeometry(d.window));
  const PictureRect place = PlacePicture(kDisplayWidth, kDisplayHeight);
  EXPECT_EQ(ScreenPixel(displayName, place.x + place.w - 1, place.y + place.h - 1), 0xffffffu)
      << "the picture's corner is not on the screen";
  EXPECT_EQ(ScreenPixel(displayName, place.x + place.w - 7, place.y + place.h - 7), 0u);
  ToggleFullscreen(d);
  EXPECT_TRUE(Reaches(d, frame, windowed)) << "back to " << Text(ServerGeometry(d.window));
  ToggleFullscreen(d);
  EXPECT_TRUE(Reaches(d, frame, whole)) << "again " << Text(ServerGeometry(d.window));
  CloseDisplay(d);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(Window, FullscreenWithoutAWindowManagerCoversTheDisplayAndComesBack) {
  NEED_XVFB();
  ExpectFullscreenAndBack(display.name, false);
  ExpectFullscreenAndBack(display.name, true);
}

TEST(Window, FullscreenWithAWindowManagerCoversTheDisplayAndComesBack) {
  if (!OnPath("evilwm")) GTEST_SKIP() << "evilwm is not installed";
  NEED_XVFB();
  display.StartWindowManager();
  ExpectFullscreenAndBack(display.name, false);
  ExpectFullscreenAndBack(display.name, true);
}

TEST(Window, AScaleLargerThanTheDisplayGivesTheLargestWindowThatFits) {
  NEED_XVFB();
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  Display d;
  ASSERT_TRUE(OpenOnLoadedMachine(d, SdlOptions{16, false, true}));
  const Frame frame = CornerFrame();
  EXPECT_TRUE(Reaches(d, frame, {32, 24, 960, 720})) << Text(ServerGeometry(d.window));
  CloseDisplay(d);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The desktop matches the window to its entry by the window's class.
TEST(Window, TheWindowsClassIsTheOneTheDesktopEntryNames) {
  NEED_XVFB();
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  Display d;
  ASSERT_TRUE(OpenOnLoadedMachine(d, SdlOptions{1, false, true}));
  const std::string entry = ReadFile(fs::path(ZODO_SOURCE_DIR) / "dist/org.zododuri.Zododuri.desktop");
  const std::string key = "\nStartupWMClass=";
  const auto at = entry.find(key);
  ASSERT_NE(at, std::string::npos) << entry;
  const std::string named = entry.substr(at + key.size(), entry.find('\n', at + 1) - at - key.size());
  EXPECT_EQ(WindowClass(d.window), named);
  CloseDisplay(d);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The real program in a window on the display, from the sample game's first wait.
struct WindowedGame {
  fs::path err = fs::temp_directory_path() / ("zodo-window-" + std::to_string(getpid()) + ".err");
  pid_t pid = -1;
  explicit WindowedGame(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {std::string(ZODO_BINARY_DIR) + "/zododuri", "--mute"};
    args.insert(args.end(), more.begin(), more.end());
    if (std::find(more.begin(), more.end(), "--game") == more.end()) {
      args.insert(args.end(), {"--game", ZODO_SAMPLE_GAME});
    }
    pid = Spawn(args, err.string());
  }
  ~WindowedGame() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    fs::remove(err);
  }
  bool Shown(const std::string& displayName) const { return WaitForShownWindow(displayName); }
};

TEST(Window, WithNoDisplayTheGameEndsInOneLine) {
  unsetenv("SDL_VIDEODRIVER");
  for (const char* value : {"", ":1999", "garbage"}) {
    if (*value) {
      setenv("DISPLAY", value, 1);
    } else {
      unsetenv("DISPLAY");
    }
    WindowedGame game;
    const int status = EndOf(game.pid, 20);
    const std::string err = ReadFile(game.err);
    EXPECT_EQ(status, 1) << "DISPLAY=" << value << ": " << err;
    EXPECT_EQ(err.rfind("zododuri: cannot open a window: ", 0), 0u) << "DISPLAY=" << value << ": " << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "DISPLAY=" << value << ": " << err;
  }
}

// A folder that is no game (a player's ~/data) fails at once, and the reason shows in the window
// without a key pressed: the middle row of the picture is no longer black.
TEST(Window, AFolderThatIsNoGameShowsWhyInTheWindow) {
  NEED_XVFB();
  unsetenv("SDL_VIDEODRIVER");
  const fs::path folder = fs::temp_directory_path() / ("zodo-nogame-" + std::to_string(getpid()));
  fs::create_directories(folder / "DATA" / "STARTUP");
  WindowedGame game({"--game", folder.string(), "--scale", "1"});
  ASSERT_TRUE(game.Shown(display.name)) << ReadFile(game.err);
  const int middleRow = kDisplayHeight / 2, left = (kDisplayWidth - 320) / 2;
  bool shown = false;
  for (int attempt = 0; attempt < 100 && !shown; ++attempt) {
    for (int x = left; x < left + 320 && !shown; x += 4) shown = ScreenPixel(display.name, x, middleRow) != 0;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(shown) << "the window stays black";
  EXPECT_NE(ReadFile(game.err).find("holds no game"), std::string::npos) << ReadFile(game.err);
  fs::remove_all(folder);
}

// The port's menu with real keys on an X display: opened in the middle of a dialog (the save
// point's GAME SAVED box), the volume and a key binding changed, resumed; the close button asks
// and No plays on. The game's screen and saved game afterwards are those of the same run
// without the menu, and the settings file holds the changes. Each step waits for what the
// window shows, so a loaded machine only makes it slower.
struct MenuRun {
  Frame screen{};
  std::string save, settings, err;
  int status = -1;
};

MenuRun PlayTheSavePoint(const std::string& displayName, bool withMenu) {
  MenuRun result;
  ExploreGame game("!NPC\n!NPSCRIPT, 5, 3\n@SAVEDISK\n!ENDSCRIPT\n#NPC\n");
  const fs::path config = game.dir / "zododuri.conf", shot = game.dir / "end.raw";
  std::ofstream(config) << "# the player's\n";
  WindowedGame run({"--game", game.dir.string(), "--scale", "1", "--config", config.string(), "--screenshot",
                    shot.string(), "--start", "\"DATA\\MAPS\\TOWN.MAP\",TOWN,5,5"});
  if (!run.Shown(displayName)) return result;
  // The window's picture: 320 x 240 in the middle of the display, each row 1.2 pixels tall.
  const auto pixel = [&](int x, int y) {
    return ScreenPixel(displayName, (kDisplayWidth - 320) / 2 + x, (kDisplayHeight - 240) / 2 + y * 6 / 5);
  };
  const auto colour = [](std::uint8_t index) {
    const Rgb c = DefaultPalette()[index];
    return static_cast<unsigned long>(c.r << 16 | c.g << 8 | c.b);
  };
  const auto waitFor = [](const std::function<bool()>& shown) {
    for (int i = 0; i < 600; ++i) {
      if (shown()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  const auto keys = [&](std::initializer_list<const char*> names) {
    for (const char* name : names) {
      PressKey(displayName, name);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
  };
  // The map, the hero on it; a step north, facing the save point.
  EXPECT_TRUE(waitFor([&] { return pixel(8, 8) == colour(kGrassColour); })) << "no map";
  EXPECT_TRUE(waitFor([&] { return pixel(5 * 16 + 8, 5 * 16 + 8) == colour(HeroColour("SOUTH")); }));
  keys({"Up"});
  EXPECT_TRUE(waitFor([&] { return pixel(5 * 16 + 8, 4 * 16 + 8) == colour(HeroColour("NORTH")); }));
  keys({"Return"});
  EXPECT_TRUE(waitFor([&] { return fs::exists(game.PathOf("DATA\\SAVE.DAT")); })) << "no save";
  EXPECT_TRUE(waitFor([&] { return pixel(8, 17 * 9 + 4) != colour(kGrassColour); })) << "no box";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (withMenu) {
    // Volume down a step; KEYS..., UP, then W; back, and resume.
    keys({"F1", "Down", "Left", "Down", "Down", "Down", "Down", "Return", "Return", "w", "Escape", "Escape"});
    EXPECT_TRUE(waitFor([&] { return pixel(8, 8) == colour(kGrassColour); })) << "the menu stays";
  }
  keys({"Return"});  // the box closes
  EXPECT_TRUE(waitFor([&] { return pixel(8, 17 * 9 + 4) == colour(kGrassColour); })) << "the box stays";
  if (withMenu) {
    AskToClose(displayName);
    EXPECT_TRUE(waitFor([&] { return pixel(8, 8) != colour(kGrassColour); })) << "no question";
    keys({"Return"});  // No, play on
    EXPECT_TRUE(waitFor([&] { return pixel(8, 8) == colour(kGrassColour); })) << "No did not resume";
  }
  AskToClose(displayName);
  EXPECT_TRUE(waitFor([&] { return pixel(8, 8) != colour(kGrassColour); })) << "no question";
  keys({"Down", "Return"});  // Yes, quit
  result.status = EndOf(run.pid, 30);
  result.err = ReadFile(run.err);
  result.screen = ReadRaw(shot);
  result.save = ReadFile(game.PathOf("DATA\\SAVE.DAT"));
  result.settings = ReadFile(config);
  return result;
}

TEST(Window, ThePortsMenuHoldsTheGameAndChangesOnlyTheSettings) {
  NEED_XVFB();
  unsetenv("SDL_VIDEODRIVER");
  if (!PressKey(display.name, "Shift_L")) GTEST_SKIP() << "the X server has no XTEST";
  const MenuRun plain = PlayTheSavePoint(display.name, false);
  const MenuRun menu = PlayTheSavePoint(display.name, true);
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(menu.status, 0) << menu.err;
  EXPECT_FALSE(plain.save.empty());
  EXPECT_EQ(menu.save, plain.save);
  EXPECT_TRUE(menu.screen == plain.screen) << "the game's screens differ";
  EXPECT_EQ(plain.settings, "# the player's\n");
  EXPECT_NE(menu.settings.find("\nvolume = 90\n"), std::string::npos) << menu.settings;
  EXPECT_NE(menu.settings.find("\nbind.up = W\n"), std::string::npos) << menu.settings;
}

// Speech in a real window with the built-in voice, its samples caught by SDL's disk audio
// driver. Turned on in the port's menu, the window says so through its own output (muted: the
// game's tones stay silent, the voice speaks); never turned on, the window plays nothing at all,
// and its screen is the same either way.
struct SpokenRun {
  int status = -1;
  std::string err, played;
  Frame screen{};
};

SpokenRun RunWithSpeech(const std::string& displayName, const std::vector<std::string>& speak,
                        bool turnedOn) {
  SpokenRun result;
  ExploreGame game("");
  game.WriteIntro("@DIALOGBOX\n@WRITE, 2, 2, THE WELL STONE IS NORTH OF THE VILLAGE\n@KEY\n");
  const fs::path config = game.dir / "zododuri.conf", shot = game.dir / "end.raw", out = game.dir / "out.raw";
  std::ofstream(config) << "voice = builtin\n";
  ScopedEnv env;
  env.Set("SDL_AUDIODRIVER", "disk").Set("SDL_DISKAUDIOFILE", out.string());
  std::vector<std::string> args = {"--game",   game.dir.string(), "--scale",      "1",
                                   "--config", config.string(),   "--screenshot", shot.string()};
  args.insert(args.end(), speak.begin(), speak.end());
  WindowedGame run(args);
  if (!run.Shown(displayName)) return result;
  const auto keys = [&](std::initializer_list<const char*> names) {
    for (const char* name : names) {
      PressKey(displayName, name);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
  };
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  keys({"Return"});  // the black screen's wait: the page follows
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // F1, up to SPEECH (past QUIT and SAVE SLOT), on, and back to the game.
  if (turnedOn) keys({"F1", "Up", "Up", "Up", "Return", "Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // Ended by a signal, so that nothing but the page (or the menu's entry) is said.
  kill(run.pid, SIGTERM);
  result.status = EndOf(run.pid, 30);
  result.err = ReadFile(run.err);
  result.screen = ReadRaw(shot);
  result.played = fs::exists(out) ? ReadFile(out) : "(none)";
  return result;
}

TEST(Window, TheBuiltInVoiceSpeaksIntoTheWindowsOwnOutput) {
  if (!HasBuiltInVoice()) GTEST_SKIP() << "this program was built without its own voice";
  NEED_XVFB();
  unsetenv("SDL_VIDEODRIVER");
  if (!PressKey(display.name, "Shift_L")) GTEST_SKIP() << "the X server has no XTEST";
  const SpokenRun silent = RunWithSpeech(display.name, {}, false);
  EXPECT_EQ(silent.status, 0) << silent.err;
  EXPECT_EQ(silent.played, "(none)") << "speech off opened the audio device";
  EXPECT_NE(silent.screen, Frame{}) << "the page is drawn";
  const struct {
    const char* name;
    std::vector<std::string> speak;
    bool turnedOn;
  } cases[] = {{"the page, --speak", {"--speak"}, false}, {"SPEECH ON, the port's menu", {}, true}};
  for (const auto& c : cases) {
    const SpokenRun spoken = RunWithSpeech(display.name, c.speak, c.turnedOn);
    EXPECT_EQ(spoken.status, 0) << c.name << ": " << spoken.err;
    // Well over a quarter of a second of speech, all of it the voice's (the game is muted).
    const auto* samples = reinterpret_cast<const std::int16_t*>(spoken.played.data());
    const long long voiced =
        std::count_if(samples, samples + spoken.played.size() / 2, [](std::int16_t v) { return v != 0; });
    EXPECT_GT(voiced, 44100 / 4) << c.name << ": nothing was said";
    EXPECT_TRUE(spoken.screen == silent.screen) << c.name << ": the game's screens differ";
  }
}

TEST(Window, SignalsEndTheWindowAtOnce) {
  NEED_XVFB();
  unsetenv("SDL_VIDEODRIVER");
  for (const int signal : {SIGINT, SIGTERM}) {
    WindowedGame game;
    ASSERT_TRUE(game.Shown(display.name)) << ReadFile(game.err);
    kill(game.pid, signal);
    EXPECT_EQ(EndOf(game.pid, 10), 0) << "signal " << signal << ": " << ReadFile(game.err);
  }
}

TEST(Window, ADyingXServerEndsTheGame) {
  NEED_XVFB();
  unsetenv("SDL_VIDEODRIVER");
  WindowedGame game;
  ASSERT_TRUE(game.Shown(display.name)) << ReadFile(game.err);
  kill(display.server, SIGKILL);
  waitpid(display.server, nullptr, 0);
  display.server = -1;
  const int status = EndOf(game.pid, 10);
  EXPECT_NE(status, -1) << "the game went on without its display";
  EXPECT_NE(status, 0) << ReadFile(game.err);
}

// zodotool play in a real window, driven by keys through XTest (xdotool).
struct TestPlay {
  fs::path dir = fs::temp_directory_path() / ("zodo-play-" + std::to_string(getpid()));
  fs::path err = dir / "play.err";
  pid_t pid = -1;
  TestPlay() {
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    setenv("XDG_CONFIG_HOME", (dir / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "home").c_str(), 1);
    const std::string tool = std::string(ZODO_BINARY_DIR) + "/zodotool";
    EXPECT_EQ(EndOf(Spawn({tool, "new", (dir / "game").string()}), 30), 0);
    pid = Spawn(
        {tool, "play", (dir / "game").string(), "--trace", "--start", "\"DATA\\MAPS\\WORLD.MAP\",MEADOW,5,7"},
        err.string());
  }
  ~TestPlay() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    fs::remove_all(dir);
  }
  int Count(const std::string& text) const {
    const std::string all = ReadFile(err);
    int count = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
    return count;
  }
  // Waits until `text` has come `times` times on the tool's standard error, pressing `key` (if
  // any) every 300 ms meanwhile.
  bool Await(const std::string& text, int times, const std::string& key = "") const {
    for (int i = 0; i < 100; ++i) {
      if (Count(text) >= times) return true;
      if (!key.empty()) EndOf(Spawn({"xdotool", "key", key}), 10);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return false;
  }
  // The map's editor saves by writing a new file and moving it over the old.
  void Edit(const std::string& from, const std::string& to) const {
    const fs::path map = dir / "game/data/MAPS/WORLD.MAP";
    std::string text = ReadFile(map);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(dir / "game/data/MAPS/.WORLD.MAP.new", std::ios::binary) << text;
    fs::rename(dir / "game/data/MAPS/.WORLD.MAP.new", map);
  }
};

// A pixel of the game's picture (x, y of 320 x 200) in the window that shows it.
unsigned long GamePixel(const std::string& displayName, int x, int y) {
  FILE* out = popen("xdotool search --onlyvisible --name . getwindowgeometry --shell 2>/dev/null", "r");
  if (!out) return ~0ul;
  std::map<std::string, int> geometry;
  char line[256];
  while (std::fgets(line, sizeof line, out)) {
    const std::string text = line;
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) geometry[text.substr(0, equals)] = std::atoi(text.c_str() + equals + 1);
  }
  pclose(out);
  const PictureRect place = PlacePicture(geometry["WIDTH"], geometry["HEIGHT"]);
  return ScreenPixel(displayName, geometry["X"] + place.x + (2 * x + 1) * place.w / 640,
                     geometry["Y"] + place.y + (2 * y + 1) * place.h / 400);
}

// A pixel of a map cell (16 x 16 from the picture's top left) where the scaffold's tree has its
// trunk and the grass is green.
unsigned long CellPixel(const std::string& displayName, int column, int row) {
  return GamePixel(displayName, column * 16 + 8, row * 16 + 14);
}

TEST(Window, TestPlayShowsASavedChangeWithTheHeroWhereHeStood) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  NEED_XVFB();
  unsetenv("SDL_VIDEODRIVER");
  TestPlay play;
  ASSERT_TRUE(play.Await("zodotool play: built", 1)) << ReadFile(play.err);
  ASSERT_TRUE(WaitForShownWindow(display.name));
  EndOf(Spawn({"xdotool", "mousemove", "512", "384"}), 10);
  // One step west, to face the sign at (3, 7); only there does Space read it (its @KILLBOX is the
  // scaffold map file's line 75).
  EndOf(Spawn({"xdotool", "key", "Left"}), 10);
  ASSERT_TRUE(play.Await("THE SIGN READS", 1, "space")) << ReadFile(play.err);
  ASSERT_TRUE(play.Await("WORLD.MAP:75: @KILLBOX", 1, "space")) << ReadFile(play.err);
  const unsigned long tree = CellPixel(display.name, 0, 0);
  ASSERT_NE(CellPixel(display.name, 10, 1), tree) << "the cell to repaint is grass";

  // A new sign text and a tree at (10, 1), saved at once.
  play.Edit("THE SIGN READS: THIS IS YOUR GAME.", "THE SIGN SAYS: YOU CHANGED ME.");
  play.Edit("\n  1  -1  -1  -1  -2  -1  -1  -1  -1  -1  -1", "\n  1  -1  -1  -1  -2  -1  -1  -1  -1  -1   1");
  ASSERT_TRUE(play.Await("zodotool play: built", 2)) << ReadFile(play.err);
  ASSERT_TRUE(WaitForShownWindow(display.name));
  bool repainted = false;
  for (int i = 0; i < 100 && !repainted; ++i) {
    repainted = CellPixel(display.name, 10, 1) == tree;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(repainted) << "the new tree is not on the map";
  EXPECT_TRUE(play.Await("THE SIGN SAYS: YOU CHANGED ME.", 1, "space")) << ReadFile(play.err);
  ASSERT_TRUE(play.Await("WORLD.MAP:75: @KILLBOX", 2, "space")) << ReadFile(play.err);

  // A build that fails is told, and the next good one goes on from the same place.
  play.Edit("10,DATA\\TILES\\SIGN.TIL", "10,DATA\\TILES\\GONE.TIL");
  ASSERT_TRUE(play.Await("GONE.TIL", 1)) << ReadFile(play.err);
  EXPECT_EQ(play.Count("zodotool play: the build of"), 1) << ReadFile(play.err);
  play.Edit("GONE.TIL", "SIGN.TIL");
  ASSERT_TRUE(play.Await("zodotool play: built", 3)) << ReadFile(play.err);
  EXPECT_TRUE(play.Await("THE SIGN SAYS: YOU CHANGED ME.", 2, "space")) << ReadFile(play.err);

  kill(play.pid, SIGTERM);
  EXPECT_EQ(EndOf(play.pid, 10), 0) << ReadFile(play.err);
  play.pid = -1;
}

}  // namespace
