// The window's waits sleep until something can change, yet take every key: keys pressed one at
// a time at a player's pace, at random moments of real time, during the key waits, the title
// menu, exploration and the status menu, all reach the game. The exploration loop flushes the
// keyboard right after each poll, so a wait that slept past a key there and then reported an
// empty keyboard would lose it. Run on SDL's dummy drivers, the keys coming from SDL's timer
// thread as the window system's would. And the speaker's device is open only while it sounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "backends/sdl/sdl_host.h"
#include "backends/sdl/sdl_simulate.h"
#include "backends/sdl/sdl_speaker.h"
#include "flow/flow.h"
#include "support/fixture.h"
#include "support/map_grid.h"
#include "support/run_end.h"
#include "support/scoped_env.h"
#include "support/seed.h"
#include "world/game.h"

namespace {

constexpr int kStartX = 2, kStartY = 10;

// A title with NEW GAME and QUIT rows, a 20 x 12 meadow without edges' exits or battles, the
// hero at (2, 10).
void WriteGame(const FixtureGame& g) {
  g.AddFont();
  g.WriteIntro("@DELAY-A,5");
  g.WriteText("DATA\\STARTUP\\TITLE.SPT", "!STARTSCRIPT\n@WRITE,10,12,\"NEW GAME\"\n!ENDSCRIPT\n");
  g.WriteSolidImage("DATA\\STARTUP\\CURSOR.SPR", 10, 9, 14);
  g.WriteText("DATA\\STARTUP\\DIBEGIN.SPT",
              "!STARTSCRIPT\n@INIT\n@INITMAP,DATA\\MAPS\\WORLD.MAP,MEADOW\n@DRAWMAP\n!ENDSCRIPT\n");
  g.WriteText("DATA\\STARTUP\\DATINIT.DAT", "30,30\n10,10\n12,7\n9,3," + std::to_string(kStartX) + "," +
                                                std::to_string(kStartY) +
                                                "\nNORTH\n\"COKE\",\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n");
  g.WriteSolidImage("DATA\\TILES\\GRASS.TIL", 16, 16, 2);
  for (const char* facing : {"NORTH", "EAST", "SOUTH", "WEST"}) {
    const std::string base = std::string("DATA\\SPRITES\\JON") + facing;
    g.WriteMaskedPair(base + ".SPR", base + ".MSK", 16, 16, std::vector<std::uint8_t>(256, 50));
  }
  const std::string grid = MapGridText(-1);
  g.WriteText("DATA\\MAPS\\WORLD.MAP", "!TILESET\n-1,DATA\\TILES\\GRASS.TIL\n!MEADOW\n" + grid +
                                           "!FIGHTING,0\n!NORTH,\"\"\n!EAST,\"\"\n!SOUTH,\"\"\n!WEST,\"\"\n");
  g.WriteSolidImage("DATA\\SPRITES\\COKE.BAN", 32, 32, 6);
}

// Keys on a timeline: each phase of the game gets its keys at random moments inside a stretch
// of time that the phase surely spans, at least `kGapMs` apart, so no two fall in one pass of a
// loop (an exploration pass takes two ticks, about 110 ms).
class Timeline {
 public:
  static constexpr int kGapMs = 250;
  explicit Timeline(unsigned seed) : random_(seed) {}

  // `count` presses of `key` in the next `spanMs`, then the time runs on past the stretch.
  void Press(const char* key, int count, int spanMs) {
    const int slack = spanMs - count * kGapMs;
    std::uniform_int_distribution<int> jitter(0, slack > 0 ? slack / count : 0);
    for (int i = 0; i < count; ++i) {
      at_ += jitter(random_);
      SimulatedKey k;
      k.sdlName = key;
      SimulateKey(k, at_);
      at_ += kGapMs;
    }
  }
  // Time in which no key is pressed: effects that flush the keyboard, as the game means them to.
  void Pause(int ms) { at_ += ms; }
  int Now() const { return at_; }

