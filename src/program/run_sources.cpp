/*
 * Chains a run's input sources and hooks the outermost one into the game's services, which hold
 * only bare pointers, so the returned RunSources must stay alive for as long as the game uses
 * them.
 */
#include "program/run_sources.h"

#include "program/probes.h"
#include "world/game.h"

RunSources AttachSources(Game& game, Host& host, std::optional<std::vector<InputCommand>> script,
                         std::optional<Record> record, const SourceOptions& options) {
  RunSources sources;
  InputSource* input = nullptr;
  if (script) {
    ScriptProbes probes = GameProbes(game.services.screen, game.state);
    probes.describe = [&game, &host] { host.Speak(DescribeScene(game.services)); };
    sources.script = std::make_unique<InputScript>(std::move(*script), host, std::move(probes));
    input = sources.script.get();
  }
  if (record) {
    sources.replay = std::make_unique<Replay>(std::move(*record), host,
                                              ReplayOptions{!options.headless, options.replayLenient});
    input = sources.replay.get();
  }
  if (!options.record.empty()) {
    // The recorder wraps whichever source was picked above, or null if none was, so it notes the
    // key and clock values that source hands back.
    sources.recorder = std::make_unique<Recorder>(options.record, host.Now(), input, options.runOptions);
    input = sources.recorder.get();
  }
  game.services.input = input;
  if (input) {
    game.services.files.onRead = [input](const std::string& path, const std::vector<std::uint8_t>& bytes) {
      input->OnFileRead(path, bytes);
    };
  }
  return sources;
}
