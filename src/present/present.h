// Presentation: the game's bitmap font, the dialog box and screen effects (wipe, fades, the
// tune, delays, the wait for a key, the orderly end), and the sprite slots and pictures.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "services/services.h"

struct Game;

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

// Font text on the 6 x 9 grid, letters from "DATA\FONT\".
void DrawFontText(Game& game, std::int16_t column, std::int16_t row, const std::string& text);
// The base name of a character's letter files ("A", "QCM", ...).
std::string LetterBaseName(char c);

void OpenDialogBox(Game& game);
void ClearDialogText(Game& game, std::int16_t layout);
void CloseDialogBox(Game& game);
void WipeScreen(Game& game);
void FadeText(Game& game, std::int16_t column, std::int16_t row, const std::string& text,
              const std::string& mode);
void PlayTheme(Game& game);
extern const std::array<const char*, 9> kThemeMusic;
void DelayTicks(Game& game, std::int16_t count);
void DelaySeconds(Game& game, std::int16_t count);
void WaitForKey(Game& game);
[[noreturn]] void QuitGame(Game& game);

void DrawSprite(Game& game, std::int16_t x, std::int16_t y, const std::string& firstFile,
                const std::string& secondFile, std::int16_t slot, std::int16_t masked,
                std::int16_t units);
void EraseSprite(Game& game, std::int16_t x, std::int16_t y, std::int16_t slot,
                 std::int16_t units);
void ShowPicture(Game& game, std::int16_t x, std::int16_t y, const std::string& file);
