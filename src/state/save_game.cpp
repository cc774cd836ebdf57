// The saved game, "DATA\SAVE.DAT": 29 tagged records written by "@SAVEDISK" and read back by the
// title's continue. Each record is found again by its tag, so the reader skips whatever stands
// between one record's value and the next tag.
#include <algorithm>

#include "state/state.h"

namespace {

const char* const kSaveFile = "DATA\\SAVE.DAT";

// True when nothing but blanks is left: the next item would be read past the end of the file.
bool AtEnd(const TextFile& file) {
  for (std::size_t i = file.pos; i < file.data.size(); ++i) {
    if (file.data[i] != ' ') return false;
  }
  return true;
}

void ScanFor(TextFile& file, std::string& lastItem, const std::string& tag) {
  while (lastItem != tag) lastItem = ReadItem(file);
}

// The scan for the first tag is the one place where the end of the file is no failure: a file
// without the saved-game marker holds no saved game.
bool FindSaveMarker(TextFile& file, std::string& lastItem) {
  while (lastItem != "!SAVE") {
    if (AtEnd(file)) return false;
    lastItem = ReadItem(file);
  }
  return true;
}

void ShowSaveResult(StateView game, bool saved) {
  OpenDialogBox(game);
  DrawFontText(game, kTextCells.message, saved ? game.texts.gameSaved : game.texts.saveFailed);
  WaitForKey(game);
  CloseDialogBox(game);
}

// The first item or skill of the saved game that the game's own definition does not know, or "".
// The built-in catalogues refuse nothing: a game without a definition restores any text.
std::string UnknownName(const GameDefinition& definition, const GameState& saved) {
  if (!definition.fromFile) return "";
  for (const std::string& skill : saved.skills) {
    if (!skill.empty() && !FindSkill(definition, skill)) return skill;
  }
  for (const std::string& item : saved.items) {
    if (!item.empty() && !FindItem(definition, item)) return item;
  }
  return "";
}

// Tells the player at the title why CONTINUE goes no further.
void RefuseSave(StateView game, const std::string& text) {
  OpenDialogBox(game);
  DrawFontText(game, kTextCells.message, text);
  WaitForKey(game);
  CloseDialogBox(game);
}

// The story's part: "!VALUES", their count, then each value's name and number.
std::string StoryText(const GameState& state) {
  std::string text = FormatRecord({std::string("!VALUES"), static_cast<std::int16_t>(state.values.size())});
  for (const auto& [name, value] : state.values) text += FormatRecord({name, value});
  text += FormatRecord({std::string("!CELLS"), static_cast<std::int16_t>(state.cells.size())});
  for (const auto& [cell, code] : state.cells) {
    const auto& [file, section, column, row] = cell;
    text += FormatRecord({file, section, column, row, code});
  }
  return text;
}

// The changed cells, "!CELLS" and their count, then file, heading, column, row and code each; a
// saved game written before the game changed cells ends after its values.
void ReadCells(TextFile& f, std::string& lastItem, GameState& s) {
  s.cells.clear();
  if (AtEnd(f)) return;
  ScanFor(f, lastItem, "!CELLS");
  const std::int16_t count = ReadInteger(f);
  if (count < 0 || count > static_cast<int>(kMaxCells)) {
    Fail(f.path + ": !CELLS: " + std::to_string(count) + " cells, not 0 to " + std::to_string(kMaxCells));
  }
  for (int i = 0; i < count; ++i) {
    std::string file = ReadItem(f), section = ReadItem(f);
    const std::int16_t column = ReadInteger(f), row = ReadInteger(f);
    if (column < 0 || column >= 20 || row < 0 || row >= 12) {
      Fail(f.path + ": !CELLS: cell " + std::to_string(i + 1) + " (" + std::to_string(column) + ", " +
           std::to_string(row) + ") is off the map");
    }
    s.cells[{std::move(file), std::move(section), column, row}] = ReadInteger(f);
  }
}

// A saved game written before the game used the story ends after its items: every value is 0.
void ReadStory(TextFile& f, std::string& lastItem, GameState& s) {
  s.values.clear();
  if (AtEnd(f)) return;
  ScanFor(f, lastItem, "!VALUES");
  const std::int16_t count = ReadInteger(f);
  if (count < 0 || count > static_cast<int>(kMaxValues)) {
    Fail(f.path + ": !VALUES: " + std::to_string(count) + " values, not 0 to " + std::to_string(kMaxValues));
  }
  for (int i = 0; i < count; ++i) {
    const std::string name = ReadItem(f);
    if (name.empty() || s.values.count(name)) {
      Fail(f.path + ": !VALUES: value " + std::to_string(i + 1) + " \"" + name +
           "\" is empty or given twice");
    }
    s.values[name] = ReadInteger(f);
  }
  ReadCells(f, lastItem, s);
}

// The facing of a saved game, one of the four: any other would leave the hero undrawn.
std::string SavedFacing(TextFile& file) {
  const std::string item = ReadItem(file);
  const std::string facing = FacingText(item);
  for (const std::string* known : {&kNorth, &kEast, &kSouth, &kWest}) {
    if (facing == *known) return facing;
  }
  Fail(file.path + ": the facing \"" + item + "\" is none of NORTH, EAST, SOUTH, WEST");
}

// The records after the flag 1, into the game state once all are read.
bool RestoreRecords(StateView game, TextFile& f, std::string& lastItem) {
  GameState s = game.state;
  HeroStats& h = s.hero;
  const std::pair<const char*, std::int16_t*> numbers[] = {
      {"!HP", &h.hpMax}, {"!SP", &h.spMax}, {"!ATK", &h.atk}, {"!DEF", &h.def},
      {"!AGL", &h.agl},  {"!SKL", &h.skl},  {"!X", &s.heroX}, {"!Y", &s.heroY},
  };
  for (const auto& [tag, field] : numbers) {
    ScanFor(f, lastItem, tag);
    *field = ReadInteger(f);
  }
  ScanFor(f, lastItem, "!MAPDIR");
  s.mapFile = ReadItem(f);
  ScanFor(f, lastItem, "!MAP");
  s.mapSection = ReadItem(f);
  ScanFor(f, lastItem, "!FACING");
  s.facing = SavedFacing(f);
  ScanFor(f, lastItem, "!SKILLS");
  for (std::string& skill : s.skills) skill = ReadItem(f);
  ScanFor(f, lastItem, "!ITEMS");
  for (std::string& item : s.items) item = ReadItem(f);
  if (game.definition.story) ReadStory(f, lastItem, s);
  if (const std::string unknown = UnknownName(game.definition, s); !unknown.empty()) {
    RefuseSave(game, FillText(game.texts.saveUnknown, {{"NAME", unknown}}));
    return false;
  }
  Refill(s);
  game.state = s;
  return true;
}

// Nothing but blanks and line ends: a file that holds no saved game rather than a damaged one.
bool HoldsNothing(const TextFile& file) {
  return std::all_of(file.data.begin(), file.data.end(),
                     [](std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

}  // namespace

std::string SaveFileText(const GameState& state, bool story) {
  const HeroStats& h = state.hero;
  auto tagged = [](const char* tag, RecordItem value) { return FormatRecord({std::string(tag), value}); };
  std::string text = tagged("!SAVE", std::int16_t{1});
  text += tagged("!HP", h.hpMax);
  text += tagged("!SP", h.spMax);
  text += tagged("!ATK", h.atk);
  text += tagged("!DEF", h.def);
  text += tagged("!AGL", h.agl);
  text += tagged("!SKL", h.skl);
  text += tagged("!X", state.heroX);
  text += tagged("!Y", state.heroY);
  text += tagged("!MAPDIR", state.mapFile);
  text += tagged("!MAP", state.mapSection);
  text += tagged("!FACING", state.facing);
  text += FormatRecord({std::string("!SKILLS")});
  for (const std::string& skill : state.skills) text += FormatRecord({skill});
  text += FormatRecord({std::string("!ITEMS")});
  for (const std::string& item : state.items) text += FormatRecord({item});
  if (story) text += StoryText(state);
  return text;
}

// The new file is written beside the old one and takes its place only once it is complete, so a
// save that cannot be written keeps the previous saved game; the player is told and plays on. A
// game whose directory cannot be written saves in the player's folder (Files::saveFolder).
bool WriteSaveFile(StateView game) {
  return ReplaceSavedFile(game.services.files, kSaveFile, SaveFileText(game.state, game.definition.story));
}

void SaveGame(StateView game) { ShowSaveResult(game, WriteSaveFile(game)); }

// What a damaged file gives (the authors' guide, "The saved game", says so too): a file that is
// empty, blank or flagged 0 holds no saved game, and CONTINUE does nothing; a file without the
// marker or with another flag is damaged before it says anything, and the player is told so; once
// the flag is 1 the file claims a saved game, and a tag missing, a number out of range or a
// facing none of the four ends the game with the one line that names it, as in every data file.
bool RestoreGame(StateView game) {
  if (!FileExists(game.services.files, kSaveFile)) return false;
  bool damaged = false;
  {
    OpenTextFile open(game.services.files, kSaveFile, kSmallDataLimit);
    TextFile& f = open.file;
    std::string lastItem;
    if (!FindSaveMarker(f, lastItem)) {
      damaged = !HoldsNothing(f);
    } else if (const std::int16_t flag = ReadInteger(f); flag == 1) {
      return RestoreRecords(game, f, lastItem);
    } else {
      damaged = flag != 0;
    }
  }
  if (damaged) RefuseSave(game, game.texts.saveDamaged);
  return false;
}
