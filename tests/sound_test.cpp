// The speaker through the headless host: the game's tune and the tune files of a story game as
// the --audio-out WAV records them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include "backends/headless/headless_host.h"
#include "services/services.h"
#include "support/explore_fixture.h"
#include "support/fixture.h"

namespace {

// The tune as written for the game, the expected data of these tests.
const char* const kTune[] = {
    "T80 L8 O3 MN",
    "O4 C O3 G O4 C4 D32 D#16. D32 D#16. C32 G8.",
    "D#16 F G G#16 G16 F16 D#16 D G F16 D#16 D16 D#16",
    "O4 C O3 G O4 C4 D32 D#16. D32 D#16. C32 G8.",
    "D#16 F G G#16 G16 F16 D#16 D# D C4",
    "D32 D D D# D16. C32 D D# F4",
    "D#32 F G D D16 D#16 F16 D#16 D#16 D16 D16 C16 O3 B",
    "O4 D32 D D D# D16. C32 D D# F4",
    "D#32 F G G#16 G16 F16 D#16 D# D C4",
};

constexpr int kRate = 44100;

struct Note {
  int hz;
  double seconds;  // the whole note, its sounding part and the rest after it
};

// What the tune should sound like, read word by word: equal temperament with the A of octave 2
// at 440 Hz, a 1/n note lasting 240 / (tempo n) seconds, each dot adding half again.
std::vector<Note> ExpectedNotes() {
  int tempo = 120, length = 4, octave = 4;
  std::vector<Note> notes;
  for (const char* text : kTune) {
    std::istringstream words(text);
    for (std::string w; words >> w;) {
      if (w == "MN") continue;
      if (w[0] == 'T') tempo = std::stoi(w.substr(1));
      if (w[0] == 'L') length = std::stoi(w.substr(1));
      if (w[0] == 'O') octave = std::stoi(w.substr(1));
      if (w[0] < 'A' || w[0] > 'G') continue;
      static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};
      int semitone = kSemitone[w[0] - 'A'];
      std::size_t i = 1;
      if (i < w.size() && w[i] == '#') semitone += 1, ++i;
      int n = length;
      if (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) {
        std::size_t used = 0;
        n = std::stoi(w.substr(i), &used);
        i += used;
      }
      double seconds = 240.0 / (tempo * n);
      for (; i < w.size() && w[i] == '.'; ++i) seconds *= 1.5;
      const double hz = 440.0 * std::pow(2.0, octave - 2 + (semitone - 9) / 12.0);
      notes.push_back({static_cast<int>(std::lround(hz)), seconds});
    }
  }
  return notes;
}

struct Wav {
  int rate = 0, channels = 0, bits = 0;
  std::vector<std::int16_t> samples;
};

Wav ReadWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wav wav;
  if (b.size() < 44) return wav;
  const auto word = [&](std::size_t at) { return b[at] | (b[at + 1] << 8); };
  wav.channels = word(22);
  wav.rate = word(24) | (word(26) << 16);
  wav.bits = word(34);
  for (std::size_t at = 44; at + 1 < b.size(); at += 2)
    wav.samples.push_back(static_cast<std::int16_t>(word(at)));
  return wav;
}

struct Sounding {
  std::size_t first, last;  // [first, last) of samples
};

// The stretches where the speaker sounds; the silence between them is each note's rest.
std::vector<Sounding> SoundingRuns(const std::vector<std::int16_t>& s) {
  std::vector<Sounding> runs;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && s[j] != 0) ++j;
    runs.push_back({i, j});
    i = j;
  }
  return runs;
}

// The frequency of a square wave from the slope of a least-squares line through the samples
// where it rises: one sample's jitter in each edge averages out over the whole note.
double MeasuredHz(const std::vector<std::int16_t>& s, const Sounding& run) {
  std::vector<double> rises;
  for (std::size_t i = run.first + 1; i < run.last; ++i) {
    if (s[i - 1] < 0 && s[i] > 0) rises.push_back(static_cast<double>(i));
  }
  const double k = static_cast<double>(rises.size());
  if (k < 3) return 0;
  double meanX = (k - 1) / 2, meanY = 0;
  for (double r : rises) meanY += r / k;
  double num = 0, den = 0;
  for (std::size_t i = 0; i < rises.size(); ++i) {
    num += (i - meanX) * (rises[i] - meanY);
    den += (i - meanX) * (i - meanX);
  }
  return kRate / (num / den);
}

