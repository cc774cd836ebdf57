#include "replay/replay.h"

#include <cstdio>
#include <sstream>

#include "platform/input_file.h"
#include "platform/wall_clock.h"
#include "replay/record_format.h"
#include "replay/recorder.h"
#include "services/texts.h"

namespace {

// A record grows by about 1.4 MB an hour of play: this is some 180 hours, and keeps an endless
// or mistaken file from being read for ever.
constexpr InputFileKind kRecordFile{"record", 256u << 20};
// The longest line a record may hold (its lines are short; a path at most some hundred bytes).
constexpr std::size_t kLongestLine = 4096;

std::optional<long long> Number(const std::string& text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (std::size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return std::nullopt;
    value = value * 10 + (text[k] - '0');
  }
  return text[0] == '-' ? -value : value;
}

// Splits "NAME*N" into the name and the count (1 without a star).
std::optional<std::pair<std::string, long long>> Folded(const std::string& text) {
  const auto star = text.rfind('*');
  if (star == std::string::npos || star == 0 || star + 1 == text.size()) return std::pair{text, 1LL};
  const auto count = Number(text.substr(star + 1));
  if (!count || *count < 1 || *count > kMostReadingsALine || text[star + 1] == '+' || text[star + 1] == '-') {
    return std::nullopt;
  }
  return std::pair{text.substr(0, star), *count};
}

std::string Describe(const RecordStep& step) {
  switch (step.kind) {
    case RecordStep::Kind::Clock:
      return "a clock reading";
    case RecordStep::Kind::Key:
      return "a key poll (" + RecordKeyName(step.text) + ")";
    case RecordStep::Kind::File:
      return "a read of " + step.text;
    case RecordStep::Kind::End:
      break;
  }
  return "the run's end (status " + std::to_string(step.status) + ")";
}

}  // namespace

