/*
 * Plays the part of the player's machine on a clock that is only a number: waits, sleeps and
 * sounds all move it through one step, which ends the run once the deadline is passed. Sounds are
 * noted with their start times as the clock moves, and speech and cues go to an optional log
 * stamped with that same clock. Finish comes last: it closes the log and then turns the noted
 * sounds into one WAV file.
 */
#include "backends/headless/headless_host.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "services/text_path.h"

namespace {

// Sets both the number of samples made and the rate told in the WAV header, so the two agree.
constexpr int kSampleRate = 44100;

// Low byte first, whatever the machine's own order: 44100 (0xAC44) in 4 bytes goes out as 44 AC 00
// 00.
void PutLE(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 255));
}

}  // namespace

HeadlessHost::HeadlessHost(HeadlessOptions options)
    : options_(std::move(options)),
      now_(options_.clockStart),
      deadline_(options_.clockStart + options_.maxTicks * kTickSeconds) {}

void HeadlessHost::LogSpeech(const std::string& path) {
  // Cleared first, so that a reason is added to the message only when this attempt set one.
  errno = 0;
  speechLog_ = std::make_unique<std::ofstream>(PathOfText(path), std::ios::binary);
  if (!*speechLog_) {
    // A null log is what WriteSpoken and Finish take for "no log", so a failed stream must not
    // stay behind.
    speechLog_.reset();
    throw std::runtime_error("cannot create " + path +
                             (errno ? std::string(": ") + std::strerror(errno) : ""));
  }
  speechLogPath_ = path;
}

void HeadlessHost::WriteSpoken(const std::string& text) {
  if (!speechLog_ || speechLogBytes_ > kSpeechLogLimit) return;
  // Each time is rounded down to its tick before the subtraction, so this counts tick boundaries
  // crossed, not time passed: from tick 10.6 to 11.2 gives 1.
  const auto tick = static_cast<long long>(std::floor(now_ / kTickSeconds) -
                                           std::floor(options_.clockStart / kTickSeconds));
  std::string line = std::to_string(tick) + "\t";
  // One line each, whatever the text holds.
  for (char c : text) line += static_cast<unsigned char>(c) < 32 ? ' ' : c;
  line += '\n';
  // A line that fills the log exactly is still written; the next one is replaced by the closing
  // note. Setting the count to the limit and then adding the note's length takes it past the
  // limit, so the check at the top drops whatever follows.
  if (speechLogBytes_ + line.size() > kSpeechLogLimit) {
    line = std::to_string(tick) + "\t(the speech log ends here: it holds at most " +
           std::to_string(kSpeechLogLimit) + " bytes)\n";
    speechLogBytes_ = kSpeechLogLimit;
  }
  speechLogBytes_ += line.size();
  *speechLog_ << line;
}

void HeadlessHost::Speak(const std::string& line) { WriteSpoken(line); }

void HeadlessHost::Cue(SpeechCue cue) {
  switch (cue) {
    case SpeechCue::BlockedStep:
      WriteSpoken("(blocked)");
      break;
  }
}

// The clock moves before the check, and landing exactly on the deadline does not end the run. Code
// after a call may not run, so callers record what they need first.
void HeadlessHost::Advance(double seconds) {
  now_ += seconds;
  if (now_ > deadline_) throw ProgramEnd{3};
}

// The virtual clock's rule: each empty poll lets one millisecond pass, wherever the next tick is.
void HeadlessHost::IdleWait(KeyBuffer&, double, PollLoop) { Advance(0.001); }

// A moment already past leaves the clock alone, so it never runs backwards here.
void HeadlessHost::SleepUntil(double seconds, KeyBuffer&) {
  if (seconds > now_) Advance(seconds - now_);
}

void HeadlessHost::Sound(double hz, double seconds, KeyBuffer&) {
  if (seconds <= 0) return;
  // Noted before the clock moves, so that `start` is the sound's beginning. The clock moves with
  // or without a WAV, which keeps the game's timing the same in both cases.
  if (!options_.audioOut.empty()) sounds_.push_back({now_, seconds, hz});
  Advance(seconds);
}

void HeadlessHost::Finish() {
  if (speechLog_) {
    errno = 0;
    // Closing flushes what is still buffered, so a full disk shows in the stream's state only
    // after this. A failure here throws before the WAV is tried.
    speechLog_->close();
    if (!*speechLog_) {
      throw std::runtime_error("cannot write " + speechLogPath_ +
                               (errno ? std::string(": ") + std::strerror(errno) : ""));
    }
  }
  if (options_.audioOut.empty() || sounds_.empty()) return;
  // Gaps between sounds are silence; the file runs from the first sound to the end of the last.
  std::vector<std::pair<double, double>> parts;
  // `at` is the end of the sound before. Sounds at 10.0 for 0.5 s and at 11.0 for 0.25 s become
  // 0.5 s of tone, 0.5 s of silence and 0.25 s of tone.
  double at = sounds_.front().start;
  for (const Segment& s : sounds_) {
    if (s.start > at) parts.push_back({0, s.start - at});
    parts.push_back({s.hz, s.seconds});
    at = s.start + s.seconds;
  }
  if (std::string error = WriteSquareWaveWav(options_.audioOut, parts); !error.empty()) {
    throw std::runtime_error(error);
  }
}

std::string WriteSquareWaveWav(const std::string& path,
                               const std::vector<std::pair<double, double>>& hzAndSeconds) {
  std::vector<std::int16_t> samples;
  double elapsed = 0;
  for (const auto& [hz, seconds] : hzAndSeconds) {
    // Both ends are rounded from the running total, so rounding errors do not add up over many
    // short parts. Two parts of 0.441 samples end at 0 and 1, while rounding each alone would lose
    // both.
    const auto first = static_cast<long long>(std::llround(elapsed * kSampleRate));
    elapsed += seconds;
    const auto last = static_cast<long long>(std::llround(elapsed * kSampleRate));
    for (long long i = first; i < last; ++i) {
      std::int16_t v = 0;
      if (hz > 0) {
        // The phase starts anew with each part. At 441 Hz a cycle is 100 samples: 50 high, then 50
        // low.
        const double phase = std::fmod((i - first) * hz / kSampleRate, 1.0);
        v = phase < 0.5 ? 8000 : -8000;
      }
      samples.push_back(v);
    }
  }
  errno = 0;
  std::ofstream out(PathOfText(path), std::ios::binary);
  if (!out) return "cannot create " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The size of all that follows this field: 36 bytes of headers and the samples. One second has
  // 88,200 bytes of samples, so 88,236 goes here.
  PutLE(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  PutLE(out, 16, 4);
  PutLE(out, 1, 2);  // PCM
  PutLE(out, 1, 2);  // mono
  PutLE(out, kSampleRate, 4);
  PutLE(out, kSampleRate * 2, 4);
  PutLE(out, 2, 2);
  PutLE(out, 16, 2);
  out.write("data", 4);
  PutLE(out, dataBytes, 4);
  // The cast keeps the bits of a negative sample: -8000 becomes 0xE0C0, written as C0 E0.
  for (std::int16_t s : samples) PutLE(out, static_cast<std::uint16_t>(s), 2);
  errno = 0;
  out.close();
  if (out) return "";
  const std::string error = "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
  // A part-written file must not pass for the recording; a device (/dev/full) is left alone.
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  return error;
}
