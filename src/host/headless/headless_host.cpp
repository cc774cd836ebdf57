/*
 * Plays a text script as the game's keyboard, on a clock that real time does not move.
 * ParseInputScript turns the text into a flat list of commands, which the constructor takes over;
 * OnKeyPoll works through it from next_ at the game's polls, pushing keys, writing files or ending
 * the run by ProgramEnd. Time passes only through Advance, called by IdleWait, SleepUntil and
 * Sound, so a WAIT runs out only while the game waits, sleeps or sounds. Sound also records its
 * tones, which Finish joins into one WAV file.
 */
#include "host/headless/headless_host.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/screen_file.h"

namespace {

constexpr double kTick = 65536.0 / 1193180.0;
constexpr int kSampleRate = 44100;

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which a plain char above 127 can give, hence the
  // cast.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::optional<long long> Count(const std::string& text, long long low, long long high) {
  // Twelve digits at most keep the sum below far inside a long long, so the range check sees the
  // true value. Signs and inner spaces are refused too.
  if (text.empty() || text.size() > 12) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// A '#' starts a comment, wherever it stands.
std::string StripComment(const std::string& line) { return line.substr(0, line.find('#')); }

// Writes the low byte first whatever the machine's own byte order: 44100 in 4 bytes becomes 68,
// 172, 0, 0.
void PutLE(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 255));
}

}  // namespace

std::optional<std::string> KeyTextFromName(const std::string& name) {
  if (name.size() == 1) {
    const unsigned char c = name[0];
    if (c >= 33 && c <= 126) return name;
    return std::nullopt;
  }
  const std::string word = Upper(name);
  if (word == "ENTER") return std::string("\r");
  if (word == "SPACE") return std::string(" ");
  if (word == "ESC") return std::string("\x1b");
  if (word == "BACKSPACE") return std::string("\b");
  if (word == "TAB") return std::string("\t");
  // The zero byte is built by count because a literal "\0" would convert to an empty string.
  const auto ext = [](int scan) { return std::string(1, '\0') + static_cast<char>(scan); };
  if (word == "UP") return ext(72);
  if (word == "DOWN") return ext(80);
  if (word == "LEFT") return ext(75);
  if (word == "RIGHT") return ext(77);
  if (word.size() >= 2 && word[0] == 'F') {
    // F1 gives scan code 59 and F10 gives 68; F11 fails the range and falls through to nullopt.
    if (auto n = Count(word.substr(1), 1, 10)) return ext(58 + static_cast<int>(*n));
  }
  std::istringstream in(word);
  std::string head, number, rest;
  in >> head >> number >> rest;
  if (!rest.empty()) return std::nullopt;
  if (head == "CHAR") {
    if (auto n = Count(number, 1, 255)) return std::string(1, static_cast<char>(*n));
  }
  if (head == "EXT") {
    if (auto n = Count(number, 0, 255)) return ext(static_cast<int>(*n));
  }
  return std::nullopt;
}

std::vector<InputCommand> ParseInputScript(const std::string& text) {
  std::vector<InputCommand> commands;
  std::istringstream in(text);
  std::string raw;
  for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
    const std::string line = Trim(StripComment(raw));
    if (line.empty()) continue;
    const auto fail = [&](const std::string& why) -> InputScriptError {
      return InputScriptError("input script line " + std::to_string(lineNo) + ": " + why + ": " + line);
    };
    const auto space = line.find_first_of(" \t");
    const std::string word = Upper(line.substr(0, space));
    const std::string arg = space == std::string::npos ? "" : Trim(line.substr(space));
    if (word == "WAIT") {
      auto n = Count(arg, 0, 1'000'000'000);
      if (!n) throw fail("WAIT needs a tick count");
      commands.push_back({InputCommand::Kind::Wait, "", *n, lineNo});
    } else if (word == "SHOT" || word == "STATE") {
      if (arg.empty()) throw fail(word + " needs a file");
      commands.push_back({word == "SHOT" ? InputCommand::Kind::Shot : InputCommand::Kind::State, arg, 0, lineNo});
    } else if (word == "QUIT" && arg.empty()) {
      commands.push_back({InputCommand::Kind::Quit, "", 0, lineNo});
    } else {
      InputCommand::Kind kind = InputCommand::Kind::Key;
      std::string keyName = line;
      if (word == "TYPE" && !arg.empty()) {
        kind = InputCommand::Kind::Type;
        keyName = arg;
      }
      long long repeat = 1;
      const auto star = keyName.rfind('*');
      // A star counts as a repeat mark only with text on both sides, so "*" alone is the star key
      // and "**3" is that key three times. Digits must follow the star directly: "UP*3" works,
      // "UP* 3" is an error.
      if (star != std::string::npos && star > 0 && star + 1 < keyName.size()) {
        auto n = Count(keyName.substr(star + 1), 1, 1'000'000);
        if (!n) throw fail("bad repeat count");
        repeat = *n;
        keyName = Trim(keyName.substr(0, star));
      }
      auto key = KeyTextFromName(keyName);
      if (!key) throw fail("unknown key or command");
      // Repeats become separate commands, so each press of a repeated key waits for its own empty
      // buffer in OnKeyPoll.
      for (long long i = 0; i < repeat; ++i) commands.push_back({kind, *key, 0, lineNo});
    }
  }
  return commands;
}

