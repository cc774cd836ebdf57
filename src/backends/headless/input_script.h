// The headless run's input script: one command a line (keys, WAIT, TYPE, SHOT, STATE, DESCRIBE, QUIT),
// read on at each of the game's keyboard polls. An input source; the screen and state dumps are
// probes that the program's driver gives it.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/input_source.h"

struct InputCommand {
  enum class Kind { Key, Type, Wait, Shot, State, Describe, Quit };
  Kind kind;
  std::string text;     // the key text, or the file of SHOT and STATE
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

// What SHOT and STATE write, each given the file named in the script; DESCRIBE asks where the
// hero is, as a player's key for it does.
struct ScriptProbes {
  std::function<void(const std::string& file)> shot;
  std::function<void(const std::string& file)> state;
  std::function<void()> describe;
};

class InputScript final : public InputSource {
 public:
  // `host` tells the time for WAIT.
  InputScript(std::vector<InputCommand> script, Host& host, ScriptProbes probes);
  void OnKeyPoll(KeyBuffer& keys) override;

 private:
  std::vector<InputCommand> script_;
  std::size_t next_ = 0;
  std::optional<double> heldUntil_;
  Host& host_;
  ScriptProbes probes_;
};
