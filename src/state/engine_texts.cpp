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

std::vector<std::pair<std::string, std::string*>> NamedTexts(EngineTexts& t) {
  std::vector<std::pair<std::string, std::string*>> named = {
      {"STATUS HP", &t.statusHp},       {"STATUS SP", &t.statusSp},       {"STATUS ATTACK", &t.statusAtk},
      {"STATUS DEFENSE", &t.statusDef}, {"STATUS AGILITY", &t.statusAgl}, {"STATUS SKILL", &t.statusSkl}};
  const auto numbered = [&named](const std::string& name, auto& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i)
      named.emplace_back(name + " " + std::to_string(i + 1), &texts[i]);
  };
  numbered("STATUS ENTRY", t.statusEntries);
  named.insert(named.end(), {{"ITEMS TITLE", &t.itemsTitle},
                             {"SKILLS TITLE", &t.skillsTitle},
                             {"SLOT LINE", &t.slotLine},
                             {"EMPTY SLOT", &t.emptySlot},
                             {"ITEM USED", &t.itemUsed},
                             {"GAME SAVED", &t.gameSaved},
                             {"SAVE FAILED", &t.saveFailed},
                             {"SAVE UNKNOWN", &t.saveUnknown}});
  numbered("BATTLE ENTRY", t.battleEntries);
  named.insert(named.end(), {{"BATTLE HP", &t.battleHp},
                             {"BATTLE SP", &t.battleSp},
                             {"ENEMY APPEARS", &t.enemyAppears},
                             {"HERO STRIKES", &t.heroStrikes},
                             {"HERO USES SKILL", &t.heroUsesSkill},
                             {"SKILL HITS", &t.skillHits},
                             {"HERO DRINKS", &t.heroDrinks},
                             {"HEALS HP", &t.healsHp},
                             {"HEALS SP", &t.healsSp},
                             {"ENEMY HITS", &t.enemyHits},
                             {"VICTORY", &t.victory}});
  numbered("GROWTH", t.growth);
  named.emplace_back("LEARNED", &t.learned);
  for (std::size_t level = 0; level < t.dropLines.size(); ++level) {
    numbered("DROP " + std::to_string(level + 1), t.dropLines[level]);
  }
  named.insert(named.end(),
               {{"FLED", &t.fled}, {"GAME OVER", &t.gameOver}, {"NO SAVED GAME", &t.noSavedGame}});
  return named;
}

std::vector<std::string> AllTexts(const EngineTexts& texts) {
  EngineTexts copy = texts;
  std::vector<std::string> all = {copy.heroName};
  for (const auto& [name, text] : NamedTexts(copy)) all.push_back(*text);
  return all;
}