namespace {

// A malformed line: why.
struct BadLine {
  std::string why;
};

void ReadHeader(const std::string& path, const std::string& line, Record& record) {
  std::istringstream head(line);
  std::string magic, format, word;
  head >> magic >> format >> word >> record.engine;
  if (magic != "zododuri-record" || word != "engine" || record.engine.empty()) {
    throw RecordFileError(OneLineText(path) + ": not a zododuri record (its first line should be \"" +
                          RecordHeader() + "\")");
  }
  if (format != std::to_string(kRecordFormat)) {
    throw RecordFileError(OneLineText(path + ": a record of format " + format +
                                      "; this engine reads format " + std::to_string(kRecordFormat)));
  }
}

// "clock ..." and "key ...": a folded run of readings. `tick` is the last clock reading.
RecordStep ReadReadings(const std::string& word, const std::string& rest, std::optional<long long>& tick) {
  const auto folded = Folded(rest);
  if (!folded) throw BadLine{"bad repeat count"};
  RecordStep step{};
  step.count = folded->second;
  const std::string& value = folded->first;
  if (word == "key") {
    const auto key = KeyFromRecordName(value);
    if (!key) throw BadLine{"unknown key"};
    step.kind = RecordStep::Kind::Key;
    step.text = *key;
    return step;
  }
  const auto ticks = Number(value);
  const bool relative = !value.empty() && (value[0] == '+' || value[0] == '-');
  if (!ticks || (relative && !tick)) throw BadLine{"clock needs a tick count"};
  step.kind = RecordStep::Kind::Clock;
  step.tick = *ticks;
  // A reading is a tick count as --max-ticks takes one: 0 to the largest 64-bit number.
  if (relative && __builtin_add_overflow(*tick, *ticks, &step.tick)) step.tick = -1;
  if (step.tick < 0) throw BadLine{"the clock reading is out of range (0 to 9223372036854775807 ticks)"};
  tick = step.tick;
  return step;
}

RecordStep ReadFileStep(const std::string& rest) {
  std::istringstream fields(rest);
  std::string size, crc;
  fields >> size >> crc;
  const std::size_t pathAt = size.size() + crc.size() + 2;
  if (!Number(size) || crc.size() != 8 || pathAt >= rest.size()) {
    throw BadLine{"file needs a size, a CRC-32 and a path"};
  }
  RecordStep step{};
  step.kind = RecordStep::Kind::File;
  step.fingerprint = size + " " + crc;
  step.text = rest.substr(pathAt);
  return step;
}

RecordStep ReadEnd(const std::string& rest) {
  std::istringstream fields(rest);
  std::string status, after, waits, unit, extra;
  fields >> status >> after >> waits >> unit >> extra;
  if (!Number(status) || after != "after" || !Number(waits) || unit != "waits" || !extra.empty()) {
    throw BadLine{"end needs \"STATUS after N waits\""};
  }
  // An exit status, as a process has; a count of waits never below none.
  if (*Number(status) < 0 || *Number(status) > 255 || *Number(waits) < 0) {
    throw BadLine{"end needs \"STATUS after N waits\", STATUS 0 to 255 and N not below 0"};
  }
  RecordStep step{};
  step.kind = RecordStep::Kind::End;
  step.status = static_cast<int>(*Number(status));
  step.waits = *Number(waits);
  return step;
}

// One line after the first: a step, or none (a comment, a blank line, the start, read into
// `startSeconds`, an option, added to `options`). `tick` is the last clock reading.
std::optional<RecordStep> ReadLine(const std::string& line, double& startSeconds,
                                   std::vector<RunOption>& options, std::optional<long long>& tick) {
  if (line.empty() || line[0] == '#') return std::nullopt;
  const auto space = line.find(' ');
  const std::string word = line.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  if (word == "start") {
    // The recorded run's clock, as --clock takes it.
    const auto seconds = TimeOfDayFromText(rest);
    if (!seconds) throw BadLine{"start needs the clock's seconds, 0 to under 86400"};
    startSeconds = *seconds;
    return std::nullopt;
  }
  if (word == "option") {
    const auto gap = rest.find(' ');
    if (!rest.starts_with("--") || gap == std::string::npos) throw BadLine{"option needs a name and a value"};
    options.push_back({rest.substr(0, gap), rest.substr(gap + 1)});
    return std::nullopt;
  }
  if (word == "clock" || word == "key") return ReadReadings(word, rest, tick);
  if (word == "file") return ReadFileStep(rest);
  if (word == "end") return ReadEnd(rest);
  throw BadLine{"not a record line"};
}

}  // namespace

// A record's bytes, a line at a time: from its open file, or from a text.
class RecordLines {
 public:
  RecordLines(std::string path, InputFilePtr file) : path_(std::move(path)), file_(std::move(file)) {}
  RecordLines(std::string path, std::string text)
      : path_(std::move(path)), file_(nullptr, std::fclose), text_(std::move(text)) {}

  // Reads the record through: its header, start and line count, every line checked.
  void ReadThrough(Record& record);
  // The next step of the record as it was read through, or none after its last line.
  std::optional<RecordStep> Next();

 private:
  int Get() {
    if (file_) return NextByte(file_.get());
    return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : EOF;
  }
  // The next whole line without its line end in `line_`; false at the end (a last line without
  // its line end is no line).
  bool NextLine();
  [[noreturn]] void BadLineHere(const std::string& why) const {
    throw RecordFileError(OneLineText(path_ + " line " + std::to_string(lineNo_) + ": " + why));
  }

  std::string path_;
  InputFilePtr file_;
  std::string text_;
  std::size_t at_ = 0;
  std::uintmax_t bytesRead_ = 0;
  std::string line_;
  int lineNo_ = 0;
  int lines_ = 0;
  std::optional<long long> tick_;
};