TEST(Tune, TheWavHoldsEveryNoteAtItsPitchAndLength) {
  FixtureGame game;
  game.WriteIntro("@MUSIC");
  const auto wavPath = game.dir / "tune.wav";
  const RunResult run = game.Run("ENTER\n", {"--audio-out", wavPath.string()});
  ASSERT_EQ(run.status, 0) << run.err;

  const Wav wav = ReadWav(wavPath);
  EXPECT_EQ(wav.rate, kRate);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.bits, 16);
  const std::vector<Note> expected = ExpectedNotes();
  ASSERT_EQ(expected.size(), 82u);
  const std::vector<Sounding> runs = SoundingRuns(wav.samples);
  ASSERT_EQ(runs.size(), expected.size());

  double total = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    total += expected[i].seconds;
    EXPECT_NEAR(MeasuredHz(wav.samples, runs[i]), expected[i].hz, 0.3) << "note " << i;
    // Normal articulation: sounding for 7/8 of the note, silent for the last 1/8.
    const std::size_t next = i + 1 < runs.size() ? runs[i + 1].first : wav.samples.size();
    EXPECT_NEAR(static_cast<double>(runs[i].last - runs[i].first) / kRate, expected[i].seconds * 7 / 8, 0.001)
        << "note " << i;
    EXPECT_NEAR(static_cast<double>(next - runs[i].first) / kRate, expected[i].seconds, 0.001)
        << "note " << i;
  }
  // From the first sound to the end of the last note's rest.
  EXPECT_NEAR(static_cast<double>(wav.samples.size()) / kRate, total, 0.001 * expected.size());
  EXPECT_NEAR(total, 24.5625, 1e-9);
}

TEST(Tone, LastsItsTicksAndPausesBetweenTonesAreRecordedAsSilence) {
  const auto wavPath =
      std::filesystem::temp_directory_path() / ("zodo-tone-" + std::to_string(getpid()) + ".wav");
  {
    HeadlessOptions options;
    options.audioOut = wavPath.string();
    HeadlessHost host(options);
    Services services;
    services.host = &host;
    PlayTone(services, 440, 3);
    host.SleepUntil(host.Now() + 0.25, services.keys);
    PlayTone(services, 1000, 1.5);
    host.Finish();
  }
  const Wav wav = ReadWav(wavPath);
  std::filesystem::remove(wavPath);
  const std::vector<Sounding> runs = SoundingRuns(wav.samples);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_NEAR(MeasuredHz(wav.samples, runs[0]), 440, 0.3);
  EXPECT_NEAR(MeasuredHz(wav.samples, runs[1]), 1000, 0.3);
  EXPECT_NEAR(static_cast<double>(runs[0].last - runs[0].first) / kRate, 3 * kTickSeconds, 1.0 / kRate);
  EXPECT_NEAR(static_cast<double>(runs[1].first - runs[0].last) / kRate, 0.25, 1.0 / kRate);
  EXPECT_NEAR(static_cast<double>(runs[1].last - runs[1].first) / kRate, 1.5 * kTickSeconds, 1.0 / kRate);
  EXPECT_EQ(runs[1].last, wav.samples.size());
}

// The game's own tune written as a tune file: the music language's octave 3 is octave 5 there.
const char* const kTuneAsFile =
    "; the game's tune, in the notes an author writes\r\n"
    "TEMPO 80\r\nLENGTH 8\r\n"
    "C6 G5 C6/4 D6/32 D#6/16. D6/32 D#6/16. C6/32 G6/8.\r\n"
    "D#6/16 F6 G6 G#6/16 G6/16 F6/16 D#6/16 D6 G6 F6/16 D#6/16 D6/16 D#6/16\r\n"
    "C6 G5 C6/4 D6/32 D#6/16. D6/32 D#6/16. C6/32 G6/8.\r\n"
    "D#6/16 F6 G6 G#6/16 G6/16 F6/16 D#6/16 D#6 D6 C6/4\n"  // a line end of LF alone
    "D6/32 D6 D6 Eb6 D6/16. C6/32 D6 D#6 F6/4\r\n"
    "\tD#6/32  f6 G6 D6 D6/16 D#6/16 F6/16 D#6/16 D#6/16 D6/16 D6/16 C6/16 B5 ; at the end\r\n"
    "D6/32 D6 D6 D#6 D6/16. C6/32 D6 D#6 F6/4\r\n"
    "\r\n"
    "D#6/32 F6 G6 G#6/16 G6/16 F6/16 D#6/16 D#6 D6 C6/4";

const char* const kTuneFile = "DATA\\TUNES\\THEME.TUN";

// A story game whose introduction runs `commands`, with the tune file `tune`.
struct TuneGame : FixtureGame {
  TuneGame(const std::string& commands, const std::string& tune, bool story = true) {
    WriteIntro(commands);
    WriteBytes(kTuneFile, tune);
    if (story) WriteText("DATA\\STARTUP\\GAMEDEF.DAT", "!STORY\n");
  }
  // The run's sound, and its end.
  std::string Sound(RunResult& run, const std::string& name = "tune.wav") const {
    const auto wavPath = dir / name;
    run = Run("ENTER\n", {"--audio-out", wavPath.string()});
    return ReadFile(wavPath);
  }
};

