// The story's commands and the story's part of the saved game, in a game that asks for them: the
// file under test is run as a start script, then read as a saved game. A saved game it restores
// is saved and restored again and must come back unchanged when its texts can be carried.
#include <algorithm>

#include "fuzz_support.h"

namespace {

const char* const kFile = "DATA\\STARTUP\\FUZZ.SPT";
const char* const kSaveFile = "DATA\\SAVE.DAT";

bool Carried(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c == '"' || c == '\0'; });
}

void RoundTrip(Game& game) {
  const GameState restored = game.state;
  for (const auto& [name, value] : restored.values) {
    if (!Carried(name)) return;
  }
  for (const auto& [cell, code] : restored.cells) {
    if (!Carried(std::get<0>(cell)) || !Carried(std::get<1>(cell))) return;
  }
  if (!Carried(restored.mapFile) || !Carried(restored.mapSection) || !Carried(restored.facing) ||
      !std::all_of(restored.items.begin(), restored.items.end(), Carried) ||
      !std::all_of(restored.skills.begin(), restored.skills.end(), Carried))
    return;
  fuzz::WriteBytes(fuzz::GameDir(), kSaveFile, SaveFileText(restored, true));
  game.state = GameState{};
  if (!RestoreGame(game) || GameStateJson(game.state) != GameStateJson(restored)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Run(data, size, kFile, [](Game& game) {
    game.definition.story = game.commands.story = true;
    OpenScreen(game.services.screen);
    fuzz::StartGame(game);
    try {
      RunStartScript(game, kFile);
    } catch (const FatalError&) {
    }
    std::filesystem::copy_file(fuzz::HostPath(fuzz::GameDir(), kFile),
                               fuzz::HostPath(fuzz::GameDir(), kSaveFile),
                               std::filesystem::copy_options::overwrite_existing);
    try {
      if (RestoreGame(game)) RoundTrip(game);
    } catch (const FatalError&) {
    }
  });
  return 0;
}
