/*
 * Turns the script's text into a flat list of commands and plays that list into the game's key
 * buffer. Parsing checks every line before anything is played, so a malformed script throws before
 * its first key. Playing is driven by the game's polls: each one carries on from the stored
 * position and runs commands until one has to wait, a key has been given or the program ends. Time
 * comes from the host's clock, so a WAIT passes only as the host's time does.
 */
#include "backends/headless/input_script.h"

#include <cctype>
#include <sstream>

#include "host/pc_keys.h"

namespace {

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which a plain char may hold for bytes above 127,
  // hence the cast.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  // The carriage return of a Windows line ending goes here too, since getline takes away only the
  // newline.
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Plain digits only: a sign, a space or an empty text is refused. Twelve digits at most keep the
// sum far from overflowing, so the range can be checked after the loop.
std::optional<long long> Count(const std::string& text, long long low, long long high) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// What a SHOT writes is told by its name's ending, as for --screenshot.
bool IsScreenFileName(const std::string& file) {
  // The length check comes first because size() - 4 would wrap round for a shorter name. Upper
  // lets .png and .PNG both pass.
  const std::string tail = Upper(file.size() >= 4 ? file.substr(file.size() - 4) : "");
  return tail == ".PNG" || tail == ".RAW";
}

// A '#' starts a comment, wherever it stands.
std::string StripComment(const std::string& line) { return line.substr(0, line.find('#')); }

}  // namespace

std::optional<std::string> KeyTextFromName(const std::string& name) {
  // A single character stands for itself with its case kept, so "a" and "A" are different keys.
  // The names below are matched in any case.
  if (name.size() == 1) {
    const unsigned char c = name[0];
    if (c >= 33 && c <= 126) return name;
    return std::nullopt;
  }
  const std::string word = Upper(name);
  if (word == "ENTER") return kKeyEnter;
  if (word == "SPACE") return kKeySpace;
  if (word == "ESC") return kKeyEsc;
  if (word == "BACKSPACE") return kKeyBackspace;
  if (word == "TAB") return kKeyTab;
  if (word == "UP") return kKeyUp;
  if (word == "DOWN") return kKeyDown;
  if (word == "LEFT") return kKeyLeft;
  if (word == "RIGHT") return kKeyRight;
  if (word.size() >= 2 && word[0] == 'F') {
    // F1 gives kScanF1 itself and F10 gives kScanF1 + 9. F11 is out of range, falls through and
    // ends as unknown.
    if (auto n = Count(word.substr(1), 1, 10)) return ExtendedKey(kScanF1 - 1 + static_cast<int>(*n));
  }
  std::istringstream in(word);
  std::string head, number, rest;
  in >> head >> number >> rest;
  // A third word refuses the whole name: "CHAR 65" is "A", but "CHAR 65 66" is no key.
  if (!rest.empty()) return std::nullopt;
  if (head == "CHAR") {
    if (auto n = Count(number, 1, 255)) return std::string(1, static_cast<char>(*n));
  }
  if (head == "EXT") {
    if (auto n = Count(number, 0, 255)) return ExtendedKey(static_cast<int>(*n));
  }
  return std::nullopt;
}

