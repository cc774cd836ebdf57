// --record FILE: writes down, as the game runs, everything it observes from outside (see
// record_format.h). An input source that wraps the run's own source (the input script, a replay,
// or none in a window) and passes everything on. Every line is flushed whole as it is written,
// so a killed process leaves a record that replays up to that point.
#pragma once

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/input_source.h"
#include "replay/record_format.h"

// A record that cannot be created or read: a usage error (exit status 2).
struct RecordFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Recorder final : public InputSource {
 public:
  // `inner` (may be null) is the run's own source; `startSeconds` the host's clock now;
  // `options` the options that changed the run.
  Recorder(const std::string& path, double startSeconds, InputSource* inner,
           const std::vector<RunOption>& options = {});
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void OnKeyPoll(KeyBuffer& keys) override;
  std::string OnKeyPolled(std::string key) override;
  long long OnClockRead(long long hostTick) override;
  double HostSeconds(double clockSeconds) override;
  bool HostGivesAllKeys() const override { return !inner_ || inner_->HostGivesAllKeys(); }
  void OnFileRead(const std::string& dosPath, const std::vector<std::uint8_t>& bytes) override;
  void OnWaitEnd() override;
  // The run has ended with `status`: the last line, and the file is closed.
  void End(int status);
  // Some of the record could not be written (a full disk): the run's status is then 1, as for
  // any output that could not be written.
  bool Failed() const { return writeFailed_; }

 private:
  // One more step; `sameAsBefore`: it repeats the run not yet written.
  void Observe(const std::string& step, bool sameAsBefore);
  void FlushRun();
  void WriteLine(const std::string& line);
  void WriteFailed();
  void Close();

  std::string path_;
  std::FILE* out_ = nullptr;
  InputSource* inner_;
  std::string pending_;  // the step of the run of equal ones not yet written
  long long pendingCount_ = 0;
  std::optional<long long> lastTick_;  // the last clock reading written
  long long waits_ = 0;                // host waits since the last step
  bool ended_ = false;
  bool writeFailed_ = false;
};
