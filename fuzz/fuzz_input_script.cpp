// The headless host's input scripts: any bytes either parse into commands or are refused with
// InputScriptError (the program's usage error), and a run over the parsed commands ends.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<InputCommand> commands;
  try {
    commands = ParseInputScript(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const InputScriptError&) {
    return 0;
  }
  // SHOT and STATE would write files named by the input: only the keys and waits are played.
  std::vector<InputCommand> keys;
  for (const InputCommand& command : commands) {
    if (command.kind != InputCommand::Kind::Shot && command.kind != InputCommand::Kind::State)
      keys.push_back(command);
  }
  // A long WAIT is held at the keyboard's idle polls, a millisecond each: a short bound on
  // virtual time keeps every run brief.
  fuzz::RunWithKeys(
      std::move(keys), "", "",
      [](Game& game) {
        fuzz::StartGame(game);
        DrawMap(game);
        ExploreMap(game);
      },
      2000);
  return 0;
}
