// Real windows on a private Xvfb display of 1024 x 768: the window fits the display, fullscreen
// covers it whole and comes back, with no window manager and with a small one (evilwm); with no
// display at all the game ends in one line; signals and a dying X server end the window at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/sdl_display.h"
#include "support/run_program.h"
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

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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

}  // namespace
