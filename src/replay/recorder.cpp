#include "replay/recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "replay/record_format.h"
#include "services/text_path.h"
#include "services/texts.h"

Recorder::Recorder(const std::string& path, double startSeconds, InputSource* inner,
                   const std::vector<RunOption>& options)
    : path_(path), inner_(inner) {
  out_ = OpenCFile(PathOfText(path), "wb");
  if (!out_) {
    throw RecordFileError("cannot create record " + OneLineText(path) +
                          ": check the folder exists and is writable");
  }
  WriteLine(RecordHeader());
  char start[40];
  std::snprintf(start, sizeof start, "start %.17g", startSeconds);
  WriteLine(start);
  for (const RunOption& option : options) WriteLine("option " + option.name + " " + option.value);
}

Recorder::~Recorder() {
  FlushRun();
  Close();
}

void Recorder::Close() {
  if (!out_) return;
  errno = 0;
  if (std::fclose(out_) != 0) WriteFailed();
  out_ = nullptr;
}

void Recorder::WriteLine(const std::string& line) {
  if (writeFailed_ || !out_) return;
  const std::string whole = line + "\n";
  errno = 0;
  if (std::fwrite(whole.data(), 1, whole.size(), out_) != whole.size() || std::fflush(out_) != 0)
    WriteFailed();
}

// Once: the record stops where it is (perhaps in a line, which a replay leaves out), the game
// plays on, and the run ends with status 1 (Failed).
void Recorder::WriteFailed() {
  if (writeFailed_) return;
  writeFailed_ = true;
  const std::string why = errno ? std::string(" (") + std::strerror(errno) + ")" : "";
  std::fprintf(stderr, "zododuri: cannot write record %s%s: the run goes on unrecorded\n",
               OneLineText(path_).c_str(), why.c_str());
}

void Recorder::FlushRun() {
  if (pendingCount_ == 0) return;
  WriteLine(pendingCount_ == 1 ? pending_ : pending_ + "*" + std::to_string(pendingCount_));
  pendingCount_ = 0;
}

void Recorder::Observe(const std::string& step, bool sameAsBefore) {
  waits_ = 0;
  if (sameAsBefore && pendingCount_ > 0) {
    // A long run goes out in parts, so that a killed process loses no more than one part of it
    // (a window's wait for a key polls about a thousand times a second).
    if (++pendingCount_ == kMostReadingsALine) FlushRun();
    return;
  }
  FlushRun();
  pending_ = step;
  pendingCount_ = 1;
}

void Recorder::OnKeyPoll(KeyBuffer& keys) {
  if (inner_) inner_->OnKeyPoll(keys);
}

// The key the poll returns, after any idle wait of it.
std::string Recorder::OnKeyPolled(std::string key) {
  if (inner_) key = inner_->OnKeyPolled(std::move(key));
  const std::string step = "key " + RecordKeyName(key);
  Observe(step, step == pending_);
  return key;
}

long long Recorder::OnClockRead(long long hostTick) {
  const long long tick = inner_ ? inner_->OnClockRead(hostTick) : hostTick;
  // Relative readings of the same step ("clock +1") are not equal readings: only the same tick
  // right after itself folds.
  if (pendingCount_ > 0 && pending_.rfind("clock ", 0) == 0 && lastTick_ == tick) {
    Observe(pending_, true);
    return tick;
  }
  std::string step = "clock ";
  if (!lastTick_) {
    step += std::to_string(tick);
  } else {
    const long long delta = tick - *lastTick_;
    if (delta >= 0) step += '+';
    step += std::to_string(delta);
  }
  lastTick_ = tick;
  Observe(step, false);
  return tick;
}

double Recorder::HostSeconds(double clockSeconds) {
  return inner_ ? inner_->HostSeconds(clockSeconds) : clockSeconds;
}

void Recorder::OnFileRead(const std::string& dosPath, const std::vector<std::uint8_t>& bytes) {
  if (inner_) inner_->OnFileRead(dosPath, bytes);
  FlushRun();
  pending_.clear();
  waits_ = 0;
  WriteLine("file " + FileFingerprint(bytes) + " " + RecordPathText(dosPath));
}

void Recorder::OnWaitEnd() {
  // A replay may end the run here: then this wait is the one it ended in, not one more done.
  if (inner_) inner_->OnWaitEnd();
  ++waits_;
}

void Recorder::End(int status) {
  if (ended_) return;
  ended_ = true;
  FlushRun();
  WriteLine("end " + std::to_string(status) + " after " + std::to_string(waits_) + " waits");
  Close();
}
