// Speech in the window, on SDL's dummy video driver and its disk audio driver, whose file holds
// every sample the window's audio device played: the built-in voice mixed with the speaker's
// square wave, a new line cutting off the one before, the speech keys, the blocked step's cue,
// and speech off leaving the output as it always was.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "backends/sdl/sdl_host.h"
#include "backends/sdl/sdl_simulate.h"
#include "backends/sdl/sdl_voice.h"
#include "host/pc_keys.h"
#include "services/keyboard.h"
#include "services/screen.h"
#include "services/services.h"
#include "services/sound.h"
#include "support/fixture.h"
#include "support/scoped_env.h"

namespace {

namespace fs = std::filesystem;

// The speaker's square wave at full volume is made of these heights only.
constexpr int kWaveHeight = 4000;
constexpr int kRate = 44100;

struct Played {
  bool opened = false;  // the device was opened: the file exists
  std::vector<std::int16_t> samples;
  // Samples the square wave cannot make: speech, or a cue.
  long long Spoken(std::size_t from = 0, std::size_t to = SIZE_MAX) const {
    const std::size_t end = std::min(to, samples.size());
    if (from >= end) return 0;
    const auto first = samples.begin() + static_cast<std::ptrdiff_t>(from);
    return std::count_if(first, samples.begin() + static_cast<std::ptrdiff_t>(end), [](std::int16_t v) {
      const int height = std::abs(v);
      return height != 0 && height != kWaveHeight;
    });
  }
  long long Wave() const {
    return std::count_if(samples.begin(), samples.end(),
                         [](std::int16_t v) { return std::abs(v) == kWaveHeight; });
  }
  int Loudest() const {
    int most = 0;
    for (std::int16_t v : samples) most = std::max(most, std::abs(static_cast<int>(v)));
    return most;
  }
};

class SdlSpeechTest : public testing::Test {
 protected:
  void SetUp() override {
    env.Set("SDL_VIDEODRIVER", "dummy").Set("SDL_AUDIODRIVER", "disk").Set("SDL_DISKAUDIOFILE", out.string());
  }
  void Open(bool speech, VoiceChoice voice = VoiceChoice::BuiltIn) {
    fs::remove(out);
    SdlOptions options(1, false, false);
    options.settings.speech = speech;
    options.settings.voice = voice;
    host = MakeSdlHost(options);
    game = std::make_unique<Services>();
    game->host = host.get();
    OpenScreen(game->screen);
  }
  void Wait(double seconds) {
    KeyBuffer none;
    host->SleepUntil(host->Now() + seconds, none);
  }
  // Closes the window (and its device) and reads what the device played.
  Played Close() {
    game.reset();
    host.reset();
    Played played;
    std::ifstream in(out, std::ios::binary);
    played.opened = in.is_open();
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    played.samples.resize(bytes.size() / 2);
    if (!played.samples.empty()) std::memcpy(played.samples.data(), bytes.data(), played.samples.size() * 2);
    return played;
  }

