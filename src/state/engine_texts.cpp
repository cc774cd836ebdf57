/*
 * Fills the engine's texts with their values, lists them by name and tells whether a replacement
 * text could be drawn. NamedTexts pairs names with pointers into the caller's table, so whoever
 * walks the list can change the table through it. PlaceOf goes by the same names to find the
 * column and the permitted fields, and TextProblem measures a text against them. A name has to be
 * spelt alike in NamedTexts and PlaceOf, since PlaceOf takes an unknown one for a plain message
 * line without fields.
 */
#include "state/engine_texts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "present/layout.h"
#include "services/screen.h"
#include "services/texts.h"

// Copies the text in one pass: at a "{" the fields are tried in order, so the first of two equal
// names wins, and what matches none is copied letter by letter.
std::string FillText(const std::string& text, TextFields fields) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    bool filled = false;
    if (text[at] == '{') {
      for (const auto& [name, value] : fields) {
        const std::size_t length = std::strlen(name);
        // compare stops at the end of the text by itself, also for a "{" that is the last letter;
        // the size test then guards the look at the closing brace.
        if (text.compare(at + 1, length, name) == 0 && at + 1 + length < text.size() &&
            text[at + 1 + length] == '}') {
          out += value;
          // Steps over the name and both braces, 3 + 2 = 5 letters for {MAX}.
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

// The pointers lead into t and hold only while t stays at its address. The list is built anew at
// each call.
std::vector<std::pair<std::string, std::string*>> NamedTexts(EngineTexts& t) {
  std::vector<std::pair<std::string, std::string*>> named = {
      {"STATUS HP", &t.statusHp},       {"STATUS SP", &t.statusSp},       {"STATUS ATTACK", &t.statusAtk},
      {"STATUS DEFENSE", &t.statusDef}, {"STATUS AGILITY", &t.statusAgl}, {"STATUS SKILL", &t.statusSkl}};
  const auto numbered = [&named](const std::string& name, auto& texts) {
    // Names count from 1 where the array counts from 0: battleEntries[4] is "BATTLE ENTRY 5".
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
                             {"SAVE UNKNOWN", &t.saveUnknown},
                             {"SAVE DAMAGED", &t.saveDamaged}});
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
  // Level first, then roll: dropLines[1][0] becomes "DROP 2 1".
  for (std::size_t level = 0; level < t.dropLines.size(); ++level) {
    numbered("DROP " + std::to_string(level + 1), t.dropLines[level]);
  }
  named.insert(named.end(),
               {{"FLED", &t.fled}, {"GAME OVER", &t.gameOver}, {"NO SAVED GAME", &t.noSavedGame}});
  return named;
}

namespace {

// Where a text of the table is drawn, its first letter's column (kTextCells), and the fields it
// is filled with there. A column of 0 has no edge: "GAME OVER" fades on the text screen, whose
// lines run on into the next.
struct TextPlace {
  int column;
  std::vector<std::string> fields;
};

TextPlace PlaceOf(const std::string& name) {
  const auto starts = [&name](const char* head) { return name.rfind(head, 0) == 0; };
  const TextCells& c = kTextCells;
  const int message = c.message.column;
  if (name == "STATUS HP" || name == "STATUS SP") return {c.statusHp.column, {"N", "MAX"}};
  if (name == "BATTLE HP" || name == "BATTLE SP") return {c.battleHp.column, {"N", "MAX"}};
  // Has to stand before the test for "STATUS ", which would match the entries too and grant them
  // an {N}. HP and SP are taken out above for the same reason.
  if (starts("STATUS ENTRY")) return {c.statusEntry.column, {}};
  if (starts("STATUS ")) return {c.statusAtk.column, {"N"}};
  if (name == "SKILL HITS" || starts("HEALS ")) return {message, {"N"}};
  if (name == "ITEMS TITLE" || name == "SKILLS TITLE") return {c.slotTitle.column, {}};
  // The slot's line stands in the menus and, one column further, in the battle's box.
  if (name == "SLOT LINE") return {std::max<int>(c.slotLine.column, message), {"N", "NAME"}};
  if (name == "SAVE UNKNOWN") return {message, {"NAME"}};
  if (name == "ENEMY APPEARS") return {message, {"ENEMY"}};
  if (name == "HERO STRIKES") return {message, {"HERO", "N"}};
  if (name == "HERO USES SKILL" || name == "HERO DRINKS" || name == "LEARNED")
    return {message, {"HERO", "NAME"}};
  if (name == "ENEMY HITS") return {message, {"ENEMY", "N"}};
  if (name == "VICTORY") return {message, {"HERO", "ENEMY"}};
  if (name == "FLED") return {message, {"HERO"}};
  if (name == "GAME OVER") return {0, {}};
  return {message, {}};  // the box's other lines, the battle's entries, the growth and the drops
}

}  // namespace

// Returns the first problem met from left to right; the width is judged only once all fields have
// passed. Blanks at the end count as letters but not as drawn, so they may hang over the edge.
std::string TextProblem(const EngineTexts& texts, const std::string& name, const std::string& text) {
  const TextPlace place = PlaceOf(name);
  std::size_t letters = 0, drawn = 0;  // drawn: up to the last letter that is not a blank
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '{') {
      ++letters;
      if (text[at] != ' ') drawn = letters;
      continue;
    }
    const std::size_t close = text.find('}', at);
    if (close == std::string::npos) return "the \"{\" at letter " + std::to_string(at + 1) + " has no \"}\"";
    const std::string field = text.substr(at + 1, close - at - 1);
    if (std::find(place.fields.begin(), place.fields.end(), field) == place.fields.end()) {
      std::string known;
      for (const std::string& f : place.fields) known += " {" + f + "}";
      return "{" + field + "} is no field of this text (" +
             (known.empty() ? "it has none" : "its fields:" + known) + ")";
    }
    // With the hero's name ZODODURI, "{HERO} HITS FOR {N} DAMAGE" counts 8 + 10 + 1 + 7 = 26
    // letters.
    const std::size_t shortest = field == "HERO"                  ? texts.heroName.size()
                                 : field == "N" || field == "MAX" ? 1
                                                                  : 0;
    letters += shortest;
    if (shortest > 0) drawn = letters;
    // The loop's own step then passes the "}".
    at = close;
  }
  // A letter stands at 6 pixels a column; one that starts past the last pixel cannot be drawn.
  const int lastColumn = (kScreenWidth - 1) / 6;
  // A letter starting in lastColumn still counts, hence the + 1: a text placed there has room for
  // 1. For column 0 the number is worked out but not used.
  const std::size_t room = static_cast<std::size_t>(lastColumn + 1 - place.column);
  if (place.column > 0 && drawn > room) {
    return "the text holds " + std::to_string(drawn) + " letters; from column " +
           std::to_string(place.column) + " the screen has room for " + std::to_string(room);
  }
  return "";
}

// NamedTexts wants a table it may hand out pointers into, so a copy stands in for the const one;
// the strings are copied out before it goes.
std::vector<std::string> AllTexts(const EngineTexts& texts) {
  EngineTexts copy = texts;
  std::vector<std::string> all = {copy.heroName};
  for (const auto& [name, text] : NamedTexts(copy)) all.push_back(*text);
  return all;
}
