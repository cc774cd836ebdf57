// The SDL window's host, run on SDL's dummy video and audio drivers: key codes, the type-ahead
// buffer, the close button, tones, a whole fixture game, the picture's placement, and the
// player's comforts (extra keys, the gamepad on SDL's virtual joystick, the screenshot key, the
// settings file, the window's title and pointer).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "backends/sdl/sdl_author_view.h"
#include "backends/sdl/sdl_display.h"
#include "backends/sdl/sdl_host.h"
#include "backends/sdl/sdl_simulate.h"
#include "flow/flow.h"
#include "platform/author_view.h"
#include "platform/fatal_screen.h"
#include "platform/palette.h"
#include "platform/settings.h"
#include "support/fixture.h"
#include "support/run_end.h"
#include "support/scoped_env.h"
#include "world/game.h"

namespace {

void UseDummyDrivers() {
  SetEnvironment("SDL_VIDEODRIVER", "dummy");
  SetEnvironment("SDL_AUDIODRIVER", "dummy");
  // The dummy driver's window never has the focus; without this a pad's events would be left out
  // as meant for another program.
  SetEnvironment("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
}

class SdlHostTest : public testing::Test {
 protected:
  void SetUp() override {
    UseDummyDrivers();
    host = MakeSdlHost(SdlOptions{1, false, false});
    game = std::make_unique<Game>();
    game->services.host = host.get();
    OpenScreen(game->services.screen);
  }
  void TearDown() override {
    game.reset();
    host.reset();
  }
  // Every key waiting, in order.
  std::vector<std::string> TakeKeys() {
    std::vector<std::string> keys;
    for (std::string key; !(key = PollKey(game->services)).empty();) keys.push_back(key);
    return keys;
  }

  std::unique_ptr<Host> host;
  std::unique_ptr<Game> game;
};

SimulatedKey Key(const std::string& sdlName, const std::string& typed = "") {
  SimulatedKey key;
  key.sdlName = sdlName;
  key.typed = typed;
  return key;
}

SimulatedKey With(SimulatedKey key, bool SimulatedKey::*modifier) {
  key.*modifier = true;
  return key;
}

struct KeyCase {
  SimulatedKey key;
  std::string keyText;
};

TEST_F(SdlHostTest, KeysArriveOnceWithTheirPcCodes) {
  const std::string none;
  const KeyCase cases[] = {
      {Key("Up"), kKeyUp},
      {Key("Down"), kKeyDown},
      {Key("Left"), kKeyLeft},
      {Key("Right"), kKeyRight},
      {Key("Home"), ExtendedKey(71)},
      {Key("End"), ExtendedKey(79)},
      {Key("PageUp"), ExtendedKey(73)},
      {Key("PageDown"), ExtendedKey(81)},
      {Key("Insert"), ExtendedKey(82)},
      {Key("Delete"), ExtendedKey(83)},
      {Key("F2"), ExtendedKey(60)},  // F1 opens the port's menu
      {Key("F10"), ExtendedKey(68)},
      {Key("F12"), ExtendedKey(134)},
      {Key("Return"), "\r"},
      {Key("Keypad Enter"), "\r"},
      {Key("Escape"), "\x1b"},
      {Key("Backspace"), "\b"},
      {Key("Tab"), "\t"},
      {With(Key("Tab"), &SimulatedKey::shift), ExtendedKey(kScanShiftTab)},
      {Key("Space", " "), " "},
      {Key("A", "a"), "a"},
      {With(Key("A", "A"), &SimulatedKey::shift), "A"},
      {Key("7", "7"), "7"},
      {With(Key("C"), &SimulatedKey::ctrl), "\x03"},
      {Key("E", "\xc3\xa9"), "\x82"},  // e acute, 130 in the PC's character set
      {Key("Keypad 8"), kKeyUp},
      {With(Key("Keypad 8", "8"), &SimulatedKey::numLock), "8"},
      {Key("Keypad ."), ExtendedKey(83)},
      {With(Key("Down"), &SimulatedKey::repeat), kKeyDown},
      {Key("Left Shift"), none},
      {With(Key("Return"), &SimulatedKey::alt), none},  // Alt+Enter switches fullscreen instead
  };
  for (const KeyCase& c : cases) {
    SimulateKey(c.key);
    const std::vector<std::string> expected =
        c.keyText.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.keyText};
    EXPECT_EQ(TakeKeys(), expected) << c.key.sdlName;
  }
}

TEST_F(SdlHostTest, TheTypeAheadBufferHoldsFifteenKeysAndFlushEmptiesIt) {
  for (int i = 0; i < 20; ++i) SimulateKey(Key("A", std::string(1, static_cast<char>('a' + i))));
  const std::vector<std::string> keys = TakeKeys();
  ASSERT_EQ(keys.size(), 15u);
  EXPECT_EQ(keys.front(), "a");
  EXPECT_EQ(keys.back(), "o");
  SimulateKey(Key("Up"));
  SimulateKey(Key("B", "b"));
  FlushKeyboard(game->services);
  EXPECT_TRUE(TakeKeys().empty());
}

TEST_F(SdlHostTest, KeysTypedDuringAToneWaitForTheGame) {
  const double start = ReadClock(game->services);
  SimulateKey(Key("Down"), 20);
  PlayTone(game->services, 440, 3);
  // The tone has played when PlayTone returns, so the clock has moved on by its length at least.
  EXPECT_GE(ReadClock(game->services) - start, 2 * kTickSeconds);
  EXPECT_EQ(TakeKeys(), std::vector<std::string>{kKeyDown});
}

TEST_F(SdlHostTest, ClosingTheWindowEndsEveryWaitInOrder) {
  const auto statusOf = [](const std::function<void()>& wait) { return RunToEnd(wait).status; };
  SimulateWindowClose(20);
  EXPECT_EQ(statusOf([&] { DelaySeconds(*game, 30); }), 0);
  SimulateWindowClose(20);
  EXPECT_EQ(statusOf([&] { WaitForKey(*game); }), 0);
  SimulateWindowClose(20);
  EXPECT_EQ(statusOf([&] { PlayMusic(game->services, "T32 L1 O0 C"); }), 0);
}

// The program itself in a window: the intro draws, and the window's close at the wait for a key
// after it ends the run with status 0, the screen as the intro left it.
TEST(SdlGame, RunsAFixtureGameToTheCloseOfItsWindow) {
  UseDummyDrivers();
  FixtureGame fixture;
  fixture.WriteIntro("@DIALOGBOX\n@DELAY-A, 2\n@FADEFONT, 2, 20, \"HI\", \"WHITE\"");
  const auto shot = fixture.dir / "end.raw";
  std::vector<std::string> args = {"zododuri", "--game",       fixture.dir.string(), "--scale",
                                   "1",        "--screenshot", shot.string()};
  SimulateKey(Key("Return"), 500);  // the wait for a key before the intro
  SimulateWindowClose(3000);        // the wait for a key after it
  const RunResult run = RunZododuri(args, shot);
  const int status = run.status;
  const std::string& err = run.err;
  EXPECT_EQ(status, 0) << err;
  const Frame screen = ReadRaw(shot);
  EXPECT_EQ(At(screen, 0, 144), 4);
  EXPECT_EQ(At(screen, 1, 145), 40);
  int white = 0;
  for (int y = 152; y < 160; ++y) {
    for (int x = 8; x < 24; ++x) white += At(screen, x, y) == 31;
  }
  EXPECT_GT(white, 0);
}

TEST(SdlGame, AFailureIsShownUntilAKeyAndNamedOnStandardError) {
  UseDummyDrivers();
  FixtureGame fixture;
  fixture.WriteIntro("@BANNER, 0, 0, \"DATA\\MISSING.PIC\"");
  std::vector<std::string> args = {"zododuri", "--game", fixture.dir.string(), "--mute"};
  SimulateKey(Key("Return"), 300);
  SimulateKey(Key("Space", " "), 1200);
  const RunResult run = RunZododuri(args, fixture.dir / "no-screenshot.raw");
  const int status = run.status;
  const std::string& err = run.err;
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("MISSING.PIC"), std::string::npos) << err;
}