bool RecordLines::NextLine() {
  line_.clear();
  for (int c; (c = Get()) != EOF;) {
    if (file_ && ++bytesRead_ > kRecordFile.limit) {
      throw RecordFileError(InputFileTooLarge(path_, kRecordFile));
    }
    if (c == '\n') {
      ++lineNo_;
      if (!line_.empty() && line_.back() == '\r') line_.pop_back();
      return true;
    }
    if (line_.size() == kLongestLine) {
      ++lineNo_;
      BadLineHere("longer than " + std::to_string(kLongestLine) + " bytes");
    }
    line_ += static_cast<char>(c);
  }
  if (file_ && std::ferror(file_.get())) throw RecordFileError(CannotReadInputFile(path_, kRecordFile, ""));
  return false;
}

void RecordLines::ReadThrough(Record& record) {
  record.path = path_;
  while (NextLine()) {
    if (lineNo_ == 1) {
      ReadHeader(path_, line_, record);
      continue;
    }
    try {
      ReadLine(line_, record.startSeconds, record.options, tick_);
    } catch (const BadLine& bad) {
      BadLineHere(bad.why + ": " + line_);
    }
  }
  lines_ = record.lines = lineNo_;
  if (lines_ == 0) {
    throw RecordFileError(OneLineText(path_) +
                          ": not a zododuri record (it is empty; its first line should be \"" +
                          RecordHeader() + "\")");
  }
  // Again from the first step.
  if (file_) std::rewind(file_.get());
  at_ = 0;
  bytesRead_ = 0;
  lineNo_ = 0;
  tick_.reset();
  NextLine();
}

std::optional<RecordStep> RecordLines::Next() {
  while (lineNo_ < lines_) {
    if (!NextLine()) BadLineHere("the record has changed since it was read: the line is gone");
    double start = 0;
    std::vector<RunOption> options;
    try {
      if (auto step = ReadLine(line_, start, options, tick_)) {
        step->line = lineNo_;
        return step;
      }
    } catch (const BadLine& bad) {
      BadLineHere("the record has changed since it was read: " + bad.why + ": " + line_);
    }
  }
  return std::nullopt;
}

RecordSteps::RecordSteps(std::unique_ptr<RecordLines> lines) : lines_(std::move(lines)) {}
RecordSteps::RecordSteps(RecordSteps&&) noexcept = default;
RecordSteps& RecordSteps::operator=(RecordSteps&&) noexcept = default;
RecordSteps::~RecordSteps() = default;

std::optional<RecordStep> RecordSteps::Next() const { return lines_->Next(); }

RecordSteps::Iterator RecordSteps::begin() const {
  Iterator first;
  first.steps_ = this;
  first.step_ = Next();
  return first;
}

namespace {

Record ReadThrough(std::unique_ptr<RecordLines> lines) {
  RecordLines& reader = *lines;
  Record record{"", "", 36000, {}, RecordSteps(std::move(lines)), 0};
  reader.ReadThrough(record);
  return record;
}

}  // namespace

Record ParseRecord(const std::string& path, const std::string& text) {
  return ReadThrough(std::make_unique<RecordLines>(path, text));
}

Record ReadRecord(const std::string& path) {
  std::string error;
  InputFilePtr file = OpenInputFile(path, kRecordFile, error);
  if (!file) throw RecordFileError(error);
  return ReadThrough(std::make_unique<RecordLines>(path, std::move(file)));
}

Replay::Replay(Record record, Host& host, ReplayOptions options)
    : record_(std::move(record)), host_(host), options_(options), shift_(host.Now() - record_.startSeconds) {
  if (record_.engine != kEngineVersion) {
    std::fprintf(stderr, "zododuri: warning: %s\n",
                 OneLineText(record_.path + " was recorded by engine " + record_.engine +
                             "; this is engine " + kEngineVersion)
                     .c_str());
  }
}

const RecordStep* Replay::Current() {
  if (!nextRead_) {
    next_ = record_.steps.Next();
    nextRead_ = true;
  }
  return next_ ? &*next_ : nullptr;
}

