// Presentation: the game's bitmap font, the dialog box and screen effects (wipe, fades, the
// tune, delays, the wait for a key, the orderly end), and the sprite slots and pictures.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "present/layout.h"
#include "services/services.h"

struct DialogBox {
  bool open = false;
  ImageBuffer boxBackground;  // 18000 bytes while a box is open
};

struct SpriteSlot {
  ImageBuffer savedBackground{512};
  ImageBuffer spriteImage{512};
};

struct Presentation {
  DialogBox box;
  std::array<SpriteSlot, 3> slots;
  ImageBuffer letterImage{80};
  // Letter files as loaded once: the data bytes of each ".LTR" and ".LSH" by DOS path.
  std::map<std::string, ImageBuffer> letterCache;
};

// What the presentation works on: the services and its own record. A Game hands over its parts
// as one, so the presentation sees nothing of the layers above it.
struct PresentView {
  Services& services;
  Presentation& present;
};

// Font text on the 6 x 9 grid, letters from "DATA\FONT\"; the text is told to the narration
// stream (services/speech.h).
void DrawFontText(PresentView game, std::int16_t column, std::int16_t row, const std::string& text);
// The same at a cell of present/layout.h.
inline void DrawFontText(PresentView game, TextCell cell, const std::string& text) {
  DrawFontText(game, cell.column, cell.row, text);
}
// Font text that the narration does not tell: a text drawn again unchanged (the battle's points).
void DrawUnsaidFontText(PresentView game, std::int16_t column, std::int16_t row, const std::string& text);
inline void DrawUnsaidFontText(PresentView game, TextCell cell, const std::string& text) {
  DrawUnsaidFontText(game, cell.column, cell.row, text);
}
// The base name of a character's letter files ("A", "QCM", ...).
std::string LetterBaseName(char c);

void OpenDialogBox(PresentView game);
void ClearDialogText(PresentView game, std::int16_t layout);
void CloseDialogBox(PresentView game);
void WipeScreen(PresentView game);
void FadeText(PresentView game, std::int16_t column, std::int16_t row, const std::string& text,
              const std::string& mode);
void PlayTheme(PresentView game);
extern const std::array<const char*, 9> kThemeMusic;
void DelayTicks(PresentView game, std::int16_t count);
void DelaySeconds(PresentView game, std::int16_t count);
void WaitForKey(PresentView game);
[[noreturn]] void QuitGame(PresentView game);
// Thrown to go back to the title screen from inside the game (a lost battle, in a game that asks
// for it); the title screen catches it. Unwinding closes every open file.
struct BackToTitle {};

void DrawSprite(PresentView game, std::int16_t x, std::int16_t y, const std::string& firstFile,
                const std::string& secondFile, std::int16_t slot, std::int16_t masked, std::int16_t units);
void EraseSprite(PresentView game, std::int16_t x, std::int16_t y, std::int16_t slot, std::int16_t units);
void ShowPicture(PresentView game, std::int16_t x, std::int16_t y, const std::string& file);