TEST(FatalMessage, DrawnInAFramedPanelOverTheFrame) {
  Frame frame;
  frame.fill(9);
  const Frame shown = FatalMessageFrame(frame, "DATA\\MISSING.PIC: cannot open the file");
  // Two lines of text in a panel of four text rows, centred.
  EXPECT_EQ(At(shown, 160, 83), 9);
  EXPECT_EQ(At(shown, 160, 84), 40);
  EXPECT_EQ(At(shown, 160, 86), 0);
  EXPECT_EQ(At(shown, 160, 115), 40);
  EXPECT_EQ(At(shown, 160, 116), 9);
  EXPECT_EQ(At(shown, 7, 100), 9);
  EXPECT_EQ(At(shown, 8, 100), 40);
  int text = 0;
  for (int y = 92; y < 108; ++y) {
    for (int x = 16; x < 304; ++x) text += At(shown, x, y) == 15;
  }
  EXPECT_GT(text, 0);
  // A message longer than the screen holds is cut, never drawn past it.
  const Frame longest = FatalMessageFrame(frame, std::string(5000, 'X') + " end");
  EXPECT_EQ(At(longest, 0, 0), 9);
  EXPECT_EQ(At(longest, 0, 199), 9);
}

// A message longer than the panel holds (a file name of megabytes, a record's long line) is cut
// where the panel ends, its last line ending in "...", however long it is; its line on standard
// error is cut too, beyond what anyone reads, saying how much was left out.
TEST(FatalMessage, AMessageLongerThanThePanelIsCutOnTheScreenAndOnStandardError) {
  Frame frame;
  frame.fill(9);
  // Twenty lines of 36 cells: nineteen full ones and the last cut to make room for the dots.
  const Frame cut = FatalMessageFrame(frame, std::string(36 * 19, 'X') + " " + std::string(33, 'X') + "...");
  EXPECT_TRUE(FatalMessageFrame(frame, std::string(36 * 25, 'X')) == cut);
  EXPECT_TRUE(FatalMessageFrame(frame, std::string(8u << 20, 'X')) == cut);
  EXPECT_TRUE(FatalMessageFrame(frame, std::string(36 * 20, 'X')) != cut) << "a message that fits is whole";
  std::string words;  // seven to a line: fifteen lines
  for (int i = 0; i < 100; ++i) words += "WORD ";
  EXPECT_TRUE(FatalMessageFrame(frame, words + words) == FatalMessageFrame(frame, words + words + words));
  EXPECT_TRUE(FatalMessageFrame(frame, words + words) ==
              FatalMessageFrame(frame, words + words + std::string(8u << 20, 'Y')));
  EXPECT_TRUE(FatalMessageFrame(frame, words + words) != FatalMessageFrame(frame, words));

  FixtureGame game;
  game.AddFont();
  const std::string name(100000, 'N');
  game.WriteIntro("@BANNER, 0, 0, \"DATA\\" + name + "\x1b.PIC\"");
  const RunResult run = game.Run("ENTER\nENTER\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_LT(run.err.size(), 4200u) << run.err.substr(0, 200);
  EXPECT_TRUE(run.err.starts_with("zododuri: ")) << run.err.substr(0, 200);
  EXPECT_TRUE(run.err.ends_with(" more bytes left out)\n")) << run.err.substr(0, 200);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  EXPECT_EQ(FailureLine("a\x1b" + std::string(5000, 'b')),
            "a\\x1b" + std::string(4094, 'b') + "... (906 more bytes left out)");
}

TEST(PictureRect, WholeMultiplesCentredElseTheLargestFourToThree) {
  struct Case {
    int width, height;
    PictureRect place;
  };
  const Case cases[] = {
      {320, 240, {0, 0, 320, 240}},      {960, 720, {0, 0, 960, 720}},
      {1000, 700, {180, 110, 640, 480}}, {1920, 1080, {320, 60, 1280, 960}},
      {700, 1000, {30, 260, 640, 480}},  {300, 300, {0, 37, 300, 225}},
      {400, 200, {67, 0, 266, 200}},     {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlacePicture(c.width, c.height), c.place) << c.width << " x " << c.height;
  }
}

// A game definition's window title reaches the window; the window keeps the engine's own until then.
TEST_F(SdlHostTest, TheGameDefinitionNamesTheWindow) {
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 10000 && !window; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Zododuri");
  host->SetTitle("KIRA'S TALE");
  EXPECT_STREQ(SDL_GetWindowTitle(window), "KIRA'S TALE");
}

TEST(PictureRect, SquarePixelsAndSharpScalingGiveTheirShapes) {
  struct Case {
    const char* name;
    PictureShape shape;
    int width, height;
    PictureRect place;
  };
  const Case cases[] = {
      {"1:1 smooth", {true, false}, 1920, 1080, {160, 40, 1600, 1000}},
      {"1:1 smooth, small", {true, false}, 160, 200, {0, 50, 160, 100}},
      // 4:3 sharp: blocks of 5 x 6 screen pixels (or 10 x 12 ...) where they fit, else square
      // ones; never a block of 3 x 4 or 4 x 5, which stretch the rows by a third or a quarter.
      {"4:3 sharp, 5 by 6", {false, true}, 1600, 1200, {0, 0, 1600, 1200}},
      {"4:3 sharp, 5 by 6 in 4K", {false, true}, 3840, 2160, {1120, 480, 1600, 1200}},
      {"4:3 sharp, 10 by 12", {false, true}, 3300, 2400, {50, 0, 3200, 2400}},
      {"4:3 sharp, 5 by 5 in full HD", {false, true}, 1920, 1080, {160, 40, 1600, 1000}},
      {"4:3 sharp, 3 by 3 where 960 x 600 fits", {false, true}, 960, 720, {0, 60, 960, 600}},
      {"4:3 sharp, 4 by 4, not 3 by 4", {false, true}, 1280, 960, {0, 80, 1280, 800}},
      {"4:3 sharp, 1 by 1", {false, true}, 500, 300, {90, 50, 320, 200}},
      {"1:1 sharp", {true, true}, 1000, 700, {20, 50, 960, 600}},
      {"sharp, smaller than one pixel each", {false, true}, 300, 300, {0, 37, 300, 225}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlacePicture(c.width, c.height, c.shape), c.place) << c.name;
}

// The player's comforts on a window host opened with the settings of a test.
class SdlComfortsTest : public SdlHostTest {
 protected:
  void SetUp() override {}
  void Open(const std::string& settingsText, const std::string& title = "Zododuri") {
    UseDummyDrivers();
    std::ostringstream warnings;
    SdlOptions options(1, false, true);
    options.settings = ParseSettings(settingsText, "test.conf", warnings);
    options.title = title;
    ASSERT_EQ(warnings.str(), "");
    host = MakeSdlHost(options);
    game = std::make_unique<Game>();
    game->services.host = host.get();
    OpenScreen(game->services.screen);
  }
  // Every key that arrives within `ms` of polling.
  std::vector<std::string> KeysWithin(Uint32 ms) {
    std::vector<std::string> keys;
    for (const Uint32 end = SDL_GetTicks() + ms; SDL_GetTicks() < end;) {
      if (std::string key = PollKey(game->services); !key.empty()) keys.push_back(key);
    }
    return keys;
  }
};

// A gamepad plugged in through SDL's virtual joystick, with every button and axis of a game
// controller.
class VirtualPad {
 public:
  VirtualPad()
      : index_(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1, 0)),
        joystick_(SDL_JoystickOpen(index_)) {}
  ~VirtualPad() { Unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;
  bool Plugged() const { return joystick_ != nullptr; }
  // SDL has quit and taken the pad with it.
  void Forget() { joystick_ = nullptr; }
  void Button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
  }
  void Axis(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
  void Unplug() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    SDL_JoystickDetachVirtual(index_);
    joystick_ = nullptr;
  }

 private:
  int index_;
  SDL_Joystick* joystick_;
};

TEST_F(SdlComfortsTest, BoundKeysArriveAsTheGamesOwnKeysAndTheirOwnTextDoesNot) {
  Open(
      "bind.up = W, KP_8\nbind.enter = J\nbind.escape = q\nbind.space = LCTRL\nbind.left = F5\n"
      "bind.down = Down\nbind.right = RIGHT");
  const KeyCase cases[] = {
      {Key("W", "w"), kKeyUp},
      {With(Key("Keypad 8", "8"), &SimulatedKey::numLock), kKeyUp},
      {Key("Keypad 8"), kKeyUp},
      {With(Key("W", "W"), &SimulatedKey::shift), kKeyUp},
      {Key("J", "j"), kKeyEnter},
      {Key("Q", "q"), kKeyEsc},
      {Key("Left Ctrl"), kKeySpace},
      {Key("F5"), kKeyLeft},
      {With(Key("W", "w"), &SimulatedKey::repeat), kKeyUp},
      // The game's own keys stay, and an unbound key is as it was.
      {Key("Up"), kKeyUp},
      {Key("Return"), kKeyEnter},
      {Key("Space", " "), kKeySpace},
      {Key("A", "a"), "a"},
      {Key("F6"), ExtendedKey(64)},
  };
  for (const KeyCase& c : cases) {
    SimulateKey(c.key);
    EXPECT_EQ(TakeKeys(), std::vector<std::string>{c.keyText}) << c.key.sdlName;
  }
}

TEST_F(SdlComfortsTest, EachPadButtonAndTheStickArriveAsTheirKeys) {
  Open("pad.y = space\npad.x = none\npad.leftshoulder = left");
  VirtualPad pad;
  ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
  EXPECT_TRUE(TakeKeys().empty());  // plugging in is no key
  const struct {
    SDL_GameControllerButton button;
    std::string keyText;  // "" for none
  } buttons[] = {
      {SDL_CONTROLLER_BUTTON_A, kKeyEnter},
      {SDL_CONTROLLER_BUTTON_B, kKeyEsc},
      {SDL_CONTROLLER_BUTTON_START, kKeyEsc},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, kKeyUp},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kKeyDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kKeyLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kKeyRight},
      {SDL_CONTROLLER_BUTTON_Y, kKeySpace},
      {SDL_CONTROLLER_BUTTON_X, ""},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kKeyLeft},
      // Back opens the port's menu (below).
  };
  for (const auto& b : buttons) {
    const std::string name = SDL_GameControllerGetStringForButton(b.button);
    pad.Button(b.button, true);
    const std::vector<std::string> expected =
        b.keyText.empty() ? std::vector<std::string>{} : std::vector<std::string>{b.keyText};
    EXPECT_EQ(TakeKeys(), expected) << name;
    pad.Button(b.button, false);
    EXPECT_TRUE(TakeKeys().empty()) << name << " released";
  }
  const struct {
    SDL_GameControllerAxis axis;
    Sint16 value;
    std::string keyText;
  } pushes[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, kKeyLeft},
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, kKeyRight},
      {SDL_CONTROLLER_AXIS_LEFTY, -20000, kKeyUp},
      {SDL_CONTROLLER_AXIS_LEFTY, 20000, kKeyDown},
  };
  for (const auto& p : pushes) {
    pad.Axis(p.axis, p.value);
    EXPECT_EQ(TakeKeys(), std::vector<std::string>{p.keyText}) << p.axis << " to " << p.value;
    pad.Axis(p.axis, 0);
    EXPECT_TRUE(TakeKeys().empty());
  }
  // A small push, and the right stick, are no keys.
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 6000);
  pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  EXPECT_TRUE(TakeKeys().empty());
}

