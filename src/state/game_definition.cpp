// The game definition: the built-in values, the reader of GAMEDEF.DAT and its writer.
//
// The file is a sequence of items, read with the item rules of every data file. A heading item
// ("!HERO") starts a section; each entry of a section is a word naming it followed by its values.
// A section of items or skills replaces the whole catalogue; any other entry replaces one value.
#include "state/game_definition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "services/failure.h"
#include "services/files.h"
#include "services/items.h"
#include "state/state.h"

const char* const kGameDefinitionFile = "DATA\\STARTUP\\GAMEDEF.DAT";

namespace {

// Keeps the limits that the reader sets for a file: at most two items to a drop level, and five
// skills. Values stand in the order of the entry types' fields, so a new field has to be added in
// each row or at the end.
GameDefinition MakeBuiltIn() {
  GameDefinition d;
  // The flag after the name is restoresHp: true heals HP, false gives back SP.
  d.items = {
      {"DIET COKE", true, 10, "RESTORES 10 HEALTH", "DATA\\SPRITES\\DICO.BAN", 1},
      {"DIET SPRITE", false, 5, "RESTORES 5 SKILL", "DATA\\SPRITES\\DISP.BAN", 1},
      {"COKE", true, 35, "RESTORES 35 HEALTH", "DATA\\SPRITES\\COKE.BAN", 2},
      {"SPRITE", false, 20, "RESTORES 20 SKILL", "DATA\\SPRITES\\SPRT.BAN", 2},
      {"VANILLA COKE", true, 80, "RESTORES 80 HEALTH", "DATA\\SPRITES\\VACO.BAN", 3},
      {"VANILLA SPRITE", false, 50, "RESTORES 50 SKILL", "DATA\\SPRITES\\VASP.BAN", 3},
  };
  // Slot 1's skill comes from the new-game file; victories teach the others.
  const auto heal = [](const char* name, std::int16_t cost, std::vector<std::string> lines,
                       const char* banner, std::int16_t hp, std::int16_t learnedAt) {
    // A heal has no spread factor, and its empty picture name is allowed; ReadSkillEntry refuses
    // an empty one only for a hit.
    return SkillEntry{name, cost, std::move(lines), banner, SkillEffect::Heal, hp, 0, "", learnedAt};
  };
  const auto hit = [](const char* name, std::int16_t cost, std::vector<std::string> lines, const char* banner,
                      double factor, const char* picture, std::int16_t learnedAt) {
    return SkillEntry{name, cost, std::move(lines), banner, SkillEffect::Hit, 0, factor, picture, learnedAt};
  };
  d.skills = {
      heal("NIGHT REQUIEM", 1, {"COSTS 1 SKILL", "RESTORES 12 HP"}, "DATA\\SPRITES\\NTRQM.BAN", 12, 0),
      hit("TWIN STRIKE", 1, {"COSTS 1 SKILL", "HITS TWICE IN SHORT SUCCESSION"}, "DATA\\SPRITES\\TWSTK.BAN",
          0.5, "TWINSTR", 5),
      heal("SHADOW REQUIEM", 8, {"COSTS 8 SKILL", "RESTORES 40 HP"}, "DATA\\SPRITES\\SDRQM.BAN", 40, 8),
      hit("HOLY SAVIOR", 9, {"COSTS 9 SKILL", "ATTACKS WITH THE POWER OF HEAVEN"}, "DATA\\SPRITES\\HLSV.BAN",
          2, "HOLYSAV", 11),
      hit("GUNBLADE SHOT", 25, {"COSTS 25 SKILL", "FIRES AN EXPLOSIVE SHOT", "FROM THE GUNBLADE"},
          "DATA\\SPRITES\\GBSH.BAN", 5, "GUNSHOT", 19),
  };
  // One row for each facing. ReadHeroEntry looks a row up by its facing and replaces only the two
  // file names, so the four rows stay.
  d.heroSprites = {{
      {kNorth, "DATA\\SPRITES\\JONNORTH.SPR", "DATA\\SPRITES\\JONNORTH.MSK"},
      {kEast, "DATA\\SPRITES\\JONEAST.SPR", "DATA\\SPRITES\\JONEAST.MSK"},
      {kSouth, "DATA\\SPRITES\\JONSOUTH.SPR", "DATA\\SPRITES\\JONSOUTH.MSK"},
      {kWest, "DATA\\SPRITES\\JONWEST.SPR", "DATA\\SPRITES\\JONWEST.MSK"},
  }};
  d.strikePicture = "SLASH";
  d.cursorFile = "DATA\\STARTUP\\CURSOR.SPR";
  d.windowTitle = "Zododuri";
  return d;
}

// Takes off blanks only, not tabs or line ends. For "  HP " the first letter is at 2 and the last
// at 3, which gives 3 - 2 + 1 = 2 letters.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Looks ahead without moving file.pos. Blank lines after the last entry count as the end, so the
// main loop does not take them for one more entry.
bool AtEnd(const TextFile& file) {
  for (std::size_t i = file.pos; i < file.data.size(); ++i) {
    if (file.data[i] != ' ' && file.data[i] != '\r' && file.data[i] != '\n' && file.data[i] != '\t')
      return false;
  }
  return true;
}

// Where the reader stands, for its messages.
struct Reader {
  // A reference, so that the entry readers and the loop in LoadGameDefinition share one reading
  // position.
  TextFile& file;
  std::string section;
  // Counts from 1 within a section and is 0 right after its heading, which is how endSection knows
  // an empty section.
  int entry = 0;
  std::string key;
  std::string name;  // the entry's first value, once read

