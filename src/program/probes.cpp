#include "program/probes.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/screen_file.h"
#include "services/failure.h"
#include "services/text_path.h"

ScriptProbes GameProbes(const Screen& screen, const GameState& state) {
  ScriptProbes probes;
  // A dump that cannot be written ends the run as a failure: whatever reads the dumps would
  // otherwise go on with a missing or empty file.
  probes.shot = [&screen](const std::string& file) {
    if (std::string error = WriteScreenFile(file, screen.pixels); !error.empty()) {
      Fail("SHOT: " + error);
    }
  };
  probes.state = [&state](const std::string& file) {
    std::ofstream out(PathOfText(file), std::ios::binary);
    if (!out) Fail("STATE: cannot create " + file);
    out << GameStateJson(state) << "\n";
    out.close();
    if (!out) {
      std::error_code ec;
      if (std::filesystem::is_regular_file(PathOfText(file), ec))
        std::filesystem::remove(PathOfText(file), ec);
      Fail("STATE: cannot write " + file);
    }
  };
  return probes;
}
