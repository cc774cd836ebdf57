// The saved game: RestoreGame over any bytes. A game it restores is saved and restored again
// and must come back unchanged (unless a text holds a double quote or a code-0 byte, which the
// file format cannot carry); then the title's continue goes on into the saved map with the
// input's keys.
#include <algorithm>

#include "fuzz_support.h"

namespace {

const char* const kSaveFile = "DATA\\SAVE.DAT";

bool Carried(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c == '"' || c == '\0'; });
}

bool AllCarried(const GameState& s) {
  if (!Carried(s.mapFile) || !Carried(s.mapSection) || !Carried(s.facing)) return false;
  return std::all_of(s.items.begin(), s.items.end(), Carried) &&
         std::all_of(s.skills.begin(), s.skills.end(), Carried);
}

bool Same(const GameState& a, const GameState& b) { return GameStateJson(a) == GameStateJson(b); }

void RoundTrip(Game& game) {
  const GameState restored = game.state;
  fuzz::WriteBytes(fuzz::GameDir(), kSaveFile, SaveFileText(restored));
  game.state = GameState{};
  if (!RestoreGame(game) || !Same(game.state, restored)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Run(data, size, kSaveFile, [](Game& game) {
    OpenScreen(game.services.screen);
    bool restored = false;
    try {
      restored = RestoreGame(game);
    } catch (const FatalError&) {
      return;
    }
    if (!restored) return;
    if (AllCarried(game.state)) RoundTrip(game);
    ContinueGame(game, false);
  });
  return 0;
}
