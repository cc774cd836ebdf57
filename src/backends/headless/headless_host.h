// The headless host: no window, no audio device, no real time. The clock is virtual and moves
// only while the game waits; keys come only from an input source (the input script). The same
// data, options and input give the same run, byte for byte.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"

struct HeadlessOptions {
  double clockStart = 36000;
  long long maxTicks = 1000000;
  std::string audioOut;  // empty: no WAV
};

// The most the speech log holds; a run that would write more ends its log with a line that says so.
constexpr std::size_t kSpeechLogLimit = 64u << 20;

class HeadlessHost final : public Host {
 public:
  explicit HeadlessHost(HeadlessOptions options);
  // --speech-log: from now on each line of the narration and each cue is written to the file,
  // with the tick of the game's clock since the run began: "TICK<TAB>text", a cue as
  // "(blocked)". Throws std::runtime_error when the file cannot be created.
  void LogSpeech(const std::string& path);

  void Show(const Frame&) override {}
  void PumpEvents(KeyBuffer&) override {}
  void IdleWait(KeyBuffer& keys, double clockChange, PollLoop loop) override;
  double Now() override { return now_; }
  void SleepUntil(double seconds, KeyBuffer& keys) override;
  void Sound(double hz, double seconds, KeyBuffer& keys) override;
  void ShowFatal(const Frame&) override {}
  // Writes the WAV and ends the speech log; throws std::runtime_error when either cannot be
  // written.
  void Finish() override;
  void Speak(const std::string& line) override;
  void Cue(SpeechCue cue) override;

 private:
  struct Segment {
    double start, seconds, hz;
  };
  void Advance(double seconds);
  void WriteSpoken(const std::string& text);

  HeadlessOptions options_;
  double now_;
  double deadline_;
  std::vector<Segment> sounds_;
  std::string speechLogPath_;
  std::unique_ptr<std::ofstream> speechLog_;
  std::size_t speechLogBytes_ = 0;
};

// Writes the speaker's segments as 16-bit mono PCM at 44,100 Hz; error text or empty (a regular
// file that could not be written whole is removed).
std::string WriteSquareWaveWav(const std::string& path,
                               const std::vector<std::pair<double, double>>& hzAndSeconds);
