// lint: enemy files as SetUpBattle reads them, the new-game file as LoadNewGame reads it, and the
// saved game as RestoreGame reads it.
#include <algorithm>

#include "lint.h"

namespace {

// Walks three kinds of data file item by item, in the order their values are laid out, and reports
// each place where a read would fail or give a wrong value. A missing marker or the end of the
// file ends that walk, while a bad number or an unknown name is reported and the walk goes on.
// What is learnt goes into the Linter's shared fields, such as drop levels, item and skill texts,
// and the hero's starting place, which NewGame copies into the caller's state.
const std::string kNewGame = "DATA\\STARTUP\\DATINIT.DAT";
const std::string kSave = "DATA\\SAVE.DAT";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Cells count from 0, so a coordinate equal to kMapColumns or kMapRows is already off the map.
bool OnMap(int x, int y) { return x >= 0 && x < kMapColumns && y >= 0 && y < kMapRows; }

bool KnownFacing(const std::string& facing) {
  return facing == kNorth || facing == kSouth || facing == kEast || facing == kWest;
}

// A number read where the file's format wants one: reports overflow and a word in its place.
void CheckNumber(Linter& lint, const std::string& file, const std::string& what, const NumberItem& n) {
  // Overflow is tested first, so one item gives at most one report. Nothing stops here: the caller
  // goes on with the value as read.
  if (!n.error.empty()) {
    lint.Report(file, what + ": number overflow: " + n.raw);
  } else if (!HasLeadingNumber(n.raw)) {
    lint.Report(file, what + " is not a number: " + Quoted(n.raw) + " (read as 0)");
  }
}

}  // namespace

void Linter::Enemy(const std::string& referrer, const std::string& dosPath) {
  // Set before the file is opened, so a battle counts even when its enemy file is missing.
  battle = true;
  auto in = OpenText(referrer, dosPath);
  if (!in) return;
  const std::string file = in->file.path;
  if (!enemiesDone.insert(file).second) return;
  std::string previous;
  // Each search starts where the last read stopped, so the calls below must keep the marker order.
  // "previous" is the last marker found: a failed search for "!HP" is reported as after "!NAME".
  auto seek = [&](const std::string& marker) {
    if (in->SeekItem(marker)) {
      previous = marker;
      return true;
    }
    Report(file, "no " + Quoted(marker) + (previous.empty() ? "" : " after " + Quoted(previous)) +
                     ": the markers must come as !GRAPHIC, !NAME, !HP, !SP, !ATK, !DEF, !AGL, !SKL, !ITMLV "
                     "(see docs/authoring.md#enemies)");
    return false;
  };
  // Returns the last of the values, so "!HP" with two gives the second. An empty result means a
  // problem already reported; callers test for that and not for the number, so a value of 0 does
  // not end the walk.
  auto numbers = [&](const std::string& marker, int count) -> std::optional<std::int16_t> {
    if (!seek(marker)) return std::nullopt;
    std::int16_t last = 0;
    for (int i = 0; i < count; ++i) {
      const auto n = in->Integer();
      if (!n) {
        Report(file, "the values of " + Quoted(marker) + " run into the end of the file");
        return std::nullopt;
      }
      CheckNumber(*this, file, "the value of " + Quoted(marker), *n);
      last = n->value;
    }
    return last;
  };

  if (!seek("!GRAPHIC")) return;
  if (const auto picture = in->Item()) {
    Image(file, *picture, ImageKind::Block, {{kEnemyPictureX, kEnemyPictureY}});
  } else {
    Report(file, "\"!GRAPHIC\" has no picture path");
    return;
  }
  if (!seek("!NAME")) return;
  const auto name = in->Item();
  if (!name) {
    Report(file, "\"!NAME\" has no name");
    return;
  }
  const EngineTexts& t = game.texts;
  // A text with the enemy's name: the parts around {ENEMY}.
  const auto composed = [&](const std::string& text, const std::string& number) {
    // The character \x01 holds the name's place so that it can be found again after filling: "A
    // {ENEMY} B" splits into "A " and " B".
    const std::string whole = FillText(text, {{"HERO", t.heroName}, {"N", number}, {"ENEMY", "\x01"}});
    const std::size_t at = whole.find('\x01');
    Composed(file, kTextCells.message, whole.substr(0, at), *name, whole.substr(at + 1));
  };
  composed(t.enemyAppears, "");
  composed(t.victory, "");
  if (!numbers("!HP", 2) || !numbers("!SP", 2)) return;
  // Kept for the damage text: an attack of 12 is tried as "11", and one of 0 or less as "0".
  const auto atk = numbers("!ATK", 1);
  if (!atk) return;
  // The enemy's damage before the hero's defence is at most its attack less one.
  composed(t.enemyHits, NumberText(static_cast<std::int16_t>(std::max(*atk - 1, 0))));
  for (const char* marker : {"!DEF", "!AGL", "!SKL"}) {
    if (!numbers(marker, 1)) return;
  }
  if (const auto level = numbers("!ITMLV", 1)) {
    itemLevels.insert(*level);
    // Every level read is recorded above, but only 1 to 3 are looked up for a drink.
    if (*level >= 1 && *level <= 3 && !DroppedItem(game.definition, *level, 0)) {
      Report(file, "\"!ITMLV\" " + std::to_string(*level) + ": the game has no drink of drop level " +
                       std::to_string(*level) +
                       ", so every victory over it ends on an empty box (give a drink that drop level, or "
                       "use 0 for no drop; see docs/authoring.md#items)");
    }
  }
}