// A tune file is played as the game's tune is: its notes, their lengths and the silence after
// each, sample for sample.
TEST(TuneFile, TheGamesTuneWrittenAsATuneFileSoundsTheSame) {
  RunResult music, tune;
  const std::string fromMusic = TuneGame("@MUSIC", "").Sound(music);
  const std::string fromFile = TuneGame("@TUNE, " + std::string(kTuneFile), kTuneAsFile).Sound(tune);
  ASSERT_EQ(music.status, 0) << music.err;
  ASSERT_EQ(tune.status, 0) << tune.err;
  EXPECT_EQ(tune.err, "");
  ASSERT_GT(fromMusic.size(), 44u);
  EXPECT_TRUE(fromFile == fromMusic) << fromFile.size() << " bytes against " << fromMusic.size();
}

// Rests, flats, a tempo and a length of its own, tones by frequency and ticks, and silence.
TEST(TuneFile, RestsTempoAndTonesByFrequencyAndTicks) {
  RunResult run;
  const Wav wav = [&] {
    TuneGame game("@TUNE, DATA\\TUNES\\THEME.TUN\n@DELAY-A, 1",
                  "TEMPO 120\nA4 R/4 Bb4/8.\nTEMPO 60\nLENGTH 2\nc5\nTONE 300 0.5\nTONE 0 2\ntone 1000 3\n");
    game.Sound(run);
    return ReadWav(game.dir / "tune.wav");
  }();
  ASSERT_EQ(run.status, 0) << run.err;
  const struct {
    int hz;
    double sounding, silentAfter;  // seconds
  } expected[] = {
      {440, 0.5 * 7 / 8, 0.5 / 8 + 0.5},  // A4, a quarter at 120, then a quarter's rest
      {466, 0.375 * 7 / 8, 0.375 / 8},    // Bb4, a dotted eighth
      {523, 2.0 * 7 / 8, 2.0 / 8},        // C5, a half at 60
      {300, 0.5 * kTickSeconds, 2 * kTickSeconds},
      {1000, 3 * kTickSeconds, 0},
  };
  const std::vector<Sounding> runs = SoundingRuns(wav.samples);
  ASSERT_EQ(runs.size(), std::size(expected));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_NEAR(MeasuredHz(wav.samples, runs[i]), expected[i].hz, 0.3) << "note " << i;
    EXPECT_NEAR(static_cast<double>(runs[i].last - runs[i].first) / kRate, expected[i].sounding, 0.001)
        << "note " << i;
    if (i + 1 < runs.size()) {
      EXPECT_NEAR(static_cast<double>(runs[i + 1].first - runs[i].last) / kRate, expected[i].silentAfter,
                  0.001)
          << "note " << i;
    }
  }
}