TEST_F(SdlComfortsTest, AHeldDirectionRepeatsAndPullingThePadOutChangesNothingElse) {
  Open("");
  auto pad = std::make_unique<VirtualPad>();
  TakeKeys();
  pad->Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  const std::vector<std::string> held = KeysWithin(1500);
  // The first at once, then repeats once the keyboard's repeat delay has passed.
  ASSERT_GE(held.size(), 3u);
  EXPECT_EQ(std::count(held.begin(), held.end(), kKeyDown), static_cast<long>(held.size()));
  pad->Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  TakeKeys();
  EXPECT_TRUE(KeysWithin(300).empty()) << "a released direction repeats no more";

  pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  pad->Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  EXPECT_EQ(TakeKeys(), (std::vector<std::string>{kKeyRight, kKeyUp}));
  pad.reset();  // pulled out with the stick and the D-pad held
  EXPECT_TRUE(KeysWithin(1000).empty()) << "nothing repeats, and no key for the pad's going";
  SimulateKey(Key("Left"));
  EXPECT_EQ(TakeKeys(), std::vector<std::string>{kKeyLeft});
  VirtualPad again;
  TakeKeys();
  again.Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(TakeKeys(), std::vector<std::string>{kKeyEnter}) << "a pad plugged in again plays";
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The width and height in a PNG's header.
std::pair<int, int> PngSize(const std::string& png) {
  const auto word = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  return png.size() < 24 ? std::pair{0, 0} : std::pair{word(16), word(20)};
}

TEST_F(SdlComfortsTest, ScreenshotsGoToThePicturesFolderElseTheDataFolderAndAFailureIsOneLine) {
  FixtureGame folders;  // a temporary directory
  const auto pictures = folders.dir / "pictures";
  const auto data = folders.dir / "data";
  const auto config = folders.dir / "config";
  const auto aFile = folders.dir / "DATA" / "STARTUP" / "a-file";
  folders.WriteBytes("DATA\\STARTUP\\a-file", "x");
  const struct {
    const char* name;
    std::string picturesDir;               // the variable; "" unset
    std::filesystem::path expectedFolder;  // empty: the screenshot fails
  } cases[] = {
      {"pictures folder", pictures.string(), pictures / "zododuri"},
      {"no pictures folder", "", data / "zododuri" / "screenshots"},
      {"a file in the way", (aFile / "pictures").string(), {}},
  };
  for (const auto& c : cases) {
    ScopedEnv env;
    env.Set("XDG_PICTURES_DIR", c.picturesDir)
        .Set("XDG_DATA_HOME", data.string())
        .Set("XDG_CONFIG_HOME", config.string());
    Open("");
    game->services.screen.pixels.fill(7);
    game->services.screen.changed = true;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    SimulateKey(Key("PrintScreen"));
    SimulateKey(Key("Down"));
    EXPECT_EQ(TakeKeys(), std::vector<std::string>{kKeyDown}) << c.name << ": the game plays on";
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.expectedFolder.empty()) {
      EXPECT_NE(err.find("screenshot not saved"), std::string::npos) << c.name << ": " << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
    } else {
      EXPECT_EQ(err, "") << c.name;
      const auto files = FilesIn(c.expectedFolder);
      ASSERT_EQ(files.size(), 1u) << c.name;
      EXPECT_EQ(files[0].extension(), ".png") << c.name;
      EXPECT_EQ(PngSize(ReadFile(files[0])), std::pair(320, 200)) << c.name;
    }
    TearDown();
    std::filesystem::remove_all(pictures);
    std::filesystem::remove_all(data);
  }
}