 private:
  std::mt19937 random_;
  int at_ = 0;
};

TEST(SdlWaits, KeysPressedAtRandomMomentsAreAllTaken) {
  SetEnvironment("SDL_VIDEODRIVER", "dummy");
  SetEnvironment("SDL_AUDIODRIVER", "dummy");
  const unsigned seed = TestSeed();
  SCOPED_TRACE(SeedTrace(seed));
  FixtureGame fixture;
  WriteGame(fixture);
  auto host = MakeSdlHost(SdlOptions{1, false, true});
  auto game = std::make_unique<Game>();
  game->services.host = host.get();
  game->services.files.gameDir = fixture.dir;
  WireGame(*game);

  Timeline keys(seed);
  keys.Pause(200);
  keys.Press("Return", 1, 600);  // the first wait for a key
  keys.Pause(600);               // the introduction's delay of five ticks
  keys.Press("Return", 1, 600);  // the wait for a key after it
  keys.Pause(200);
  // The title menu: a lost Down leaves NEW GAME chosen below; a lost Up chooses QUIT.
  keys.Press("Down", 1, 500);
  keys.Press("Up", 1, 500);
  keys.Press("Return", 1, 500);
  keys.Pause(600);  // the new game's map is drawn
  keys.Press("Right", 8, 8 * 400);
  keys.Press("Up", 4, 4 * 400);
  keys.Press("Escape", 1, 400);
  keys.Pause(1600);  // the status menu's wipe flushes the keyboard as it goes
  // ITEMS, SKILLS, BACK: a lost key chooses another entry than BACK.
  keys.Press("Down", 2, 1000);
  keys.Press("Up", 1, 500);
  keys.Press("Down", 1, 500);
  keys.Press("Return", 1, 500);
  keys.Pause(600);
  keys.Press("Left", 3, 3 * 400);
  keys.Press("Down", 2, 2 * 400);
  keys.Pause(400);
  SimulateWindowClose(keys.Now());

  const RunEnd end = RunToEnd([&] { RunProgram(*game); });
  EXPECT_EQ(end.status, 0) << end.failure;
  // Each arrow moved the hero one cell: none was lost.
  EXPECT_EQ(game->state.heroX, kStartX + 8 - 3);
  EXPECT_EQ(game->state.heroY, kStartY - 4 + 2);
  EXPECT_EQ(game->state.facing, "SOUTH");
}

// On the game's clock, given to the speaker: tones that follow each other keep the device; a
// silence of some seconds after everything has played releases it, and the next tone opens it
// again.
TEST(SdlSpeaker, TheDeviceIsOpenWhileTonesPlayAndReleasedInSilence) {
  SetEnvironment("SDL_AUDIODRIVER", "dummy");
  ASSERT_EQ(SDL_Init(0), 0);
  Speaker speaker;
  StartSpeaker(speaker);
  ASSERT_TRUE(speaker.available);
  EXPECT_EQ(speaker.device, 0u) << "no device before the first tone";
  QueueTone(speaker, 440, 0.5, 10, 10);
  const SDL_AudioDeviceID first = speaker.device;
  ASSERT_NE(first, 0u);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(first), SDL_AUDIO_PLAYING);
  const double played = speaker.queuedUntil;
  EXPECT_GT(played, 10.5);
  QueueTone(speaker, 0, 0.1, 10.5, 10.5);  // a rest
  QueueTone(speaker, 523, 0.5, 10.6, 10.6);
  EXPECT_EQ(speaker.device, first);
  ReleaseSpeakerWhenSilent(speaker, speaker.queuedUntil + 1);
  EXPECT_EQ(speaker.device, first) << "a pause between a menu's tones keeps the device";
  ReleaseSpeakerWhenSilent(speaker, speaker.queuedUntil + 3);
  EXPECT_EQ(speaker.device, 0u);
  QueueTone(speaker, 440, 0.2, 30, 30);
  EXPECT_NE(speaker.device, 0u);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(speaker.device), SDL_AUDIO_PLAYING);
  StopSpeaker(speaker);
  SDL_Quit();
}

}  // namespace
