// Operations still to be built; each fails with a clear message until it lands.
#include "game.h"

// The parameters stay unnamed because nothing reads them; the message names the operation called.
void DrawFontText(Game&, std::int16_t, std::int16_t, const std::string&) { Fail("DrawFontText is not built yet"); }
// Unlike its neighbours this one returns a result: the character itself, punctuation included, so
// '?' gives "?".
std::string LetterBaseName(char c) { return std::string(1, c); }
void OpenDialogBox(Game&) { Fail("OpenDialogBox is not built yet"); }
void ClearDialogText(Game&, std::int16_t) { Fail("ClearDialogText is not built yet"); }
void CloseDialogBox(Game&) { Fail("CloseDialogBox is not built yet"); }
void FadeText(Game&, std::int16_t, std::int16_t, const std::string&, const std::string&) { Fail("FadeText is not built yet"); }
// The empty braces leave nine null pointers, so no entry may be read as a string.
const std::array<const char*, 9> kThemeMusic = {};
void PlayTheme(Game&) { Fail("PlayTheme is not built yet"); }
void DrawSprite(Game&, std::int16_t, std::int16_t, const std::string&, const std::string&, std::int16_t, std::int16_t, std::int16_t) { Fail("DrawSprite is not built yet"); }
void EraseSprite(Game&, std::int16_t, std::int16_t, std::int16_t, std::int16_t) { Fail("EraseSprite is not built yet"); }
void ShowPicture(Game&, std::int16_t, std::int16_t, const std::string&) { Fail("ShowPicture is not built yet"); }