// The window's picture as the dummy driver's window surface holds it, one colour a pixel.
std::uint32_t WindowPixel(int x, int y) {
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 10000 && !window; ++id) window = SDL_GetWindowFromID(id);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface || x >= surface->w || y >= surface->h) return 0xdeadbeef;
  std::uint32_t pixel = 0;
  SDL_memcpy(&pixel, static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + 4 * x, 4);
  return pixel & 0xffffff;
}

// Print Screen shows a note along the picture's foot for a moment, drawn by the window alone:
// the game's screen and the screenshot are the game's picture without it.
TEST_F(SdlComfortsTest, AScreenshotShowsANoteInTheWindowThatTheGameNeverSees) {
  FixtureGame folders;
  ScopedEnv env;
  env.Set("XDG_PICTURES_DIR", (folders.dir / "pictures").string());
  Open("");
  game->services.screen.pixels.fill(7);
  game->services.screen.changed = true;
  const Frame before = game->services.screen.pixels;
  testing::internal::CaptureStdout();
  SimulateKey(Key("PrintScreen"));
  SimulateKey(Key("Down"));
  EXPECT_EQ(TakeKeys(), std::vector<std::string>{kKeyDown});
  testing::internal::GetCapturedStdout();
  const auto colour = [](int index) {
    const Rgb c = DefaultPalette()[index];
    return static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
  };
  // The note's strip is black, its letters white; the rest of the picture is the game's.
  bool letters = false;
  for (int i = 0; i < 200 && !letters; ++i) {
    DelayTicks(*game, 1);
    for (int x = 0; x < 320 && !letters; ++x) {
      for (int y = 228; y < 240 && !letters; ++y) letters = WindowPixel(x, y) == colour(15);
    }
  }
  EXPECT_TRUE(letters) << "no note at the picture's foot";
  EXPECT_EQ(WindowPixel(0, 239), 0u);
  EXPECT_EQ(WindowPixel(100, 100), colour(7));
  EXPECT_TRUE(game->services.screen.pixels == before) << "the game's screen holds the note";
  const auto files = FilesIn(folders.dir / "pictures" / "zododuri");
  EXPECT_EQ(files.size(), 1u);
  // The note goes again: the whole picture is the game's once more.
  bool gone = false;
  for (int i = 0; i < 400 && !gone; ++i) {
    DelayTicks(*game, 1);
    gone = WindowPixel(0, 239) == colour(7);
  }
  EXPECT_TRUE(gone) << "the note stays";
}