  // Gives a message such as "section !ITEMS, entry 2 (ITEM "COKE"): ..." after the file's path.
  // The "::" calls the program's Fail; without it this method would call itself.
  [[noreturn]] void Fail(const std::string& problem) const {
    std::string where = file.path + ": section " + section + ", entry " + std::to_string(entry) + " (" + key;
    if (!name.empty()) where += " " + Quoted(name);
    ::Fail(where + "): " + problem);
  }

  // Checks before it reads, so a short last entry of a section is reported as such and the next
  // heading is not swallowed as its value.
  std::string Text(const char* what) {
    if (AtEnd(file) || NextItemIsHeading(file)) Fail(std::string("the entry ends before its ") + what);
    return ReadItem(file);
  }

  // low and high have to lie within 16 bits, as the result is narrowed to that after the range
  // check.
  std::int16_t Number(const char* what, int low, int high) {
    const std::string text = Trimmed(Text(what));
    // The index of the first digit: 1 after a sign, otherwise 0. A sign alone leaves no digits and
    // is refused below.
    std::size_t digits = text.size() > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const bool whole = digits < text.size() &&
                       text.find_first_not_of("0123456789", digits) == std::string::npos &&
                       text.size() - digits <= 5;
    // Five digits at most keep stol from overflowing: 99999 still converts, and the range check
    // then turns it down.
    const long value = whole ? std::stol(text) : 0;
    if (!whole || value < low || value > high) {
      Fail(std::string("its ") + what + " " + Quoted(text) + " is not a whole number from " +
           std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<std::int16_t>(value);
  }
};

// The name goes into the texts' table and the rest into the definition, which is why both are
// passed.
void ReadHeroEntry(Reader& r, GameDefinition& d, EngineTexts& texts) {
  if (r.key == "NAME") {
    texts.heroName = r.Text("name");
  } else if (r.key == "SPRITE") {
    // The comparison below uses the facing just as FacingText returns it; only the copy for
    // messages is trimmed.
    const std::string facing = FacingText(Trimmed(r.Text("facing")));
    r.name = Trimmed(facing);
    for (HeroSpriteFiles& sprite : d.heroSprites) {
      if (sprite.facing != facing) continue;
      sprite.sprite = r.Text("sprite file");
      sprite.mask = r.Text("mask file");
      return;
    }
    r.Fail("the facing is none of NORTH, EAST, SOUTH, WEST");
  } else if (r.key == "STRIKE PICTURE") {
    d.strikePicture = r.Text("picture name");
  } else {
    r.Fail("unknown entry: the hero's entries are NAME, SPRITE and STRIKE PICTURE");
  }
}

// Reads the values in the order that GameDefinitionText writes them. The item joins the catalogue
// only after the checks, or FindItem would find the item itself and report a double.
void ReadItemEntry(Reader& r, GameDefinition& d) {
  if (r.key != "ITEM") r.Fail("unknown entry: the items' entries are ITEM");
  ItemEntry item;
  // Set at once, so that a failure in a later value already names the item.
  item.name = r.name = r.Text("name");
  const std::string restores = Trimmed(r.Text("HP or SP"));
  if (restores != "HP" && restores != "SP") r.Fail("it restores " + Quoted(restores) + ", neither HP nor SP");
  item.restoresHp = restores == "HP";
  item.amount = r.Number("amount", 0, 32767);
  item.description = r.Text("description");
  item.banner = r.Text("banner file");
  item.dropLevel = r.Number("drop level", 0, 3);
  if (FindItem(d, item.name)) r.Fail("a second item of this name");
  if (item.dropLevel > 0) {
    int sameLevel = 0;
    // Counts the items of this level accepted so far. With two of level 1 in the list, a third is
    // refused; level 0 skips the check and may have any number.
    for (const ItemEntry& other : d.items) sameLevel += other.dropLevel == item.dropLevel;
    if (sameLevel == 2)
      r.Fail("a third item of drop level " + std::to_string(item.dropLevel) + ": a level drops at most two");
  }
  d.items.push_back(item);
}

void ReadSkillEntry(Reader& r, GameDefinition& d) {
  if (r.key != "SKILL") r.Fail("unknown entry: the skills' entries are SKILL");
  // Equality is enough: the list was emptied at the heading and grows by one an entry, so it
  // cannot jump past the limit.
  if (d.skills.size() == kSkillSlots) r.Fail("a sixth skill: the hero has five skill slots");
  SkillEntry skill;
  skill.name = r.name = r.Text("name");
  skill.cost = r.Number("SP cost", 0, 32767);
  const std::string effect = Trimmed(r.Text("effect"));
  if (!ParseSkillEffect(effect, skill.effect))
    r.Fail("unknown skill effect " + Quoted(effect) + ": the effects are HEAL and HIT");
  // The effect decides what the next value means: whole hit points for HEAL, a factor that may
  // have a fraction for HIT. The picture's name follows in both cases.
  if (skill.effect == SkillEffect::Heal) {
    skill.heals = r.Number("hp healed", 1, 32767);
    skill.picture = r.Text("picture name");
  } else {
    const std::string factor = Trimmed(r.Text("spread factor"));
    skill.factor = ItemNumberValue(factor);
    // Written as "not above 0" so that a value that is no number (NaN), for which every comparison
    // is false, is refused as well.
    if (!(skill.factor > 0) || skill.factor > 100)
      r.Fail("its spread factor " + Quoted(factor) + " is not a number above 0 and up to 100");
    skill.picture = r.Text("picture name");
    if (skill.picture.empty()) r.Fail("a hit without its effect picture's name");
  }
  skill.learnedAt = r.Number("skl it is learned at", 0, 32767);
  skill.banner = r.Text("banner file");
  // All three values must be in the file, but empty ones are not stored: "A", "", "B" becomes the
  // two lines A and B.
  for (const char* line : {"first description line", "second description line", "third description line"}) {
    std::string text = r.Text(line);
    if (!text.empty()) skill.lines.push_back(text);
  }
  if (FindSkill(d, skill.name)) r.Fail("a second skill of this name");
  d.skills.push_back(skill);
}

// A text of the file, checked once the whole file is read (its {HERO} is the hero's name, which
// may come later).
struct GivenText {
  std::string name;
  int entry;
  int line;
};

// NamedTexts gives pointers into texts, so the assignment changes the engine's table directly. The
// entry's number and line are kept, because by the time CheckTexts runs the reader has moved on.
void ReadTextEntry(Reader& r, EngineTexts& texts, std::vector<GivenText>& given, int line) {
  for (const auto& [name, text] : NamedTexts(texts)) {
    if (name == r.key) {
      *text = r.Text("text");
      given.push_back({name, r.entry, line});
      return;
    }
  }
  r.Fail("no text of the engine has this name (zododuri --print-gamedef lists them)");
}

// The line of the file at a position, counted from 1.
int LineAt(const TextFile& file, std::size_t pos) {
  // Counts the LFs before the position, so CR LF is one line end: after two of them the answer is
  // 3.
  return 1 + static_cast<int>(
                 std::count(file.data.begin(), file.data.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

// Every text the file gave can be shown where the engine shows it (TextProblem).
void CheckTexts(const TextFile& file, EngineTexts& texts, const std::vector<GivenText>& given) {
  // The list holds names, not pointers, so each text is looked up again and checked in its final
  // form. Stops at the first one with a problem.
  for (const GivenText& g : given) {
    for (const auto& [name, text] : NamedTexts(texts)) {
      if (name != g.name) continue;
      if (const std::string problem = TextProblem(texts, name, *text); !problem.empty()) {
        Fail(file.path + ": line " + std::to_string(g.line) + ": section !TEXTS, entry " +
             std::to_string(g.entry) + " (" + name + "): " + problem);
      }
    }
  }
}

void ReadScreenEntry(Reader& r, GameDefinition& d) {
  if (r.key == "CURSOR") {
    d.cursorFile = r.Text("sprite file");
  } else if (r.key == "WINDOW TITLE") {
    d.windowTitle = r.Text("title");
  } else if (r.key == "FIRST WAIT") {
    d.firstWait.text = r.Text("text");
    d.firstWait.row = r.Number("row", 0, 21);
  } else if (r.key == "TITLE MENU") {
    const char* const what[] = {"first entry's name", "second entry's name", "third entry's name"};
    // All three names are required, and "what" needs as many words as titleEntries has places.
    for (std::size_t i = 0; i < d.titleEntries.size(); ++i) d.titleEntries[i] = r.Text(what[i]);
  } else {
    r.Fail("unknown entry: the screen's entries are CURSOR, WINDOW TITLE, FIRST WAIT and TITLE MENU");
  }
}

// Each comfort's line, in the order the file lists them.
std::vector<std::pair<const char*, bool GameComforts::*>> ComfortLines() {
  // Both the reader and the writer go through this list, so a comfort added here is read and
  // written alike. Only the message in ReadComfortEntry spells the names out again and has to be
  // kept in step.
  return {{"ESCAPE SKIPS INTRODUCTION", &GameComforts::escapeSkipsIntroduction},
          {"TITLE AFTER DEFEAT", &GameComforts::titleAfterDefeat},
          {"ESCAPE CLOSES STATUS", &GameComforts::escapeClosesStatus},
          {"CONTINUE SAYS NO SAVE", &GameComforts::continueSaysNoSave}};
}

void ReadComfortEntry(Reader& r, GameDefinition& d) {
  for (const auto& [line, field] : ComfortLines()) {
    if (r.key == line) {
      // The line has no value: being there turns the comfort on, and no entry turns one off.
      d.comforts.*field = true;
      return;
    }
  }
  r.Fail(
      "unknown entry: the comforts are ESCAPE SKIPS INTRODUCTION, TITLE AFTER DEFEAT, ESCAPE CLOSES STATUS "
      "and "
      "CONTINUE SAYS NO SAVE");
}

// The heading !STORY is the line that asks for the story; its entries are optional.
void ReadStoryEntry(Reader& r, GameDefinition& d) {
  if (r.key == "MONEY") {
    d.money = r.Text("value's name");
    // An empty name stands for a story without money, which GameDefinitionText writes by leaving
    // the entry out.
    if (d.money.empty()) r.Fail("the money without its value's name");
  } else if (r.key == "ITEMS FULL") {
    d.itemsFull = r.Text("text");
  } else {
    r.Fail("unknown entry: the story's entries are MONEY and ITEMS FULL");
  }
}

// One record of the written file: the entry's word, then its values (texts are quoted).
struct Value {
  std::string text;
  // Quoted unless said otherwise, so {{text}} in a call of Record makes a quoted text; Word and
  // Number make the bare ones.
  bool quoted = true;
};

// Record("SPRITE", ...) gives a line such as SPRITE,NORTH,"file","mask", closed by CR LF.
std::string Record(const std::string& key, const std::vector<Value>& values) {
  std::string line = key;
  for (const Value& v : values) line += "," + (v.quoted ? Quoted(v.text) : v.text);
  return line + "\r\n";
}

Value Word(const std::string& text) { return {text, false}; }
// %.15g writes no needless zeros: 35 stays "35" and one half is "0.5", so whole numbers can be
// read back by Reader::Number.
Value Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return Word(text);
}

// One quoted value after REM, which is just what LoadGameDefinition skips for a remark.
std::string Remark(const std::string& text) { return Record("REM", {{text}}); }

}  // namespace

// Made at the first call and shared from then on; the reference holds until the program ends.
const GameDefinition& BuiltInDefinition() {
  static const GameDefinition builtIn = MakeBuiltIn();
  return builtIn;
}

// The name must match exactly, blanks included. The pointer leads into the catalogue, so do not
// keep it while entries are added or the list is cleared.
const ItemEntry* FindItem(const GameDefinition& definition, const std::string& name) {
  for (const ItemEntry& item : definition.items) {
    if (name == item.name) return &item;
  }
  return nullptr;
}

// Same rules as FindItem: an exact name, nullptr when there is none, and a pointer into the
// catalogue.
const SkillEntry* FindSkill(const GameDefinition& definition, const std::string& name) {
  for (const SkillEntry& skill : definition.skills) {
    if (name == skill.name) return &skill;
  }
  return nullptr;
}

std::int16_t FirstWaitColumn(const FirstWait& wait) {
  const int columns = kScreenWidth / 6;  // letters are 6 pixels wide
  // Centres the text: 11 letters in 53 columns start at (53 - 11) / 2 = 21. A text wider than the
  // screen would give a negative column and starts at 0 instead.
  return static_cast<std::int16_t>(std::max(0, (columns - static_cast<int>(wait.text.size())) / 2));
}

// The words here and in ParseSkillEffect have to agree, as a written file is read back through
// them.
std::string SkillEffectName(SkillEffect effect) { return effect == SkillEffect::Heal ? "HEAL" : "HIT"; }

// Leaves effect as it was when the word is unknown.
bool ParseSkillEffect(const std::string& name, SkillEffect& effect) {
  if (name == "HEAL") {
    effect = SkillEffect::Heal;
  } else if (name == "HIT") {
    effect = SkillEffect::Hit;
  } else {
    return false;
  }
  return true;
}

// Lays the file's values over what the caller passes in, so both tables should hold the defaults
// beforehand; without the file they stay untouched. Values are stored as they are read, so a
// failure midway leaves the tables partly changed. Each turn of the loop takes either a heading,
// which opens a section, or an entry's word, whose section's reader then takes the values.
void LoadGameDefinition(Files& files, GameDefinition& definition, EngineTexts& texts) {
  if (!FileExists(files, kGameDefinitionFile)) return;
  OpenTextFile open(files, kGameDefinitionFile);
  Reader r{open.file, "", 0, "", ""};
  std::vector<GivenText> given;
  std::size_t entryStart = 0;
  // The keys are also the list of headings accepted below. The functions capture by reference, so
  // the text reader sees entryStart as it is when called.
  std::map<std::string, std::function<void()>> sections = {
      {"!HERO", [&] { ReadHeroEntry(r, definition, texts); }},
      {"!ITEMS", [&] { ReadItemEntry(r, definition); }},
      {"!SKILLS", [&] { ReadSkillEntry(r, definition); }},
      {"!TEXTS", [&] { ReadTextEntry(r, texts, given, LineAt(r.file, entryStart)); }},
      {"!SCREEN", [&] { ReadScreenEntry(r, definition); }},
      {"!COMFORTS", [&] { ReadComfortEntry(r, definition); }},
      {"!STORY", [&] { ReadStoryEntry(r, definition); }},
  };
  // Serves only to notice a heading seen before; the running count is r.entry.
  std::map<std::string, int> entries;
  const auto endSection = [&] {
    // Runs at the next heading and once more after the loop, for the last section. At the very
    // first heading r.section is still empty and nothing is checked.
    if ((r.section == "!ITEMS" || r.section == "!SKILLS") && r.entry == 0) {
      Fail(r.file.path + ": section " + r.section + " is empty: leave it out to keep the built-in catalogue");
    }
  };
  while (!AtEnd(r.file)) {
    if (NextItemIsHeading(r.file)) {
      endSection();
      const std::string heading = Trimmed(ReadItem(r.file));
      if (!sections.count(heading)) {
        Fail(r.file.path + ": unknown section " + Quoted(heading) +
             ": the sections are !HERO, !ITEMS, !SKILLS, "
             "!TEXTS, !SCREEN, !COMFORTS and !STORY");
      }
      if (entries.count(heading)) Fail(r.file.path + ": section " + heading + " appears twice");
      entries[heading] = 0;
      r.section = heading;
      r.entry = 0;
      // Emptied at the heading, before any entry is read, so the checks for doubles and for full
      // levels see only the file's own entries.
      if (heading == "!ITEMS") definition.items.clear();
      if (heading == "!SKILLS") definition.skills.clear();
      // The heading alone is enough, even with no entry after it.
      if (heading == "!STORY") definition.story = true;
      continue;
    }
    // Steps over line ends left before the entry; otherwise LineAt could give the line before it.
    // Works on a copy of the position, so the reader itself does not move.
    entryStart = r.file.pos;
    while (entryStart < r.file.data.size() &&
           (r.file.data[entryStart] == '\r' || r.file.data[entryStart] == '\n'))
      ++entryStart;
    r.key = Trimmed(ReadItem(r.file));
    // Otherwise a failure before the new entry's first value would name the previous entry.
    r.name.clear();
    // Stands before the test for a section and before the count, so remarks may open the file and
    // do not shift the entry numbers in messages.
    if (r.key == "REM") {  // a remark for the reader of the file
      // Skips the remark's single value, unless the remark has none and a heading or the end
      // follows.
      if (!AtEnd(r.file) && !NextItemIsHeading(r.file)) ReadItem(r.file);
      continue;
    }
    if (r.section.empty()) {
      Fail(r.file.path + ": the entry " + Quoted(r.key) +
           " stands before the first section (!HERO, !ITEMS, "
           "!SKILLS, !TEXTS, !SCREEN, !COMFORTS or !STORY)");
    }
    ++r.entry;
    // The section was looked up in this map at its heading, so the index always finds a reader and
    // never adds an empty one.
    sections[r.section]();
  }
  endSection();
  CheckTexts(r.file, texts, given);
  // Reached only when the whole file was read and its texts passed.
  definition.fromFile = true;
}

// Writes a file that LoadGameDefinition can read, so the order of values in each record has to
// follow the order in which the section's reader takes them. Change both together.
std::string GameDefinitionText(const GameDefinition& d, const EngineTexts& texts) {
  std::string out = Remark("The game definition: each value left out keeps the engine's own.");
  out += "!HERO\r\n";
  out += Record("NAME", {{texts.heroName}});
  out += Remark("SPRITE, facing, sprite file (put with OR), mask file (put with AND)");
  for (const HeroSpriteFiles& sprite : d.heroSprites) {
    out += Record("SPRITE", {Word(Trimmed(sprite.facing)), {sprite.sprite}, {sprite.mask}});
  }
  out += Remark("the base name of the strike's effect pictures in DATA\\BATTLE (.ATG and .AGS)");
  out += Record("STRIKE PICTURE", {{d.strikePicture}});

  out += "!ITEMS\r\n";
  out += Remark("ITEM, name, HP or SP, amount restored, description, banner file, drop level (0 to 3)");
  for (const ItemEntry& item : d.items) {
    out += Record("ITEM", {{item.name},
                           Word(item.restoresHp ? "HP" : "SP"),
                           Number(item.amount),
                           {item.description},
                           {item.banner},
                           Number(item.dropLevel)});
  }

  out += "!SKILLS\r\n";
  out += Remark(
      "SKILL, name, SP cost, HEAL and hp healed or HIT and spread factor, effect picture, "
      "skl it is learned at (0: never), banner file, three description lines");
  for (const SkillEntry& skill : d.skills) {
    std::vector<Value> values = {{skill.name},
                                 Number(skill.cost),
                                 Word(SkillEffectName(skill.effect)),
                                 Number(skill.effect == SkillEffect::Heal ? skill.heals : skill.factor),
                                 {skill.picture},
                                 Number(skill.learnedAt),
                                 {skill.banner}};
    // Fills up to three lines with empty texts, since ReadSkillEntry insists on three values; it
    // drops the empty ones again.
    for (std::size_t line = 0; line < 3; ++line)
      values.push_back({line < skill.lines.size() ? skill.lines[line] : ""});
    out += Record("SKILL", values);
  }

  out += "!TEXTS\r\n";
  out += Remark("fields: {HERO} {ENEMY} {NAME} {N} {MAX}");
  // NamedTexts takes a table it may change, hence the copy of the const one.
  EngineTexts copy = texts;
  for (const auto& [name, text] : NamedTexts(copy)) out += Record(name, {{*text}});

  out += "!SCREEN\r\n";
  out += Record("CURSOR", {{d.cursorFile}});
  out += Record("WINDOW TITLE", {{d.windowTitle}});
  out += Remark("FIRST WAIT, text shown before the introduction (empty: a black screen), row");
  out += Record("FIRST WAIT", {{d.firstWait.text}, Number(d.firstWait.row)});
  // Three empty names mean that none were given, so the record is left out.
  if (d.titleEntries != std::array<std::string, 3>{}) {
    out += Remark("TITLE MENU, the names of the title menu's three entries, said by the narration");
    out += Record("TITLE MENU", {{d.titleEntries[0]}, {d.titleEntries[1]}, {d.titleEntries[2]}});
  }

  out += "!COMFORTS\r\n";
  std::string all;
  for (const auto& [line, field] : ComfortLines()) {
    // Only comforts that are on become lines, as a line would turn its comfort on when read; the
    // names of all go into the remark instead.
    if (d.comforts.*field) out += std::string(line) + "\r\n";
    all += std::string(all.empty() ? "" : ", ") + line;
  }
  out += Remark("each of these lines turns its comfort on (all are off without it): " + all);
  // The heading itself would switch the story on when read, so it is written only for a definition
  // that has it.
  if (d.story) {
    out += Remark("the story's commands, map records and saved values");
    out += "!STORY\r\n";
    // The reader refuses a MONEY entry with an empty name.
    if (!d.money.empty()) out += Record("MONEY", {{d.money}});
    out += Record("ITEMS FULL", {{d.itemsFull}});
  }
  return out;
}
