/*
 * Gives an input script two ways to record a running game: the screen's pixels as a picture file
 * and the game state as JSON. A failed write is reported on stderr and does not stop the run.
 */
#include "flow/probes.h"

#include <cstdio>
#include <fstream>

#include "world/game.h"
#include "host/screen_file.h"

// Both probes keep a reference to the game, not a copy, so they record its state at the moment of
// the call and must not be called after it is gone.
ScriptProbes GameProbes(const Game& game) {
  ScriptProbes probes;
  probes.shot = [&game](const std::string& file) {
    if (std::string error = WriteScreenFile(file, game.services.screen.pixels); !error.empty()) {
      std::fprintf(stderr, "zododuri: SHOT: %s\n", error.c_str());
    }
  };
  probes.state = [&game](const std::string& file) {
    std::ofstream out(file, std::ios::binary);
    out << GameStateJson(game.state) << "\n";
    // Checked after writing, so a file that could not be opened is caught here too.
    if (!out) std::fprintf(stderr, "zododuri: STATE: cannot write %s\n", file.c_str());
  };
  return probes;
}