// The author's view (--trace): F2 shows a panel of the game's lines in a strip at the window's
// right, in the host's letters, and the picture keeps to the rest of the window; the game sees
// neither the key nor the panel. Without a view F2 is the game's key as it always was.
TEST_F(SdlComfortsTest, F2ShowsTheAuthorsViewBesideThePictureOnlyWhenTheProgramOffersIt) {
  FixtureGame fixture;
  fixture.WriteText(
      "DATA\\TOWN.MAP",
      "!TILESET\n-1, \"DATA\\T.IMG\"\n!FARM\n!NPC\n!NPSCRIPT 4, 3\n!ENDSCRIPT\n#NPC\n"
      "!TOWN\n!NPC\n!NPSCRIPT 9, 9\n!ENDSCRIPT\n!NPSCRIPT 4, 3\n@WRITE 1, 1, \"HI\"\n!ENDSCRIPT\n#NPC\n");
  Open("");
  game->services.files.gameDir = fixture.dir;
  game->state.mapFile = "DATA\\TOWN.MAP";
  game->state.mapSection = "!TOWN";
  game->state.heroX = 4;
  game->state.heroY = 4;
  game->state.facing = kNorth;
  game->state.values["GATE"] = -2;
  game->map.mapGrid[4 * kMapColumns + 4] = -7;
  game->services.screen.pixels.fill(7);
  game->services.screen.changed = true;
  const Frame before = game->services.screen.pixels;
  std::vector<std::string> gathered;
  host->SetAuthorView({[&] { return gathered = AuthorViewLines(*game); }});
  const auto colour = [](int index) {
    const Rgb c = DefaultPalette()[index];
    return static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
  };
  const auto showsPanel = [&] { return WindowPixel(319, 0) == colour(1); };
  const auto presentUntil = [&](const auto& shown) {
    for (int i = 0; i < 200 && !shown(); ++i) DelayTicks(*game, 1);
    return shown();
  };

  SimulateKey(Key("F2"));
  SimulateKey(Key("Down"));
  EXPECT_EQ(TakeKeys(), std::vector<std::string>{kKeyDown}) << "the game saw F2";
  ASSERT_TRUE(presentUntil(showsPanel)) << "no panel at the window's right";
  EXPECT_EQ(gathered, (std::vector<std::string>{"MAP  !TOWN", "FILE DATA\\TOWN.MAP", "CELL 4,4 FACING NORTH",
                                                "TILE -7 WALKS", "FACES !NPSCRIPT 4,3 (LINE 12)", "VALUES",
                                                " GATE = -2"}));
  // The window shows those lines as the host's letters draw them, and the picture, whole, in the
  // rest: no pixel of it under the panel.
  const PanelPixels panel = DrawPanelLines(gathered);
  const int strip = std::min(panel.width, 160);
  const PictureRect picture = PlacePicture(320 - strip, 240);
  EXPECT_LE(picture.x + picture.w, 320 - strip);
  int wrong = 0;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      std::uint32_t expected = 0;
      if (x >= 320 - strip && y < panel.height) {
        expected = colour(panel.pixels[y * panel.width + x - (320 - strip)]);
      } else if (x >= picture.x && x < picture.x + picture.w && y >= picture.y && y < picture.y + picture.h) {
        expected = colour(7);
      }
      wrong += WindowPixel(x, y) != expected;
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels of the window that are neither the picture nor the panel";
  EXPECT_TRUE(game->services.screen.pixels == before) << "the game's screen holds the panel";

  // F2 again hides it: the whole window is the picture once more.
  SimulateKey(Key("F2"));
  EXPECT_TRUE(TakeKeys().empty());
  EXPECT_TRUE(presentUntil([&] { return WindowPixel(319, 0) == colour(7); })) << "the panel stays";

  // A run that offers no view: F2 goes to the game, and the window is the picture alone.
  host->SetAuthorView({});
  SimulateKey(Key("F2"));
  EXPECT_EQ(TakeKeys(), std::vector<std::string>{ExtendedKey(kScanF1 + 1)});
  for (int i = 0; i < 20; ++i) DelayTicks(*game, 1);
  EXPECT_EQ(WindowPixel(319, 0), colour(7));
  EXPECT_TRUE(game->services.screen.pixels == before);
}