// Keys while a tune file plays follow the rules of the game's tune: in an introduction that
// Escape may skip, Escape ends it in the middle of the tune; without the comfort's line the tune
// plays to its end and the keys wait.
TEST(TuneFile, EscapeEndsASkippableIntroductionInTheMiddleOfItsTune) {
  for (const bool skips : {true, false}) {
    ExploreGame game("!NPC\n#NPC\n");
    game.WriteIntro("@TUNE, DATA\\TUNES\\THEME.TUN");
    game.WriteBytes(kTuneFile, kTuneAsFile);
    game.WriteText("DATA\\STARTUP\\GAMEDEF.DAT",
                   std::string("!STORY\n") + (skips ? "!COMFORTS\nESCAPE SKIPS INTRODUCTION\n" : ""));
    const auto wavPath = game.dir / "tune.wav";
    const RunResult run = game.Run("ENTER\nWAIT 20\nTYPE ESC\nWAIT 5\n", {"--audio-out", wavPath.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const double seconds = static_cast<double>(ReadWav(wavPath).samples.size()) / kRate;
    if (skips) {
      EXPECT_LT(seconds, 2.0) << "the tune stops at the Escape, 20 ticks in";
    } else {
      EXPECT_NEAR(seconds, 24.5625, 0.01) << "the whole tune";
    }
  }
}

// Unlike the game's tune, a tune file plays from a person's script too (and so from step and
// entry scripts): the person at (5, 4) in front of the new game's hero.
TEST(TuneFile, APersonsScriptPlaysATune) {
  ExploreGame game("!NPC\n!NPSCRIPT, 5, 4\n@TUNE, DATA\\TUNES\\THEME.TUN\n!ENDSCRIPT\n#NPC\n");
  game.WriteBytes(kTuneFile, "TEMPO 120\nA4/8\n");
  game.WriteText("DATA\\STARTUP\\GAMEDEF.DAT", "!STORY\n");
  const auto wavPath = game.dir / "tune.wav";
  const RunResult run = game.Run(kNewGame + "ENTER\n", {"--audio-out", wavPath.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const Wav wav = ReadWav(wavPath);
  const std::vector<Sounding> runs = SoundingRuns(wav.samples);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(MeasuredHz(wav.samples, runs[0]), 440, 0.3);
}

// A game without the story's line skips the word, as every unknown word: no sound.
TEST(TuneFile, AGameWithoutTheStorysLineSkipsTheWord) {
  RunResult run;
  const std::string wav = TuneGame("@TUNE, DATA\\TUNES\\THEME.TUN", kTuneAsFile, false).Sound(run);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(wav, "") << "no sound, so no WAV";
}

// A line the game cannot play, or a file it cannot read, ends it with one line that names the
// script's line, the tune file and its line, before a note sounds.
TEST(TuneFile, ALineItCannotPlayNamesTheFileAndTheLine) {
  const std::string at = "DATA\\STARTUP\\INTRO.SPT:3: @TUNE: DATA\\TUNES\\THEME.TUN:";
  std::string longTune = "TEMPO 32\n";
  for (int i = 0; i < 81; ++i) longTune += "C4/1\n";  // 7.5 seconds each
  const struct {
    std::string tune, message;
  } cases[] = {
      {"C4\nC9\n", at + "2: the note \"C9\" is out of range: notes run from C2 to B8"},
      {"B1", at + "1: the note \"B1\" is out of range: notes run from C2 to B8"},
      {"Cb2", at + "1: the note \"Cb2\" is out of range: notes run from C2 to B8"},
      {"B#8", at + "1: the note \"B#8\" is out of range: notes run from C2 to B8"},
      {"C4 H4", at + "1: \"H4\" is no note (a note is written C4, F#5/8 or Bb3/4., a rest R/8)"},
      {"C", at + "1: \"C\" is no note"},
      {"C4/8x", at + "1: \"C4/8x\" is no note"},
      {"C4/", at + "1: \"C4/\" is no note"},
      {"C-1", at + "1: \"C-1\" is no note"},
      {"C4/0", at + "1: the length of \"C4/0\" is out of range: /1 (a whole note) to /64"},
      {"R/65", at + "1: the length of \"R/65\" is out of range"},
      {"\n\nTEMPO 20",
       at + "3: TEMPO 20 is out of range: TEMPO takes one number, the quarter notes a minute, 32 to 255"},
      {"TEMPO FAST", at + "1: TEMPO takes one number"},
      {"TEMPO 80 90", at + "1: TEMPO takes one number"},
      {"LENGTH 0", at + "1: LENGTH 0 is out of range"},
      {"TONE 9000 2", at + "1: the tone of 9000 Hz is out of range: 37 to 8000, or 0 for silence"},
      {"TONE 20 2", at + "1: the tone of 20 Hz is out of range"},
      {"TONE 440 0", at + "1: the tone of 0 ticks is out of range: more than 0, at most 182 (ten seconds)"},
      {"TONE 440 183", at + "1: the tone of 183 ticks is out of range"},
      {"TONE 440",
       at + "1: TONE takes a frequency (37 to 8000 Hz, 0 for silence) and clock ticks (up to 182)"},
      {"TONE 440 -1", at + "1: TONE takes a frequency"},
      {"TONE 440 1e3", at + "1: TONE takes a frequency"},
      {longTune, at + "82: the tune lasts longer than ten minutes"},
      {std::string(70000, ' '),
       "DATA\\STARTUP\\INTRO.SPT:3: @TUNE: file too large: \"DATA\\TUNES\\THEME.TUN\" holds more than 65536 "
       "bytes"},
  };
  for (const auto& c : cases) {
    RunResult run;
    const std::string wav = TuneGame("@TUNE, DATA\\TUNES\\THEME.TUN", c.tune).Sound(run);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.err.rfind("zododuri: " + c.message, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(wav, "") << "no note sounds before the failure: " << c.message;
  }
  for (const std::string path : {"DATA\\TUNES\\NONE.TUN", "..\\THEME.TUN", "DATA\\TUNES"}) {
    RunResult run;
    TuneGame("@TUNE, " + path, "C4").Sound(run);
    EXPECT_EQ(run.status, 1) << path;
    EXPECT_EQ(run.err.rfind("zododuri: DATA\\STARTUP\\INTRO.SPT:3: @TUNE: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

}  // namespace
