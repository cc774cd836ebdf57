#include "state/engine_texts.h"

#include <cstdint>
#include <cstring>

#include "services/texts.h"

std::string FillText(const std::string& text, TextFields fields) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    bool filled = false;
    if (text[at] == '{') {
      for (const auto& [name, value] : fields) {
        const std::size_t length = std::strlen(name);
        if (text.compare(at + 1, length, name) == 0 && at + 1 + length < text.size() &&
            text[at + 1 + length] == '}') {
          out += value;
          at += length + 2;
          filled = true;
          break;
        }
      }
    }
    if (!filled) out += text[at++];
  }
  return out;
}

std::string SlotLine(const EngineTexts& texts, int number, const std::string& slotText) {
  return FillText(texts.slotLine, {{"N", NumberText(static_cast<std::int16_t>(number))},
                                   {"NAME", slotText.empty() ? texts.emptySlot : slotText}});
}

std::vector<std::string> AllTexts(const EngineTexts& t) {
  std::vector<std::string> all = {t.heroName, t.statusHp, t.statusSp, t.statusAtk, t.statusDef, t.statusAgl,
                                  t.statusSkl};
  all.insert(all.end(), t.statusEntries.begin(), t.statusEntries.end());
  for (const std::string* text : {&t.itemsTitle, &t.skillsTitle, &t.slotLine, &t.emptySlot, &t.itemUsed,
                                  &t.gameSaved, &t.saveFailed}) {
    all.push_back(*text);
  }
  all.insert(all.end(), t.battleEntries.begin(), t.battleEntries.end());
  for (const std::string* text : {&t.battleHp, &t.battleSp, &t.enemyAppears, &t.heroStrikes, &t.heroUsesSkill,
                                  &t.skillHits, &t.heroDrinks, &t.healsHp, &t.healsSp, &t.enemyHits, &t.victory}) {
    all.push_back(*text);
  }
  all.insert(all.end(), t.growth.begin(), t.growth.end());
  all.push_back(t.learned);
  for (const auto& level : t.dropLines) all.insert(all.end(), level.begin(), level.end());
  all.push_back(t.fled);
  all.push_back(t.gameOver);
  return all;
}