// What the view says of the person faced and the values, as the game stands.
TEST(AuthorViewLines, FindTheFacedPersonInTheCurrentMapAndCutLongLists) {
  FixtureGame fixture;
  fixture.WriteText("DATA\\TOWN.MAP",
                    "!FARM\n!NPC\n!NPSCRIPT 4, 3\n!ENDSCRIPT\n#NPC\n!TOWN\n!NPC\n!NPSCRIPT 5,4\n#NPC\n");
  const struct {
    const char* name;
    std::string section, facing;
    std::string expected;  // the fifth line
  } cases[] = {
      {"a person in front", "!TOWN", kEast, "FACES !NPSCRIPT 5,4 (LINE 8)"},
      {"nobody in front", "!TOWN", kNorth, "FACES NOBODY"},
      {"the person of another map", "!FARM", kNorth, "FACES !NPSCRIPT 4,3 (LINE 3)"},
      {"no such map", "!NOWHERE", kEast, "FACES NOBODY"},
  };
  for (const auto& c : cases) {
    Game game;
    game.services.files.gameDir = fixture.dir;
    game.state.mapFile = "DATA\\TOWN.MAP";
    game.state.mapSection = c.section;
    game.state.heroX = 4;
    game.state.heroY = 4;
    game.state.facing = c.facing;
    const auto lines = AuthorViewLines(game);
    ASSERT_GE(lines.size(), 6u) << c.name;
    EXPECT_EQ(lines[4], c.expected) << c.name;
    EXPECT_EQ(lines[5], "NO VALUES SET") << c.name;
  }
  Game many;
  for (int i = 0; i < 100; ++i) {
    std::string name = "V";
    name += std::to_string(1000 + i);
    name.append(40, 'X');
    many.state.values[name] = 1;
  }
  const auto lines = AuthorViewLines(many);
  EXPECT_EQ(lines.size(), kAuthorViewLines);
  EXPECT_EQ(lines.back(), "...");
  for (const auto& line : lines) EXPECT_LE(line.size(), kAuthorViewColumns) << line;
}

