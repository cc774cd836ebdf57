// lint: the game definition, read as the game reads it. A malformed file is reported as the game
// would end with it; a well-formed one has its banners and effect pictures checked, and every
// item and skill of its catalogues counts as reachable, so their texts are measured on screen.
#include "lint.h"

void Linter::Definition() {
  if (!FileExists(game.services.files, kGameDefinitionFile)) return;
  const std::string file = DisplayName(kGameDefinitionFile);
  try {
    LoadGameDefinition(game.services.files, game.definition, game.texts);
  } catch (const FatalError& failure) {
    const std::string prefix = std::string(kGameDefinitionFile) + ": ";
    const bool named = failure.message.rfind(prefix, 0) == 0;
    Report(file, named ? failure.message.substr(prefix.size()) : failure.message);
    return;
  }
  const GameDefinition& d = game.definition;
  for (const ItemEntry& item : d.items) {
    itemTexts.emplace_back(file, item.name);
    Image(file, item.banner, ImageKind::Picture, {{kBannerX, kBannerY}});
  }
  for (const SkillEntry& skill : d.skills) {
    skillTexts.emplace_back(file, skill.name);
    Image(file, skill.banner, ImageKind::Picture, {{kBannerX, kBannerY}});
  }
  if (!d.firstWait.text.empty()) {
    const int column = std::max(0, (kScreenWidth / 6 - static_cast<int>(d.firstWait.text.size())) / 2);
    Text(file, column, d.firstWait.row, d.firstWait.text);
  }
}