void Linter::NewGame(RunState& state) {
  if (!newGameRead) {
    // Set before the open, so a missing or short file is reported once. Later calls then find no
    // values and leave the state as it came.
    newGameRead = true;
    auto in = OpenText("", kNewGame);
    if (!in) return;
    const std::string file = in->file.path;
    static const char* const kNames[] = {"hpMax", "hp",  "spMax", "sp",    "atk",
                                         "def",   "agl", "skl",   "heroX", "heroY"};
    std::int16_t values[10] = {};
    int item = 0;
    // "item" counts the items fully read: 10 numbers, the facing and 7 slots make 18. A file that
    // stops before the facing is reported as "only 10 of its 18 items".
    auto ended = [&] {
      Report(file, "only " + std::to_string(item) +
                       " of its 18 items: the game reads past the end of the file (see "
                       "docs/authoring.md#new-game-file)");
    };
    for (; item < 10; ++item) {
      const auto n = in->Integer();
      if (!n) return ended();
      CheckNumber(*this, file, "item " + std::to_string(item + 1) + " (" + kNames[item] + ")", *n);
      values[item] = n->value;
      // A negative stat needs the letter "-". The hero's place, at indexes 8 and 9, is left out.
      if (item < 8 && n->value < 0) Text(file, "-");
    }
    NewGameValues v{values[8], values[9], ""};
    const auto facing = in->Item();
    if (!facing) return ended();
    ++item;
    v.facing = FacingText(*facing);
    // Slots 0 and 1 hold items, 2 to 6 skills. "item" moves along with the slot to keep the count
    // in ended() right.
    for (int slot = 0; slot < 7; ++slot, ++item) {
      const auto text = in->Item();
      if (!text) return ended();
      if (text->empty()) continue;
      if (game.definition.fromFile &&
          !(slot < 2 ? !!FindItem(game.definition, *text) : !!FindSkill(game.definition, *text))) {
        Report(file, "its " + std::string(slot < 2 ? "item " : "skill ") + Quoted(*text) +
                         " is not in the game definition: continue would refuse a game saved with it");
      }
      if (slot < 2) {
        itemTexts.emplace_back(file, *text);
      } else {
        skillTexts.emplace_back(file, *text);
        if (slot == 2) skillSlotOne = true;
      }
    }
    // Reached only after all 18 items, so a short file never leaves a partial set.
    newGameValues = v;
  }
  if (newGameValues) {
    state.heroX = newGameValues->heroX;
    state.heroY = newGameValues->heroY;
    state.facing = newGameValues->facing;
  }
}