TEST_F(SdlComfortsTest, TheWindowShowsTheGamesNameAndThePointerHidesWhileKeysArePressed) {
  Open("", "corked - Zododuri");
  EXPECT_EQ(WindowTitle(), "corked - Zododuri");
  SimulateKey(Key("A", "a"));
  TakeKeys();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  SDL_PushEvent(&motion);
  EXPECT_TRUE(TakeKeys().empty());
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  SimulateKey(Key("Up"));
  TakeKeys();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

// Whole runs of the program in a window. The intro draws the dialog box, so its screen shows
// whether the key before it arrived, and the wait for a key after it ends the game (the fixture
// has no title screen) should anything more reach it.
struct WindowRun {
  int status = -1;
  std::string err;
  Frame screen{};
};

WindowRun RunInWindow(const FixtureGame& fixture, std::vector<std::string> extraArgs, int closeAfterMs) {
  const auto shot = fixture.dir / "end.raw";
  std::vector<std::string> args = {"zododuri", "--game", fixture.dir.string(), "--scale",
                                   "1",        "--mute", "--screenshot",       shot.string()};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  SimulateWindowClose(closeAfterMs);
  WindowRun run;
  testing::internal::CaptureStdout();
  const RunResult result = RunZododuri(args, shot);
  testing::internal::GetCapturedStdout();
  run.status = result.status;
  run.err = result.err;
  run.screen = result.screen;
  std::filesystem::remove(shot);
  return run;
}

struct BoxFixture : FixtureGame {
  BoxFixture() { WriteIntro("@DIALOGBOX"); }
};

TEST(SdlGame, ABoundKeyAndAPadButtonPlayAsTheKeyTheyStandFor) {
  UseDummyDrivers();
  BoxFixture fixture;
  const RunResult headless = fixture.Run("ENTER\n");
  ASSERT_EQ(headless.status, 0) << headless.err;
  ASSERT_NE(headless.screen, Frame{}) << "the dialog box is drawn";
  fixture.WriteBytes("bound.conf", "bind.enter = J\n");
  fixture.WriteBytes("pad.conf", "pad.a = none\npad.y = enter\n");

  SimulateKey(Key("Return"), 400);
  const WindowRun plain = RunInWindow(fixture, {}, 1500);
  SimulateKey(Key("J", "j"), 400);
  const WindowRun bound = RunInWindow(fixture, {"--config", fixture.PathOf("bound.conf").string()}, 1500);
  // The pad is plugged in before the window opens and its Y pressed 400 ms later.
  SDL_InitSubSystem(SDL_INIT_JOYSTICK);
  VirtualPad pad;
  ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
  SDL_AddTimer(
      400,
      [](Uint32, void* p) -> Uint32 {
        static_cast<VirtualPad*>(p)->Button(SDL_CONTROLLER_BUTTON_Y, true);
        return 0;
      },
      &pad);
  const WindowRun padded = RunInWindow(fixture, {"--config", fixture.PathOf("pad.conf").string()}, 1500);
  pad.Forget();  // the window's end quit SDL, which took the virtual pad away with it
  const struct {
    const char* name;
    const WindowRun& run;
  } runs[] = {{"Return", plain}, {"J bound to Enter", bound}, {"the pad's Y as Enter", padded}};
  for (const auto& r : runs) {
    EXPECT_EQ(r.run.status, 0) << r.name << ": " << r.run.err;
    EXPECT_EQ(r.run.err, "") << r.name;
    EXPECT_EQ(r.run.screen, headless.screen) << r.name;
  }
}

TEST(SdlGame, ASettingsFileWithEveryKeyWarnsOfItsBadLinesAndTheGamePlays) {
  UseDummyDrivers();
  BoxFixture fixture;
  const RunResult headless = fixture.Run("ENTER\n");
  std::string conf =
      "scale = 2\nfullscreen = false\nmute = true\nvolume = 40\naspect = 1:1\nscaling = sharp\n"
      "screenshot_scale = 2\nbind.up = W\nbind.down = S\nbind.left = A\nbind.right = D\nbind.enter = J\n"
      "bind.space = K\nbind.escape = L\npad.stick = none\n";
  for (const char* button : PadButtonNames()) conf += std::string("pad.") + button + " = none\n";
  conf += "colour = blue\nvolume = loud\n";
  const int lines = static_cast<int>(std::count(conf.begin(), conf.end(), '\n'));
  fixture.WriteBytes("every.conf", conf);
  const std::string file = fixture.PathOf("every.conf").string();
  SimulateKey(Key("J", "j"), 400);
  const WindowRun run = RunInWindow(fixture, {"--config", file}, 1500);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "zododuri: " + file + ":" + std::to_string(lines - 1) +
                ": colour: no such setting; the line is ignored (zododuri --print-config lists them)\n"
                "zododuri: " +
                file + ":" + std::to_string(lines) +
                ": volume: \"loud\" is not a whole number from 0 to 100; 40 is used\n");
  EXPECT_EQ(run.screen, headless.screen) << "J played as Enter";
}

TEST(SdlGame, PrintScreenSavesTheHeadlessShotOfThatMomentAndTheGameNeverSeesIt) {
  UseDummyDrivers();
  BoxFixture fixture;
  const auto shot = fixture.dir / "shot.png";
  const RunResult headless = fixture.Run("ENTER\nSHOT " + shot.string() + "\n");
  ASSERT_EQ(headless.status, 0) << headless.err;
  ScopedEnv env;
  env.Set("XDG_PICTURES_DIR", (fixture.dir / "pictures").string());
  fixture.WriteBytes("shots.conf", "screenshot_scale = 3\n");
  SimulateKey(Key("Return"), 400);
  SimulateKey(Key("PrintScreen"), 1000);
  const WindowRun run = RunInWindow(fixture, {"--config", fixture.PathOf("shots.conf").string()}, 1700);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.screen, headless.screen) << "the game is still at its wait for a key";
  const auto files = FilesIn(fixture.dir / "pictures" / "zododuri");
  ASSERT_EQ(files.size(), 2u);
  // zododuri-DATE-TIME-x3.png sorts before zododuri-DATE-TIME.png.
  EXPECT_EQ(ReadFile(files[1]), ReadFile(shot)) << files[1];
  EXPECT_TRUE(files[0].string().ends_with("-x3.png")) << files[0];
  EXPECT_EQ(PngSize(ReadFile(files[0])), std::pair(960, 720)) << "three times, each row 1.2 times as tall";
}

}  // namespace

