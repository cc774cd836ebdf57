// The headless host: no window, no audio device, no real time. The clock is virtual and moves
// only while the game waits; keys come only from an input script, read at the game's keyboard
// polls. The same data, options and input give the same run, byte for byte.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host.h"

struct InputCommand {
  enum class Kind { Key, Type, Wait, Shot, State, Quit };
  Kind kind;
  std::string text;    // the key text, or the file of SHOT and STATE
  long long ticks = 0;  // WAIT
  int line = 0;
};

// A malformed input script: the run ends with exit status 2.
struct InputScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The key text of a key name of the input script ("ENTER", "F1", "z", "CHAR 65", "EXT 59").
std::optional<std::string> KeyTextFromName(const std::string& name);
std::vector<InputCommand> ParseInputScript(const std::string& text);

struct HeadlessOptions {
  double clockStart = 36000;
  long long maxTicks = 1000000;
  std::string audioOut;  // empty: no WAV
};

class HeadlessHost final : public Host {
 public:
  HeadlessHost(std::vector<InputCommand> script, HeadlessOptions options);

  void Show(const Frame&) override {}
  void PumpEvents(KeyBuffer&) override {}
  void OnKeyPoll(const Frame& frame, KeyBuffer& keys) override;
  void IdleWait(KeyBuffer& keys) override;
  double Now() override { return now_; }
  void SleepUntil(double seconds, KeyBuffer& keys) override;
  void Sound(double hz, double seconds, KeyBuffer& keys) override;
  void ShowFatal(const std::string&, const Frame&) override {}
  void Finish() override;

 private:
  struct Segment {
    double start, seconds, hz;
  };
  void Advance(double seconds);

  std::vector<InputCommand> script_;
  std::size_t next_ = 0;
  std::optional<double> heldUntil_;
  HeadlessOptions options_;
  double now_;
  double deadline_;
  std::vector<Segment> sounds_;
};

// Writes the speaker's segments as 16-bit mono PCM at 44,100 Hz; error text or empty.
std::string WriteSquareWaveWav(const std::string& path,
                               const std::vector<std::pair<double, double>>& hzAndSeconds);