std::vector<InputCommand> ParseInputScript(const std::string& text) {
  std::vector<InputCommand> commands;
  // Editors may begin a UTF-8 text with a byte-order mark; it is no command.
  const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
  std::istringstream in(bom ? text.substr(3) : text);
  std::string raw;
  // Blank and comment lines are counted too, so the number in an error is the one an editor shows.
  for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
    // The comment is cut before anything is parsed, so the # key cannot be written as itself;
    // "CHAR 35" gives it.
    const std::string line = Trim(StripComment(raw));
    if (line.empty()) continue;
    const auto fail = [&](const std::string& why) -> InputScriptError {
      return InputScriptError("input script line " + std::to_string(lineNo) + ": " + why + ": " + line);
    };
    const auto space = line.find_first_of(" \t");
    const std::string word = Upper(line.substr(0, space));
    // Taken from the line as written, not from the upper-case word, so file names and typed
    // letters keep their case.
    const std::string arg = space == std::string::npos ? "" : Trim(line.substr(space));
    if (word == "WAIT") {
      auto n = Count(arg, 0, 1'000'000'000);
      if (!n) throw fail("WAIT needs a tick count");
      commands.push_back({InputCommand::Kind::Wait, "", *n, lineNo});
    } else if (word == "SHOT" || word == "STATE") {
      if (arg.empty()) throw fail(word + " needs a file");
      if (word == "SHOT" && !IsScreenFileName(arg)) throw fail("SHOT needs a file ending in .png or .raw");
      commands.push_back(
          {word == "SHOT" ? InputCommand::Kind::Shot : InputCommand::Kind::State, arg, 0, lineNo});
    } else if (word == "DESCRIBE" && arg.empty()) {
      commands.push_back({InputCommand::Kind::Describe, "", 0, lineNo});
    } else if (word == "QUIT" && arg.empty()) {
      commands.push_back({InputCommand::Kind::Quit, "", 0, lineNo});
    } else {
      // What is no command is read as a key name. DESCRIBE or QUIT with an argument and TYPE
      // without one also land here, and are refused as unknown keys.
      InputCommand::Kind kind = InputCommand::Kind::Key;
      std::string keyName = line;
      if (word == "TYPE" && !arg.empty()) {
        kind = InputCommand::Kind::Type;
        keyName = arg;
      }
      long long repeat = 1;
      // The last star splits off the count, and only with something on both sides. "UP*3" is Up
      // three times, "*" alone is the star key and "**3" is that key three times.
      const auto star = keyName.rfind('*');
      if (star != std::string::npos && star > 0 && star + 1 < keyName.size()) {
        auto n = Count(keyName.substr(star + 1), 1, 1'000'000);
        if (!n) throw fail("bad repeat count");
        repeat = *n;
        keyName = Trim(keyName.substr(0, star));
      }
      auto key = KeyTextFromName(keyName);
      if (!key) throw fail("unknown key or command");
      // Repeats become separate commands, so the player needs no counter: "DOWN*3" is three keys,
      // each with its own poll.
      for (long long i = 0; i < repeat; ++i) commands.push_back({kind, *key, 0, lineNo});
    }
  }
  return commands;
}

// The host is kept by reference and must outlive the script.
InputScript::InputScript(std::vector<InputCommand> script, Host& host, ScriptProbes probes)
    : script_(std::move(script)), host_(host), probes_(std::move(probes)) {}

void InputScript::OnKeyPoll(KeyBuffer& keys) {
  using Kind = InputCommand::Kind;
  for (;;) {
    // A wait that is over is cleared and the loop goes on, so the next command runs in this same
    // poll.
    if (heldUntil_) {
      if (host_.Now() < *heldUntil_) return;
      heldUntil_.reset();
    }
    // A poll of a busy game (a timed wait that Escape may cut short) takes the keys typed while
    // it is busy and lets the waits run; the probes, QUIT and the script's end wait for the
    // game's own polls, where they always stood.
    if (next_ >= script_.size()) {
      if (keys.busy) return;
      throw ProgramEnd{0};
    }
    const InputCommand& command = script_[next_];
    const bool atGamesPoll = !keys.busy;
    switch (command.kind) {
      case Kind::Shot:
        // Returning without moving next_ leaves the command in place for a later poll; the other
        // probes and QUIT do the same.
        if (!atGamesPoll) return;
        if (probes_.shot) probes_.shot(command.text);
        ++next_;
        break;
      case Kind::State:
        if (!atGamesPoll) return;
        if (probes_.state) probes_.state(command.text);
        ++next_;
        break;
      case Kind::Describe:
        if (!atGamesPoll) return;
        if (probes_.describe) probes_.describe();
        ++next_;
        break;
      case Kind::Quit:
        if (!atGamesPoll) return;
        throw ProgramEnd{0};
      case Kind::Wait:
        // Counted from the poll that reaches the command, not from the end of an earlier wait.
        // WAIT 0 is over at once.
        heldUntil_ = host_.Now() + command.ticks * kTickSeconds;
        ++next_;
        break;
      case Kind::Type:
        // Goes in whatever the buffer holds and even while the game is busy, and the loop carries
        // on: this is typing ahead.
        keys.Push(command.text);
        ++next_;
        break;
      case Kind::Key:
        // A key waits until the game has emptied the buffer and is not busy, so it cannot pile up
        // behind an earlier one. It also ends the poll, so a SHOT after it is taken at a later
        // poll.
        if (!keys.keys.empty() || keys.busy) return;
        keys.Push(command.text);
        ++next_;
        // Keys typed right behind it join the buffer in the same poll.
        while (next_ < script_.size() && script_[next_].kind == Kind::Type) keys.Push(script_[next_++].text);
        return;
    }
  }
}
