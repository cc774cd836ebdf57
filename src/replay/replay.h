// --replay FILE: a recorded run played back. An input source that gives the game the recorded
// clock readings and key polls in place of the host's, checks that the game reads the same data
// and asks for the same things in the same order, and ends the run where the recorded one ended.
// Keys the host delivers are dropped; closing the window still ends the run.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/input_source.h"
#include "replay/record_format.h"

// The record's steps, as read from its file.
struct RecordStep {
  enum class Kind { Clock, Key, File, End };
  Kind kind;
  long long tick = 0;       // Clock: the reading (relative ones already resolved)
  std::string text;         // Key: the key text; File: the path as written; End: ""
  std::string fingerprint;  // File: size and CRC-32
  long long count = 1;      // equal readings folded into the line
  int status = 0;           // End
  long long waits = 0;      // End: host waits after the last step
  int line = 0;
};

class RecordLines;

// The steps of a record, read from it one line at a time as they are taken, so that a replay
// holds one line in memory however long the record is. One pass: an input range.
class RecordSteps {
 public:
  struct Last {};
  class Iterator {
   public:
    using value_type = RecordStep;
    using difference_type = std::ptrdiff_t;
    const RecordStep& operator*() const { return *step_; }
    Iterator& operator++() {
      step_ = steps_->Next();
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(Last) const { return !step_; }

   private:
    friend class RecordSteps;
    const RecordSteps* steps_ = nullptr;
    std::optional<RecordStep> step_;
  };
  explicit RecordSteps(std::unique_ptr<RecordLines> lines);
  RecordSteps(RecordSteps&&) noexcept;
  RecordSteps& operator=(RecordSteps&&) noexcept;
  ~RecordSteps();

  // The next step, or none after the last. A record changed since it was read through throws
  // RecordFileError (recorder.h).
  std::optional<RecordStep> Next() const;
  Iterator begin() const;
  Last end() const { return {}; }

 private:
  std::unique_ptr<RecordLines> lines_;
};

struct Record {
  std::string path;
  std::string engine;
  double startSeconds = 36000;
  std::vector<RunOption> options;  // the options that changed the recorded run
  RecordSteps steps;
  int lines = 0;  // whole lines in it
};

// Opens a record and reads it through once, checking every line; its steps are then read again
// as they are taken. A record that cannot be read or is malformed throws RecordFileError
// (recorder.h). A last line without its line end (a process killed while writing) is dropped.
Record ReadRecord(const std::string& path);
// The same for a record's text.
Record ParseRecord(const std::string& path, const std::string& text);

// The replay no longer matches the game: the run ends with status 1 and this one line.
struct ReplayDivergence : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ReplayOptions {
  bool paced = false;    // a window: keep the recorded pace
  bool lenient = false;  // a file that differs from the recorded one is a warning
};

class Replay final : public InputSource {
 public:
  // `host` paces the run in a window; its clock now is the record's start.
  Replay(Record record, Host& host, ReplayOptions options);

  void OnKeyPoll(KeyBuffer& keys) override;
  std::string OnKeyPolled(std::string key) override;
  long long OnClockRead(long long hostTick) override;
  double HostSeconds(double clockSeconds) override { return clockSeconds + shift_; }
  void OnFileRead(const std::string& dosPath, const std::vector<std::uint8_t>& bytes) override;
  void OnWaitEnd() override;
  // The game has ended on its own with `status`: a message when the record goes on, else none.
  std::optional<std::string> CheckEnd(int status);

 private:
  // The step being replayed, read from the record when it is needed; null after the last.
  const RecordStep* Current();
  // The next step, which must be of `kind`; `what` says what the game did.
  const RecordStep& Take(RecordStep::Kind kind, const std::string& what);
  // The step given has been used once more.
  void Done();
  [[noreturn]] void Diverge(const std::string& difference) const;
  // The recorded run ended here: so does this one.
  [[noreturn]] void EndHere() const;

  Record record_;
  Host& host_;
  ReplayOptions options_;
  double shift_;
  std::optional<RecordStep> next_;  // the step being replayed, once read
  bool nextRead_ = false;
  long long usedOfNext_ = 0;  // readings of it already given
  long long stepNumber_ = 0;  // readings given so far, counted one by one
  long long waits_ = 0;       // host waits since the last step
  std::optional<long long> lastTick_;
};
