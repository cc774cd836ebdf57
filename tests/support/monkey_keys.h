// The monkey's keys: long random key sequences from fixed seeds, for the monkey test and the
// soak benchmark.
#pragma once

#include <cstdint>
#include <vector>

#include "backends/headless/input_script.h"

// `keys` followed by `count` random keys: mostly arrows, then Enter, space and Esc, a few keys the
// game ignores; now and then a key typed behind the last one, and pauses of up to two seconds.
std::vector<InputCommand> MonkeyKeys(std::uint32_t seed, std::vector<InputCommand> keys, int count);
