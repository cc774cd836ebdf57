// The run's input sources as the command line picks them: the headless input script or a replay
// of a record, and a record of the run wrapping either (host/input_source.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/input_script.h"
#include "replay/recorder.h"
#include "replay/replay.h"

struct Game;

struct SourceOptions {
  bool headless = false;
  std::string record;  // --record FILE, or empty
  bool replayLenient = false;
  std::vector<RunOption> runOptions;  // what a record holds of the command line
};

struct RunSources {
  std::unique_ptr<InputScript> script;
  std::unique_ptr<Replay> replay;
  std::unique_ptr<Recorder> recorder;
  // The run has ended with `status`: the record's last line.
  void Ended(int status) {
    if (recorder) recorder->End(status);
  }
};

// Makes the sources and gives them to `game`'s services (keys, clock, files read). Throws
// RecordFileError when the record cannot be created.
RunSources AttachSources(Game& game, Host& host, std::optional<std::vector<InputCommand>> script,
                         std::optional<Record> record, const SourceOptions& options);
