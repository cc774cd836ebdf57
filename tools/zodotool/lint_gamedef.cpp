// lint: the game definition, read as the game reads it. A malformed file is reported as the game
// would end with it; a well-formed one has its banners and effect pictures checked, and every
// item and skill of its catalogues counts as reachable, so their texts are measured on screen.
#include <algorithm>

#include "lint.h"

void Linter::Definition() {
  if (!FileExists(game.services.files, kGameDefinitionFile)) return;
  const std::string file = DisplayName(kGameDefinitionFile);
  OpenText("", kGameDefinitionFile);  // its line ends, as every data file's
  const GameDefinition before = game.definition;
  const EngineTexts beforeTexts = game.texts;
  try {
    LoadGameDefinition(game.services.files, game.definition, game.texts);
    game.commands.story = game.definition.story;
  } catch (const FatalError& failure) {
    const std::string prefix = std::string(kGameDefinitionFile) + ": ";
    const bool named = failure.message.rfind(prefix, 0) == 0;
    Report(file, named ? failure.message.substr(prefix.size()) : failure.message);
    // The rest is checked with the engine's own values, so that the fault is told once.
    game.definition = before;
    game.texts = beforeTexts;
    return;
  }
  // A catalogue the file gives is the game's own, each entry reachable; a built-in one left in
  // place counts only as far as the game reaches it, as without a definition.
  const GameDefinition& d = game.definition;
  const GameDefinition& builtIn = BuiltInDefinition();
  const bool ownItems = d.items.size() != builtIn.items.size() ||
                        !std::equal(d.items.begin(), d.items.end(), builtIn.items.begin(),
                                    [](const ItemEntry& a, const ItemEntry& b) {
                                      return a.name == b.name && a.banner == b.banner;
                                    });
  const bool ownSkills = d.skills.size() != builtIn.skills.size() ||
                         !std::equal(d.skills.begin(), d.skills.end(), builtIn.skills.begin(),
                                     [](const SkillEntry& a, const SkillEntry& b) {
                                       return a.name == b.name && a.banner == b.banner;
                                     });
  for (const ItemEntry& item : d.items) {
    if (!ownItems) break;
    itemTexts.emplace_back(file, item.name);
    Image(file, item.banner, ImageKind::Picture, {{kBannerX, kBannerY}});
  }
  for (const SkillEntry& skill : d.skills) {
    if (!ownSkills) break;
    skillTexts.emplace_back(file, skill.name);
    Image(file, skill.banner, ImageKind::Picture, {{kBannerX, kBannerY}});
  }
  if (!d.firstWait.text.empty()) {
    Text(file, FirstWaitColumn(d.firstWait), d.firstWait.row, d.firstWait.text);
  }
}
