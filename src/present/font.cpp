// The game's own letters: one masked pair of image files per character, on a 6 x 9 grid. What
// they spell joins the narration stream.
#include "present/present.h"

namespace {

// A letter's data bytes as loaded from its file; read once, since the font never changes.
const ImageBuffer& Letter(PresentView game, const std::string& dosPath) {
  auto& cache = game.present.letterCache;
  auto found = cache.find(dosPath);
  if (found == cache.end()) {
    ImageBuffer loaded(game.present.letterImage.Capacity());
    LoadImageFile(game.services.files, dosPath, loaded);
    found = cache.emplace(dosPath, std::move(loaded)).first;
  }
  return found->second;
}

void PutLetter(PresentView game, const std::string& dosPath, int x, int y, RasterOp op) {
  ImageBuffer& letterImage = game.present.letterImage;
  letterImage.bytes = Letter(game, dosPath).bytes;
  PutImage(game.services.screen, x, y, letterImage, op);
}

}  // namespace

std::string LetterBaseName(char c) {
  switch (c) {
    case '\'':
      return "APS";
    case '?':
      return "QCM";
    case '!':
      return "ECM";
    case ':':
      return "CLN";
    case '.':
      return "PER";
    case ',':
      return "CMA";
    default:
      return std::string(1, c);
  }
}

void DrawFontText(PresentView game, std::int16_t column, std::int16_t row, const std::string& text) {
  DrawUnsaidFontText(game, column, row, text);
  TellText(game.services, text);
}

void DrawUnsaidFontText(PresentView game, std::int16_t column, std::int16_t row, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == ' ') continue;
    const std::string base = "DATA\\FONT\\" + LetterBaseName(c);
    const int x = 6 * (column + static_cast<int>(i));
    const int y = 9 * row;
    PutLetter(game, base + ".LTR", x, y, RasterOp::Or);
    PutLetter(game, base + ".LSH", x, y, RasterOp::And);
  }
}
