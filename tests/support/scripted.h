// Test support: a game fed by a headless input script in the test's own process, with the same
// probes (SHOT, STATE) as the program's.
#pragma once

#include <memory>
#include <string>

#include "backends/headless/headless_host.h"
#include "backends/headless/input_script.h"
#include "program/probes.h"
#include "world/game.h"

// Makes `game` run on `host` with the input script `input`; the caller keeps the script alive.
inline std::unique_ptr<InputScript> AttachScript(Game& game, Host& host, const std::string& input) {
  auto script = std::make_unique<InputScript>(ParseInputScript(input), host, GameProbes(game));
  game.services.host = &host;
  game.services.input = script.get();
  return script;
}
