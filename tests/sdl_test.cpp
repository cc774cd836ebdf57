// The SDL window's host, run on SDL's dummy video and audio drivers: key codes, the type-ahead
// buffer, the close button, tones, a whole fixture game, and the picture's placement.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "flow/flow.h"
#include "world/game.h"
#include "host/fatal_screen.h"
#include "host/sdl/sdl_display.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/sdl_simulate.h"
#include "support/fixture.h"

namespace {

void UseDummyDrivers() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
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
      {Key("F1"), ExtendedKey(59)},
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
  const auto statusOf = [](const std::function<void()>& wait) {
    try {
      wait();
    } catch (const ProgramEnd& end) {
      return end.status;
    }
    return -1;
  };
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
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  SimulateKey(Key("Return"), 500);  // the wait for a key before the intro
  SimulateWindowClose(3000);        // the wait for a key after it
  testing::internal::CaptureStderr();
  const int status = ZododuriMain(static_cast<int>(argv.size()), argv.data());
  const std::string err = testing::internal::GetCapturedStderr();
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
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  SimulateKey(Key("Return"), 300);
  SimulateKey(Key("Space", " "), 1200);
  testing::internal::CaptureStderr();
  const int status = ZododuriMain(static_cast<int>(argv.size()), argv.data());
  const std::string err = testing::internal::GetCapturedStderr();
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

}  // namespace