void Replay::Diverge(const std::string& difference) const {
  std::string where = "step " + std::to_string(stepNumber_ + 1);
  if (next_) where += " (line " + std::to_string(next_->line) + ")";
  // The record's text may hold any bytes: the message stays one line a terminal shows as it is.
  throw ReplayDivergence(OneLineText("replay " + record_.path + ": " + where + ": " + difference));
}

void Replay::EndHere() const {
  if (next_->status == 1) Diverge("the recorded run ended here with a failure, this one goes on");
  throw ProgramEnd{next_->status};
}

const RecordStep& Replay::Take(RecordStep::Kind kind, const std::string& what) {
  const RecordStep* step = Current();
  if (!step) {
    Diverge("record ends: the game " + what + " after its last line (line " + std::to_string(record_.lines) +
            ")");
  }
  if (step->kind == RecordStep::Kind::End) EndHere();
  if (step->kind != kind) Diverge("the game " + what + " where the record holds " + Describe(*step));
  return *step;
}

void Replay::Done() {
  ++stepNumber_;
  waits_ = 0;
  if (++usedOfNext_ == next_->count) {
    next_.reset();
    nextRead_ = false;
    usedOfNext_ = 0;
  }
}

// The recorded poll's key is put in the buffer; the step is done when the poll returns, after any
// idle wait of it, as the record took it then.
void Replay::OnKeyPoll(KeyBuffer& keys) {
  const RecordStep& step = Take(RecordStep::Kind::Key, "polled the keyboard");
  keys.keys.clear();
  if (!step.text.empty()) keys.Push(step.text);
}

// The host's keys are dropped: the poll returns what the recorded one returned.
std::string Replay::OnKeyPolled(std::string) {
  const std::string key = next_->text;
  Done();
  return key;
}

long long Replay::OnClockRead(long long) {
  const long long tick = Take(RecordStep::Kind::Clock, "read the clock").tick;
  if (options_.paced && lastTick_ && tick != *lastTick_) {
    // In a window the clock moves on no sooner than it did in the recorded run.
    KeyBuffer dropped;
    host_.SleepUntil(HostSeconds(static_cast<double>(tick) * kTickSeconds), dropped);
  }
  lastTick_ = tick;
  Done();
  return tick;
}

void Replay::OnFileRead(const std::string& dosPath, const std::vector<std::uint8_t>& bytes) {
  const std::string path = RecordPathText(dosPath);
  const RecordStep& step = Take(RecordStep::Kind::File, "read " + path);
  if (step.text != path) Diverge("the game read " + path + " where the record holds a read of " + step.text);
  if (const std::string now = FileFingerprint(bytes); now != step.fingerprint) {
    const std::string difference = "the data differs: " + path + " is " + now +
                                   " (bytes, CRC-32) where the recorded run read " + step.fingerprint;
    if (!options_.lenient) Diverge(difference + " (--replay-lenient goes on)");
    std::fprintf(stderr, "zododuri: warning: %s\n",
                 OneLineText("replay " + record_.path + ": step " + std::to_string(stepNumber_ + 1) +
                             " (line " + std::to_string(step.line) + "): " + difference + "; going on")
                     .c_str());
  }
  Done();
}

void Replay::OnWaitEnd() {
  ++waits_;
  if (usedOfNext_ == 0) {
    const RecordStep* step = Current();
    if (step && step->kind == RecordStep::Kind::End && waits_ == step->waits + 1) EndHere();
  }
}

std::optional<std::string> Replay::CheckEnd(int status) {
  const RecordStep* step = nullptr;
  try {
    step = Current();
  } catch (const RecordFileError& error) {
    return error.what();
  }
  if (!step) return std::nullopt;
  if (step->kind == RecordStep::Kind::End && step->status == status) return std::nullopt;
  try {
    Diverge("the game ended (status " + std::to_string(status) + ") where the record holds " +
            Describe(*step));
  } catch (const ReplayDivergence& divergence) {
    return divergence.what();
  }
}