// The clock members read options_, not the parameter, which has been moved from; options_ must
// stay declared before them in the class.
HeadlessHost::HeadlessHost(std::vector<InputCommand> script, HeadlessOptions options)
    : script_(std::move(script)),
      options_(std::move(options)),
      now_(options_.clockStart),
      deadline_(options_.clockStart + options_.maxTicks * kTick) {}

void HeadlessHost::Advance(double seconds) {
  now_ += seconds;
  if (now_ > deadline_) throw ProgramEnd{3};
}

void HeadlessHost::OnKeyPoll(const Frame& frame, KeyBuffer& keys) {
  using Kind = InputCommand::Kind;
  for (;;) {
    if (heldUntil_) {
      // While a WAIT holds, polls leave the script where it is. This test precedes the
      // end-of-script test, so a WAIT on the last line is still served in full.
      if (now_ < *heldUntil_) return;
      heldUntil_.reset();
    }
    if (next_ >= script_.size()) throw ProgramEnd{0};
    const InputCommand& command = script_[next_];
    switch (command.kind) {
      case Kind::Shot:
        if (std::string error = WriteScreenFile(command.text, frame); !error.empty()) {
          std::fprintf(stderr, "zododuri: SHOT: %s\n", error.c_str());
        }
        ++next_;
        break;
      case Kind::State: {
        std::ofstream out(command.text, std::ios::binary);
        out << (stateJson ? stateJson() : "{}") << "\n";
        if (!out) std::fprintf(stderr, "zododuri: STATE: cannot write %s\n", command.text.c_str());
        ++next_;
        break;
      }
      case Kind::Quit:
        throw ProgramEnd{0};
      case Kind::Wait:
        // Counted from the poll that reaches the command. The loop then tests the hold at once, so
        // WAIT 0 lets the next command run in this same poll.
        heldUntil_ = now_ + command.ticks * kTick;
        ++next_;
        break;
      case Kind::Type:
        keys.Push(command.text);
        ++next_;
        break;
      case Kind::Key:
        // The command stays current until a poll finds the buffer empty, so earlier keys are taken
        // first. TYPE does not wait, and what exceeds the buffer's 15 keys is dropped.
        if (!keys.keys.empty()) return;
        keys.Push(command.text);
        ++next_;
        // Keys typed right behind it join the buffer in the same poll.
        while (next_ < script_.size() && script_[next_].kind == Kind::Type) keys.Push(script_[next_++].text);
        return;
    }
  }
}

void HeadlessHost::IdleWait(KeyBuffer&) { Advance(0.001); }

void HeadlessHost::SleepUntil(double seconds, KeyBuffer&) {
  // A time already past is ignored, so the clock never runs backwards.
  if (seconds > now_) Advance(seconds - now_);
}

void HeadlessHost::Sound(double hz, double seconds, KeyBuffer&) {
  if (seconds <= 0) return;
  // Recorded before the clock moves, so start is the tone's beginning; a tone of 0 Hz is kept as a
  // rest.
  if (!options_.audioOut.empty()) sounds_.push_back({now_, seconds, hz});
  Advance(seconds);
}

void HeadlessHost::Finish() {
  if (options_.audioOut.empty() || sounds_.empty()) return;
  // Gaps between sounds are silence; the file runs from the first sound to the end of the last.
  std::vector<std::pair<double, double>> parts;
  double at = sounds_.front().start;
  // Tones at 10.0 for 0.5 s and at 11.0 for 0.25 s give three parts, 0.5 s of tone, 0.5 s of
  // silence and 0.25 s of tone.
  for (const Segment& s : sounds_) {
    if (s.start > at) parts.push_back({0, s.start - at});
    parts.push_back({s.hz, s.seconds});
    at = s.start + s.seconds;
  }
  if (std::string error = WriteSquareWaveWav(options_.audioOut, parts); !error.empty()) {
    std::fprintf(stderr, "zododuri: %s\n", error.c_str());
  }
}

std::string WriteSquareWaveWav(const std::string& path,
                               const std::vector<std::pair<double, double>>& hzAndSeconds) {
  std::vector<std::int16_t> samples;
  double elapsed = 0;
  for (const auto& [hz, seconds] : hzAndSeconds) {
    // Both ends are rounded from the running total, so rounding errors do not add up. Three parts
    // of 0.0001 s, 4.41 samples each, end at samples 4, 9 and 13; rounding each alone would give
    // 12.
    const auto first = static_cast<long long>(std::llround(elapsed * kSampleRate));
    elapsed += seconds;
    const auto last = static_cast<long long>(std::llround(elapsed * kSampleRate));
    for (long long i = first; i < last; ++i) {
      std::int16_t v = 0;
      if (hz > 0) {
        // Each part starts its wave afresh: at 441 Hz a period is 100 samples, 50 high and then 50
        // low.
        const double phase = std::fmod((i - first) * hz / kSampleRate, 1.0);
        v = phase < 0.5 ? 8000 : -8000;
      }
      samples.push_back(v);
    }
  }
  std::ofstream out(path, std::ios::binary);
  if (!out) return "cannot create " + path;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for
  // the data chunk's header, then the samples.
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
  for (std::int16_t s : samples) PutLE(out, static_cast<std::uint16_t>(s), 2);
  // Flushed before the stream is tested, so that a failure to write buffered bytes reaches the
  // result.
  out.flush();
  return out ? "" : "cannot write " + path;
}
