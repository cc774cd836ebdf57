// The headless host: no window, no audio device, no real time. The clock is virtual and moves
// only while the game waits; keys come only from an input source (the input script). The same
// data, options and input give the same run, byte for byte.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/host.h"

struct HeadlessOptions {
  double clockStart = 36000;
  long long maxTicks = 1000000;
  std::string audioOut;  // empty: no WAV
};

class HeadlessHost final : public Host {
 public:
  explicit HeadlessHost(HeadlessOptions options);

  void Show(const Frame&) override {}
  void PumpEvents(KeyBuffer&) override {}
  void IdleWait(KeyBuffer& keys, double clockChange, PollLoop loop) override;
  double Now() override { return now_; }
  void SleepUntil(double seconds, KeyBuffer& keys) override;
  void Sound(double hz, double seconds, KeyBuffer& keys) override;
  void ShowFatal(const Frame&) override {}
  // Writes the WAV; throws std::runtime_error when it cannot.
  void Finish() override;

 private:
  struct Segment {
    double start, seconds, hz;
  };
  void Advance(double seconds);

  HeadlessOptions options_;
  double now_;
  double deadline_;
  std::vector<Segment> sounds_;
};

// Writes the speaker's segments as 16-bit mono PCM at 44,100 Hz; error text or empty (a regular
// file that could not be written whole is removed).
std::string WriteSquareWaveWav(const std::string& path,
                               const std::vector<std::pair<double, double>>& hzAndSeconds);
