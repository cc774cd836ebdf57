// The speaker through the headless host: the game's tune as the --audio-out WAV records it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include "backends/headless/headless_host.h"
#include "services/services.h"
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

}  // namespace
