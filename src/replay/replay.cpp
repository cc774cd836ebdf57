#include "replay/replay.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "replay/record_format.h"
#include "replay/recorder.h"

namespace {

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
  if (!count || *count < 1 || text[star + 1] == '+' || text[star + 1] == '-') return std::nullopt;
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
    throw RecordFileError(path + ": not a zododuri record (its first line should be \"" + RecordHeader() +
                          "\")");
  }
  if (format != std::to_string(kRecordFormat)) {
    throw RecordFileError(path + ": a record of format " + format + "; this engine reads format " +
                          std::to_string(kRecordFormat));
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
  step.tick = relative ? *tick + *ticks : *ticks;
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
  RecordStep step{};
  step.kind = RecordStep::Kind::End;
  step.status = static_cast<int>(*Number(status));
  step.waits = *Number(waits);
  return step;
}

// One line after the first: a step, or none (a comment, a blank line, the start).
std::optional<RecordStep> ReadLine(const std::string& line, Record& record, std::optional<long long>& tick) {
  if (line.empty() || line[0] == '#') return std::nullopt;
  const auto space = line.find(' ');
  const std::string word = line.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  if (word == "start") {
    char* end = nullptr;
    record.startSeconds = std::strtod(rest.c_str(), &end);
    if (rest.empty() || *end != '\0') throw BadLine{"start needs the clock's seconds"};
    return std::nullopt;
  }
  if (word == "clock" || word == "key") return ReadReadings(word, rest, tick);
  if (word == "file") return ReadFileStep(rest);
  if (word == "end") return ReadEnd(rest);
  throw BadLine{"not a record line"};
}

}  // namespace

Record ParseRecord(const std::string& path, const std::string& text) {
  Record record;
  record.path = path;
  // A last line without its line end was cut while it was written: it is left out.
  const std::size_t end = text.rfind('\n');
  std::istringstream in(end == std::string::npos ? "" : text.substr(0, end + 1));
  std::optional<long long> tick;
  std::string line;
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    record.lines = lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineNo == 1) {
      ReadHeader(path, line, record);
      continue;
    }
    try {
      if (auto step = ReadLine(line, record, tick)) {
        step->line = lineNo;
        record.steps.push_back(std::move(*step));
      }
    } catch (const BadLine& bad) {
      throw RecordFileError(path + " line " + std::to_string(lineNo) + ": " + bad.why + ": " + line);
    }
  }
  if (record.lines == 0) {
    throw RecordFileError(path + ": not a zododuri record (it is empty; its first line should be \"" +
                          RecordHeader() + "\")");
  }
  return record;
}

Record ReadRecord(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RecordFileError("cannot read record " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return ParseRecord(path, text.str());
}

Replay::Replay(Record record, Host& host, ReplayOptions options)
    : record_(std::move(record)), host_(host), options_(options), shift_(host.Now() - record_.startSeconds) {
  if (record_.engine != kEngineVersion) {
    std::fprintf(stderr, "zododuri: warning: %s was recorded by engine %s; this is engine %s\n",
                 record_.path.c_str(), record_.engine.c_str(), kEngineVersion);
  }
}

void Replay::Diverge(const std::string& difference) const {
  std::string where = "step " + std::to_string(stepNumber_ + 1);
  if (next_ < record_.steps.size()) where += " (line " + std::to_string(record_.steps[next_].line) + ")";
  throw ReplayDivergence("replay " + record_.path + ": " + where + ": " + difference);
}

void Replay::EndHere() const {
  const RecordStep& end = record_.steps[next_];
  if (end.status == 1) Diverge("the recorded run ended here with a failure, this one goes on");
  throw ProgramEnd{end.status};
}

const RecordStep& Replay::Take(RecordStep::Kind kind, const std::string& what) {
  if (next_ >= record_.steps.size()) {
    Diverge("record ends: the game " + what + " after its last line (line " + std::to_string(record_.lines) +
            ")");
  }
  const RecordStep& step = record_.steps[next_];
  if (step.kind == RecordStep::Kind::End) EndHere();
  if (step.kind != kind) Diverge("the game " + what + " where the record holds " + Describe(step));
  return step;
}

void Replay::Done() {
  ++stepNumber_;
  waits_ = 0;
  if (++usedOfNext_ == record_.steps[next_].count) {
    ++next_;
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
  const std::string key = record_.steps[next_].text;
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
    std::fprintf(stderr, "zododuri: warning: replay %s: step %lld (line %d): %s; going on\n",
                 record_.path.c_str(), stepNumber_ + 1, step.line, difference.c_str());
  }
  Done();
}

void Replay::OnWaitEnd() {
  ++waits_;
  if (next_ < record_.steps.size() && usedOfNext_ == 0) {
    const RecordStep& step = record_.steps[next_];
    if (step.kind == RecordStep::Kind::End && waits_ == step.waits + 1) EndHere();
  }
}

std::optional<std::string> Replay::CheckEnd(int status) const {
  if (next_ >= record_.steps.size()) return std::nullopt;
  const RecordStep& step = record_.steps[next_];
  if (step.kind == RecordStep::Kind::End && step.status == status) return std::nullopt;
  try {
    Diverge("the game ended (status " + std::to_string(status) + ") where the record holds " +
            Describe(step));
  } catch (const ReplayDivergence& divergence) {
    return divergence.what();
  }
}
