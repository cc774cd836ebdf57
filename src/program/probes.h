// The probes of a headless run's input script: SHOT writes the game's screen, STATE its
// GameState as JSON, each to the file the script names. A dump that cannot be written ends the
// run as a failure (one line naming the file).
#pragma once

#include "backends/headless/input_script.h"
#include "services/screen.h"
#include "state/state.h"

// The probes read the screen and the state as they are at each probe.
ScriptProbes GameProbes(const Screen& screen, const GameState& state);