void Linter::SavedGame() {
  // Tested first because OpenText would report the missing file.
  if (!FileExists(game.services.files, kSave)) return;  // no game saved yet
  auto in = OpenText("", kSave);
  if (!in) return;
  const std::string file = in->file.path;
  std::string lastItem;
  auto scan = [&](const std::string& tag) {
    // Skips items until the tag turns up. Values are read outside this loop and never touch
    // lastItem, so a value that looks like a tag is not taken for one.
    while (lastItem != tag) {
      const auto item = in->Item();
      if (!item) {
        Report(file, "no " + Quoted(tag) +
                         " record: the records must come as !SAVE, !HP, !SP, !ATK, !DEF, "
                         "!AGL, !SKL, !X, !Y, !MAPDIR, !MAP, !FACING, !SKILLS, !ITEMS");
        return false;
      }
      lastItem = *item;
    }
    return true;
  };
  auto ended = [&](const std::string& tag) {
    Report(file, "the values of " + Quoted(tag) + " run into the end of the file");
  };
  // A file without the marker holds no saved game, as the title's continue reads it.
  if (!in->SeekItem("!SAVE")) return;
  lastItem = "!SAVE";
  const auto flag = in->Integer();
  if (!flag) return ended("!SAVE");
  // With any other flag nothing after it is checked.
  if (flag->value != 1) return;

  std::int16_t values[8] = {};
  static const char* const kTags[] = {"!HP", "!SP", "!ATK", "!DEF", "!AGL", "!SKL", "!X", "!Y"};
  for (int i = 0; i < 8; ++i) {
    if (!scan(kTags[i])) return;
    const auto n = in->Integer();
    if (!n) return ended(kTags[i]);
    CheckNumber(*this, file, "the value of " + Quoted(kTags[i]), *n);
    values[i] = n->value;
    if (i < 6 && n->value < 0) Text(file, "-");
  }
  std::string fields[3];
  static const char* const kTextTags[] = {"!MAPDIR", "!MAP", "!FACING"};
  for (int i = 0; i < 3; ++i) {
    if (!scan(kTextTags[i])) return;
    const auto text = in->Item();
    if (!text) return ended(kTextTags[i]);
    fields[i] = *text;
  }
  // The count also tells the kind: 5 means skills, 10 means items, in the lookup, the message and
  // the list filled.
  for (auto [tag, count] : {std::pair{"!SKILLS", 5}, std::pair{"!ITEMS", 10}}) {
    if (!scan(tag)) return;
    for (int slot = 0; slot < count; ++slot) {
      const auto text = in->Item();
      if (!text) return ended(tag);
      if (text->empty()) continue;
      if (game.definition.fromFile &&
          !(count == 5 ? !!FindSkill(game.definition, *text) : !!FindItem(game.definition, *text))) {
        Report(file, "it names the " + std::string(count == 5 ? "skill " : "item ") + Quoted(*text) +
                         ", which the game definition does not know: continue refuses it");
      }
      if (count == 5) {
        skillTexts.emplace_back(file, *text);
        // Skills have their own record here, so skill slot 1 is slot 0, not slot 2 as in the
        // new-game file.
        if (slot == 0) skillSlotOne = true;
      } else {
        itemTexts.emplace_back(file, *text);
      }
    }
  }
  // Reached only when every record was read, so a truncated save leads to no map.
  explore = true;
  Map(file, fields[0], fields[1], "no map " + Quoted(fields[1]) + " (named by " + file + ")");
  // Indexes 6 and 7 are "!X" and "!Y" in kTags.
  if (!OnMap(values[6], values[7])) {
    Report(file, "the saved hero stands at (" + std::to_string(values[6]) + ", " + std::to_string(values[7]) +
                     "), off the map");
  }
  const std::string facing = FacingText(fields[2]);
  if (!KnownFacing(facing)) {
    Report(file, "the saved facing " + Quoted(facing) +
                     " is none of NORTH, EAST, SOUTH, WEST, so the hero is not drawn");
  }
}