namespace {

// While another window has the focus, a timed wait holds: the game's clock stops with it (the
// wait lasts as long on the game's clock, longer on the wall's), unless the settings say never.
TEST_F(SdlComfortsTest, ATimedWaitHoldsWhileTheWindowHasNoFocus) {
  for (const char* setting : {"unfocused = timed", "unfocused = never"}) {
    Open(setting);
    const double clockBefore = ReadClock(game->services);
    const auto wallBefore = std::chrono::steady_clock::now();
    // The focus is lost before the wait begins, so a loaded machine that runs the test's timers
    // late can only make the hold longer, never see the loss and the regain in one pump.
    SimulateFocus(false);
    SimulateFocus(true, 700);
    DelaySeconds(*game, 1);
    const double played = ReadClock(game->services) - clockBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    if (std::string(setting) == "unfocused = timed") {
      EXPECT_GE(wall - played, 0.4) << "the game's clock ran on while the window had no focus";
    } else {
      EXPECT_LT(wall - played, 0.3) << "held though the settings say never";
    }
    TearDown();
  }
}

}  // namespace

namespace {

// F1 and a gamepad's Back open the port's menu, which holds the game: no key of the menu's
// reaches it, and its clock stops while the menu is open (Escape, or the pad's B, closes it).
TEST_F(SdlComfortsTest, F1AndAPadsBackOpenTheMenuWhichHoldsTheGame) {
  Open("");
  VirtualPad pad;
  ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
  TakeKeys();
  for (const bool byPad : {false, true}) {
    const double clockBefore = ReadClock(game->services);
    const auto wallBefore = std::chrono::steady_clock::now();
    if (byPad) {
      pad.Button(SDL_CONTROLLER_BUTTON_BACK, true);
      SDL_AddTimer(
          600,
          [](Uint32, void* p) -> Uint32 {
            static_cast<VirtualPad*>(p)->Button(SDL_CONTROLLER_BUTTON_BACK, false);
            static_cast<VirtualPad*>(p)->Button(SDL_CONTROLLER_BUTTON_B, true);
            return 0;
          },
          &pad);
    } else {
      SimulateKey(Key("F1"));
      SimulateKey(Key("Down"), 300);    // moves the menu's cursor, not the game's
      SimulateKey(Key("Escape"), 600);  // closes the menu
    }
    EXPECT_EQ(TakeKeys(), std::vector<std::string>{}) << (byPad ? "pad" : "keys");
    const double played = ReadClock(game->services) - clockBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    EXPECT_GE(wall - played, 0.4) << "the game's clock ran on under the menu";
    if (byPad) pad.Button(SDL_CONTROLLER_BUTTON_B, false);
    TakeKeys();
  }
}

}  // namespace

namespace {

// The menu's save slot is the game's at once: the window hands the choice to the program.
// The menu opened again shows what it changed before: two steps of the volume down in two
// openings leave it at 80, and the aspect changed twice is 4:3 again.
TEST(SdlMenu, TheMenuOpenedAgainStartsFromWhatItChanged) {
  UseDummyDrivers();
  FixtureGame fixture;
  fixture.WriteIntro("@DIALOGBOX");
  const std::filesystem::path config = fixture.dir / "zododuri.conf";
  std::ofstream(config) << "# the player's\n";
  int at = 200;
  // VOLUME one step down, ASPECT changed, back; again.
  for (const char* name : {"F1", "Down", "Left", "Down", "Down", "Down", "Right", "Escape", "F1", "Down",
                           "Left", "Down", "Down", "Down", "Right", "Escape"}) {
    SimulateKey(Key(name), at += 60);
  }
  SimulateWindowClose(at + 400);
  testing::internal::CaptureStdout();
  const RunResult run = RunZododuri(
      {"zododuri", "--game", fixture.dir.string(), "--scale", "1", "--mute", "--config", config.string()},
      "");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(run.status, 0) << run.err;
  std::ifstream in(config);
  const std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(settings, "# the player's\nvolume = 80\naspect = 4:3\nscaling = smooth\n");
}

TEST(SdlMenu, ASlotChosenInTheMenuIsHandedToTheProgram) {
  UseDummyDrivers();
  SdlOptions options(1, false, true);
  std::vector<int> chosen;
  options.chooseSlot = [&chosen](int slot) { chosen.push_back(slot); };
  options.slotName = [](int slot) { return slot == 2 ? "MEADOW, 12-25 10:00" : "EMPTY"; };
  auto host = MakeSdlHost(options);
  auto game = std::make_unique<Game>();
  game->services.host = host.get();
  OpenScreen(game->services.screen);
  SimulateKey(Key("F1"));
  SimulateKey(Key("Up"), 100);
  SimulateKey(Key("Up"), 150);  // SAVE SLOT
  SimulateKey(Key("Right"), 200);
  SimulateKey(Key("Escape"), 300);
  EXPECT_EQ(PollKey(game->services), "") << "a key of the menu's reached the game";
  EXPECT_EQ(chosen, std::vector<int>{2});
  game.reset();
  host.reset();
}

}  // namespace
