// The probes of a headless run's input script: SHOT writes the game's screen, STATE its
// GameState as JSON, each to the file the script names. A failure to write is one line on
// standard error; the run goes on.
#pragma once

#include "backends/headless/input_script.h"

struct Game;

ScriptProbes GameProbes(const Game& game);
