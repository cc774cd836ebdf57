/*
 * Draws a repeatable stream of keys and pauses: each round takes one number from the seeded
 * generator and uses different bits of it for the key, the typing and the pause.
 */
#include "support/monkey_keys.h"

#include <random>
#include <string>

std::vector<InputCommand> MonkeyKeys(std::uint32_t seed, std::vector<InputCommand> keys, int count) {
  static const char* const kKeys[] = {"UP",    "DOWN",  "LEFT",  "RIGHT", "UP", "DOWN",      "LEFT", "RIGHT",
                                      "ENTER", "ENTER", "SPACE", "ESC",   "A",  "BACKSPACE", "F1",   "7"};
  std::mt19937 random(seed);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t roll = random();
    const std::string key = *KeyTextFromName(kKeys[roll % 16]);
    // Never typed as the very first command, since there is none before it.
    const bool typed = (roll >> 4) % 20 == 0 && !keys.empty();
    keys.push_back({typed ? InputCommand::Kind::Type : InputCommand::Kind::Key, key, 0, i + 1});
    if ((roll >> 9) % 4 == 0) keys.push_back({InputCommand::Kind::Wait, "", (roll >> 11) % 37, i + 1});
  }
  return keys;
}