  FixtureGame folder;  // a temporary folder for the output
  fs::path out = folder.dir / "played.raw";
  ScopedEnv env;
  std::unique_ptr<Host> host;
  std::unique_ptr<Services> game;
};

#define NEED_BUILT_IN_VOICE() \
  if (!HasBuiltInVoice()) GTEST_SKIP() << "this program was built without its own voice"

// A tone, then a line: the tone's wave is played as ever and the voice beside it; with speech
// off the same calls play the wave alone, and a line alone opens no device at all.
TEST_F(SdlSpeechTest, TheBuiltInVoiceIsMixedWithTheSpeakersWaveAndSpeechOffIsSilent) {
  NEED_BUILT_IN_VOICE();
  for (const bool speech : {true, false}) {
    Open(speech);
    PlayTone(*game, 440, 2);  // two ticks, 0.11 s
    Wait(0.2);                // played out: the voice comes after it
    host->Speak("The well stone is to the north.");
    Wait(1.5);
    const Played played = Close();
    EXPECT_GT(played.Wave(), 0.1 * kRate) << speech;
    if (speech) {
      EXPECT_GT(played.Spoken(), kRate / 4) << "too little was said";
    } else {
      EXPECT_EQ(played.Spoken(), 0) << "speech off played more than the wave";
    }
  }
  Open(false);
  host->Speak("Nothing is said.");
  host->Cue(SpeechCue::BlockedStep);
  Wait(0.3);
  EXPECT_FALSE(Close().opened) << "speech off opened the audio device";
}

// With no speech service answering, the built-in voice speaks: without a word for `auto`, with
// one line on standard error for a `service` the player asked for.
TEST_F(SdlSpeechTest, WithNoServiceTheBuiltInVoiceSpeaks) {
  NEED_BUILT_IN_VOICE();
  env.Set("SPEECHD_ADDRESS", "unix_socket:" + (folder.dir / "no-service").string());
  const struct {
    VoiceChoice voice;
    std::string warning;
  } cases[] = {
      {VoiceChoice::Auto, ""},
      {VoiceChoice::Service, "the speech service does not answer"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    Open(true, c.voice);
    host->Speak("Is anyone there?");
    Wait(1.5);
    const Played played = Close();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_GT(played.Spoken(), kRate / 4) << c.warning;
    if (c.warning.empty()) {
      EXPECT_EQ(err.find("zododuri:"), std::string::npos) << err;
    } else {
      EXPECT_NE(err.find("zododuri: " + c.warning), std::string::npos) << err;
      EXPECT_NE(err.find("the built-in voice speaks"), std::string::npos) << err;
    }
  }
}

// A new line cuts off what is still being said: a long line followed at once by a short one
// ends as soon as the short one does.
TEST_F(SdlSpeechTest, ANewLineCutsOffTheOneBefore) {
  NEED_BUILT_IN_VOICE();
  const std::string longLine =
      "This line is long enough to take several seconds to say: it tells of the village, the well, "
      "the stone beside it, the road to the east and the hills beyond the river.";
  Open(true);
  host->Speak(longLine);
  Wait(0.5);
  host->Speak("Yes.");
  Wait(3);
  const Played cut = Close();
  EXPECT_GT(cut.Spoken(), 0);
  EXPECT_EQ(cut.Spoken(2 * kRate), 0) << "the long line went on";
  Open(true);
  host->Speak(longLine);
  Wait(3);
  EXPECT_GT(Close().Spoken(2 * kRate), kRate / 4) << "the long line alone is no longer than two seconds";
}

// The blocked step's cue: a short soft tone, quieter than the speaker's wave, only with speech on.
TEST_F(SdlSpeechTest, TheBlockedStepCueIsAShortSoftTone) {
  NEED_BUILT_IN_VOICE();  // a build without voices (Windows) has no speech to test
  Open(true);
  host->Cue(SpeechCue::BlockedStep);
  Wait(0.5);
  const Played played = Close();
  EXPECT_GT(played.Spoken(), 0.05 * kRate);
  EXPECT_LT(played.Spoken(), 0.1 * kRate);
  EXPECT_LT(played.Loudest(), kWaveHeight);
}

// With speech on, F3 says the description and F4 the last line again, and the game gets neither
// key; with speech off both are the game's keys as ever.
TEST_F(SdlSpeechTest, TheSpeechKeysAreTheWindowsOnlyWithSpeechOn) {
  NEED_BUILT_IN_VOICE();
  SimulatedKey f3, f4;
  f3.sdlName = "F3";
  f4.sdlName = "F4";
  int asked = 0;
  for (const bool speech : {true, false}) {
    Open(speech);
    host->SetNarration(Narration{[&asked] {
      ++asked;
      return std::string("Village, by the well");
    }});
    SimulateKey(f3);
    EXPECT_EQ(PollKey(*game), speech ? "" : ExtendedKey(kScanF1 + 2)) << speech;
    EXPECT_EQ(asked, 1) << "speech off asked for the description";
    Wait(2);  // the description is said
    SimulateKey(f4);
    EXPECT_EQ(PollKey(*game), speech ? "" : ExtendedKey(kScanF1 + 3)) << speech;
    Wait(1.5);
    const Played played = Close();
    if (speech) {
      EXPECT_GT(played.Spoken(0, 2 * kRate), kRate / 4) << "the description was not said";
      EXPECT_GT(played.Spoken(2 * kRate), kRate / 4) << "F4 did not say it again";
    }
  }
}

// The program with speech from the command line and from the port's menu: --speak turns it on
// (the menu then turns it off), and without it the menu turns it on and the window says so; the
// settings file keeps the choice. With speech never on, nothing is played at all.
TEST_F(SdlSpeechTest, SpeakAndThePortsMenuTurnSpeechOnAndOff) {
  NEED_BUILT_IN_VOICE();
  FixtureGame fixture;
  fixture.WriteIntro("@DIALOGBOX");
  const fs::path config = fixture.dir / "zododuri.conf";
  const auto run = [&](std::vector<std::string> extra, bool toggle) {
    fs::remove(out);
    std::ofstream(config) << "voice = builtin\n";
    std::vector<std::string> args = {"zododuri", "--game", fixture.dir.string(), "--scale",
                                     "1",        "--mute", "--config",           config.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    if (toggle) {
      // F1, up to SPEECH (from RESUME, past QUIT and SAVE SLOT), change it, and back to the game.
      int at = 200;
      for (const char* name : {"F1", "Up", "Up", "Up", "Return", "Escape"}) {
        SimulatedKey key;
        key.sdlName = name;
        SimulateKey(key, at += 100);
      }
    }
    SimulateWindowClose(2500);
    testing::internal::CaptureStdout();
    const RunResult result = RunZododuri(args, "");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.status, 0) << result.err;
    std::ifstream in(config);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(run({"--speak"}, true), "voice = builtin\nspeech = off\n");
  EXPECT_EQ(run({}, true), "voice = builtin\nspeech = on\n");
  Played played = Close();
  EXPECT_GT(played.Spoken(), kRate / 4) << "SPEECH ON was not said";
  run({}, false);
  EXPECT_FALSE(Close().opened) << "the game's silent run opened the audio device";
}

}  // namespace
