// The screen effects that pace the game: the wipe, delays, the wait for a key, the orderly end.
#include <cmath>

#include "present/present.h"

void WipeScreen(PresentView game) {
  // Blackens rows from both edges inward until 99 and 100 meet. Every fifth pair waits a tick, 20
  // ticks in all, and the flush at each step drops keys pressed meanwhile.
  for (int i = 0; i <= 99; ++i) {
    DrawLine(game.services.screen, 0, i, 319, i, 0);
    DrawLine(game.services.screen, 0, 199 - i, 319, 199 - i, 0);
    if (i % 5 == 0) DelayTicks(game, 1);
    FlushKeyboard(game.services);
  }
}

// Negative counts return at once, as a count of 0 does.
void DelayTicks(PresentView game, std::int16_t count) {
  // Counts changes of the clock's reading, not time elapsed. The first change may come at once if
  // the call falls late in a tick, and the test for inequality also counts the jump back to 0 at
  // midnight.
  double t = ReadClock(game.services);
  for (int k = 0; k < count;) {
    if (ReadClock(game.services) != t) {
      t = ReadClock(game.services);
      ++k;
    } else {
      WaitForClockChange(game.services, t);
    }
  }
}

void DelaySeconds(PresentView game, std::int16_t count) {
  // Counts whole-second boundaries: begun at 10.9 with a count of 1, the wait ends at 11.0.
  double t = std::floor(ReadClock(game.services));
  for (int k = 0; k < count;) {
    if (std::floor(ReadClock(game.services)) != t) {
      t = std::floor(ReadClock(game.services));
      ++k;
    } else {
      WaitForSecondChange(game.services, t);
    }
  }
}

void WaitForKey(PresentView game) {
  // Drops keys typed ahead, so that only a key pressed from now on ends the wait.
  FlushKeyboard(game.services);
  while (PollKey(game.services).empty()) {
  }
}

void QuitGame(PresentView game) {
  WipeScreen(game);
  // Leaves by exception, so callers unwind up to RunGame, which takes 0 as the run's status.
  throw ProgramEnd{0};
}

namespace {

void PrintFaded(PresentView game, std::int16_t column, std::int16_t row, const std::string& text,
                int colour) {
  // The screen takes the row first, the reverse of this function's own order.
  SetTextPosition(game.services.screen, row, column);
  SetTextColour(game.services.screen, colour);
  PrintText(game.services.screen, text);
}

void FadeIn(PresentView game, std::int16_t column, std::int16_t row, const std::string& text) {
  // Redraws the text in 15 colours, 17 to 31, with a tick after each even one: 7 ticks.
  for (int c = 17; c <= 31; ++c) {
    PrintFaded(game, column, row, text, c);
    if (c % 2 == 0) DelayTicks(game, 1);
  }
}

void FadeOut(PresentView game, std::int16_t column, std::int16_t row, const std::string& text) {
  for (int c = 31; c >= 17; --c) {
    PrintFaded(game, column, row, text, c);
    if (c % 2 == 0) DelayTicks(game, 1);
  }
  // Colour 17 is not the end of the fade; this last pass in colour 0 blackens the letters.
  PrintFaded(game, column, row, text, 0);
}

}  // namespace

void FadeText(PresentView game, std::int16_t column, std::int16_t row, const std::string& text,
              const std::string& mode) {
  // Modes match in either case, on a copy. An unknown mode draws and tells nothing, but still sets
  // the colour below.
  std::string upper = mode;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // The text is told as it begins to appear; the fade to black takes it away unsaid.
  if (upper == "WHITE" || upper == "BOTH") TellText(game.services, text);
  if (upper == "WHITE") {
    FadeIn(game, column, row, text);
  } else if (upper == "BLACK") {
    FadeOut(game, column, row, text);
  } else if (upper == "BOTH") {
    FadeIn(game, column, row, text);
    WaitForKey(game);
    FadeOut(game, column, row, text);
  }
  SetTextColour(game.services.screen, 15);
}

const std::array<const char*, 9> kThemeMusic = {
    "T80 L8 O3 MN",
    "O4 C O3 G O4 C4 D32 D#16. D32 D#16. C32 G8.",
    "D#16 F G G#16 G16 F16 D#16 D G F16 D#16 D16 D#16",
    "O4 C O3 G O4 C4 D32 D#16. D32 D#16. C32 G8.",
    "D#16 F G G#16 G16 F16 D#16 D# D C4",
    "D32 D D D# D16. C32 D D# F4",
    "D#32 F G D D16 D#16 F16 D#16 D#16 D16 D16 C16 O3 B",
    "O4 D32 D D D# D16. C32 D D# F4",
    "D#32 F G G#16 G16 F16 D#16 D# D C4",
};

void PlayTheme(PresentView game) {
  // Array order matters: the first string holds settings and no notes.
  for (const char* text : kThemeMusic) PlayMusic(game.services, text);
}
