// The screen effects that pace the game: the wipe, delays, the wait for a key, the orderly end.
#include <cmath>

#include "game.h"

void WipeScreen(Game& game) {
  for (int i = 0; i <= 99; ++i) {
    DrawLine(game, 0, i, 319, i, 0);
    DrawLine(game, 0, 199 - i, 319, 199 - i, 0);
    if (i % 5 == 0) DelayTicks(game, 1);
    FlushKeyboard(game);
  }
}

// Negative counts return at once, as a count of 0 does.
void DelayTicks(Game& game, std::int16_t count) {
  double t = ReadClock(game);
  for (int k = 0; k < count;) {
    if (ReadClock(game) != t) {
      t = ReadClock(game);
      ++k;
    } else {
      WaitForClockChange(game, t);
    }
  }
}

void DelaySeconds(Game& game, std::int16_t count) {
  double t = std::floor(ReadClock(game));
  for (int k = 0; k < count;) {
    if (std::floor(ReadClock(game)) != t) {
      t = std::floor(ReadClock(game));
      ++k;
    } else {
      WaitForSecondChange(game, t);
    }
  }
}

void WaitForKey(Game& game) {
  FlushKeyboard(game);
  while (PollKey(game).empty()) {
  }
}

void QuitGame(Game& game) {
  WipeScreen(game);
  throw ProgramEnd{0};
}
