// A tune file of a story game, played by "@TUNE" from a start script with the input's keys. A
// file it reads must hold only notes the speaker can play, within the tune's ten minutes; a file
// it refuses must name a line.
#include <cmath>

#include "fuzz_support.h"
#include "services/tune_file.h"

namespace {

const char* const kTune = "DATA\\TUNES\\FUZZ.TUN";
const char* const kScript = "DATA\\STARTUP\\TUNE.SPT";

void Check(const TuneFile& tune, std::size_t size) {
  if (!tune.problem.empty()) {
    if (tune.line < 1 || static_cast<std::size_t>(tune.line) > size || !tune.notes.empty()) __builtin_trap();
    return;
  }
  double total = 0;
  for (const MusicNote& note : tune.notes) {
    if (note.hz != 0 && (note.hz < 37 || note.hz > 8000)) __builtin_trap();
    if (!std::isfinite(note.seconds) || !std::isfinite(note.rest) || note.seconds < 0 || note.rest < 0)
      __builtin_trap();
    total += note.seconds + note.rest;
  }
  if (total > 600) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Run(data, size, kTune, [](Game& game) {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(game.services.files, kTune, kTuneFileLimit);
    Check(ParseTuneFile(bytes), bytes.size());
    game.definition.story = game.commands.story = true;
    fuzz::WriteText(fuzz::GameDir(), kScript, "!STARTSCRIPT\n@TUNE, DATA\\TUNES\\FUZZ.TUN\n!ENDSCRIPT\n");
    OpenScreen(game.services.screen);
    RunStartScript(game, kScript);
  });
  return 0;
}
