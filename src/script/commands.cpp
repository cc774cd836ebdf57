// The command table shared by the start-script runner and the people's scripts: the one place
// where a command is described.
#include <algorithm>
#include <cstdio>

#include "host/pc_keys.h"
#include "script/script.h"
#include "services/keyboard.h"
#include "services/tune_file.h"

// Turns each script command word into data: its operands, its effect or test, its place in a
// block, and what it needs or leaves behind. MakeCommandTable builds the general commands and
// appends the story ones, whose effects call the helpers between here and there. Effects and tests
// take operands by position, so the indexes in a lambda must follow its entry's operand list. The
// helpers change the game through the ScriptView they are given, and a script error they find ends
// in FailAt, which names the script's place. An entry made without an effect can be given one
// later with AttachCommand.
OperandKind KindOf(Operand operand) {
  const OperandType N = OperandType::Number, T = OperandType::Text;
  switch (operand) {
    case Operand::Column:
    case Operand::FadeColumn:
      return {N, "column"};
    case Operand::Row:
    case Operand::FadeRow:
      return {N, "row"};
    case Operand::Text:
    case Operand::FadeText:
      return {T, "text"};
    case Operand::FadeMode:
      return {T, "mode"};
    case Operand::X:
    case Operand::HeroX:
      return {N, "x"};
    case Operand::Y:
    case Operand::HeroY:
      return {N, "y"};
    case Operand::Picture:
      return {T, "file"};
    case Operand::FirstFile:
      return {T, "first file"};
    case Operand::SecondFile:
      return {T, "second file"};
    case Operand::Slot:
      return {N, "slot"};
    case Operand::Masked:
      return {N, "masked"};
    case Operand::Units:
      return {N, "units"};
    case Operand::Layout:
      return {N, "layout"};
    case Operand::Ticks:
      return {N, "ticks"};
    case Operand::Seconds:
      return {N, "seconds"};
    case Operand::MapFile:
      return {T, "map file"};
    case Operand::MapName:
      return {T, "map name"};
    case Operand::Facing:
      return {OperandType::Facing, "facing"};
    case Operand::EnemyFile:
      return {T, "enemy file"};
    case Operand::ScriptFile:
      return {T, "script file"};
    case Operand::Value:
      return {T, "value"};
    case Operand::Comparison:
      return {T, "test"};
    case Operand::Amount:
      return {N, "number"};
    case Operand::Statistic:
      return {T, "statistic"};
    case Operand::ItemName:
      return {T, "item"};
    case Operand::SkillName:
      return {T, "skill"};
    case Operand::FirstAnswer:
      return {T, "first answer"};
    case Operand::SecondAnswer:
      return {T, "second answer"};
    case Operand::ThirdAnswer:
      return {T, "third answer"};
    case Operand::FourthAnswer:
      return {T, "fourth answer"};
    case Operand::CellColumn:
      return {N, "column"};
    case Operand::CellRow:
      return {N, "row"};
    case Operand::TileCode:
      return {N, "tile code"};
    case Operand::TuneFile:
      return {T, "tune file"};
  }
  // The switch has no default, so an operand without a case of its own lands here and is typed as
  // a number. A new text operand therefore needs its own case above.
  return {N, "number"};
}

namespace {

// Puts the place of the current command in front of the problem. Being noreturn, it lets functions
// such as Compare and Statistic end in it without returning a value.
[[noreturn]] void FailAt(ScriptView g, const std::string& problem) {
  Fail(PlaceText(g.commands.place) + ": " + problem);
}

// Hands the name back so that the check can wrap the name right where it is used.
const std::string& ValueName(ScriptView g, const std::string& name) {
  if (name.empty()) FailAt(g, "a value without its name");
  return name;
}

// An empty name fails whether or not the table is full: ValueName runs in the first condition when
// it is, and otherwise in the assignment, before an entry is made for it.
void SetValue(ScriptView g, const std::string& name, std::int16_t value) {
  // The limit counts names, not writes: with kMaxValues names held, a name already among them can
  // still be given a new number, and only a new name fails.
  if (g.state.values.size() == kMaxValues && !g.state.values.count(ValueName(g, name))) {
    FailAt(g, "a value more than the " + std::to_string(kMaxValues) + " a game may hold");
  }
  g.state.values[ValueName(g, name)] = value;
  // The event's text is put together only while tracing is on.
  if (g.services.trace) TraceEvent(g.services, "value " + name + " = " + std::to_string(value));
}

void AddToValue(ScriptView g, const std::string& name, std::int16_t amount) {
  std::int16_t sum = 0;
  // A false result means the sum went past the range, yet `sum` still holds a number to go on
  // with. The script gets a warning on stderr, not a failure.
  if (!AddWithin16Bits(ValueOf(g.state, ValueName(g, name)), amount, sum)) {
    std::fprintf(stderr, "zododuri: %s: @ADD %s %d: past the 16-bit range, kept at %d\n",
                 PlaceText(g.commands.place).c_str(), name.c_str(), amount, sum);
  }
  // Stored through SetValue in both cases, so the limit on names and the trace hold for @ADD as
  // they do for @SET.
  SetValue(g, name, sum);
}

// The test is matched as exact text. With whole numbers the four are enough: "at least 5" is
// written as > 4, and "at most 5" as < 6.
bool Compare(ScriptView g, std::int16_t value, const std::string& comparison, std::int16_t number) {
  if (comparison == "=") return value == number;
  if (comparison == "<>") return value != number;
  if (comparison == "<") return value < number;
  if (comparison == ">") return value > number;
  FailAt(g, "the test \"" + comparison + "\" is none of =, <>, < and >");
}

// Gives a pointer into the hero's own numbers, so @IFSTAT can read through it and ChangeStatistic
// can write through it. Names must match exactly, capitals included.
std::int16_t* Statistic(ScriptView g, const std::string& name) {
  HeroStats& h = g.state.hero;
  const std::pair<const char*, std::int16_t*> stats[] = {
      {"HP", &h.hp},   {"HPMAX", &h.hpMax}, {"SP", &h.sp},   {"SPMAX", &h.spMax},
      {"ATK", &h.atk}, {"DEF", &h.def},     {"AGL", &h.agl}, {"SKL", &h.skl}};
  for (const auto& [stat, value] : stats) {
    if (name == stat) return value;
  }
  FailAt(g, "the statistic \"" + name + "\" is none of HP, HPMAX, SP, SPMAX, ATK, DEF, AGL and SKL");
}

// A statistic changed by `amount` within 16 bits; hp and sp stay within their maxima.
void ChangeStatistic(ScriptView g, const std::string& name, std::int16_t amount) {
  std::int16_t* stat = Statistic(g, name);
  // The sum goes straight back into the statistic, so the warning below prints the number already
  // stored.
  if (!AddWithin16Bits(*stat, amount, *stat)) {
    std::fprintf(stderr, "zododuri: %s: @CHANGESTAT %s %d: past the 16-bit range, kept at %d\n",
                 PlaceText(g.commands.place).c_str(), name.c_str(), amount, *stat);
  }
  HeroStats& h = g.state.hero;
  // Done after a change to any statistic, because lowering a maximum must pull the current number
  // down too: with hp 30 and hpMax 30, HPMAX -10 leaves both at 20. Raising HPMAX leaves hp as it
  // was.
  h.hp = std::min(h.hp, h.hpMax);
  h.sp = std::min(h.sp, h.spMax);
}

// A line of the game's in the dialog box until a key: in the open box, or in one of its own.
void ShowStoryMessage(ScriptView g, const std::string& text) {
  // The state on entry decides both how the box is made ready and whether it is closed at the end,
  // so it is kept before anything is drawn.
  const bool open = g.present.box.open;
  if (open) {
    ClearDialogText(g, 1);
  } else {
    OpenDialogBox(g);
  }
  DrawFontText(g, kTextCells.message, text);
  WaitForKey(g);
  // A box that the script had opened stays open for the script's next lines; only one opened here
  // is closed here.
  if (!open) CloseDialogBox(g);
}

// GiveItem and TakeItem ignore the result and call this for its check alone, so that a misspelt
// name fails before a slot is looked at.
const ItemEntry& CatalogueItem(ScriptView g, const std::string& name) {
  const ItemEntry* item = FindItem(g.definition, name);
  if (!item) FailAt(g, "no item \"" + name + "\" in the game's catalogue");
  return *item;
}

void GiveItem(ScriptView g, const std::string& name) {
  CatalogueItem(g, name);
  // An empty string marks a free slot and the first one is filled. An item already carried is not
  // looked for, so the same name can fill several slots.
  for (std::string& slot : g.state.items) {
    if (!slot.empty()) continue;
    slot = name;
    return;
  }
  // Reached only when no slot is free: the player is told, the item is not given, and the script
  // goes on.
  ShowStoryMessage(g, FillText(g.definition.itemsFull, {{"NAME", name}, {"HERO", g.texts.heroName}}));
}

void TakeItem(ScriptView g, const std::string& name) {
  CatalogueItem(g, name);
  // Clears the first match only and moves nothing up. From A, B, A, taking A leaves an empty slot,
  // B, A, and the next item given goes into that gap. An item not carried is no error.
  const auto slot = std::find(g.state.items.begin(), g.state.items.end(), name);
  if (slot != g.state.items.end()) slot->clear();
}

void TeachSkill(ScriptView g, const std::string& name) {
  // A skill's slot is its index in the catalogue: the third skill goes into slot 2 whatever was
  // learnt before, and teaching it again changes nothing. The search stops at kSkillSlots, so a
  // name that comes only after that counts as not found.
  for (std::size_t slot = 0; slot < g.definition.skills.size() && slot < kSkillSlots; ++slot) {
    if (g.definition.skills[slot].name != name) continue;
    g.state.skills[slot] = name;
    return;
  }
  FailAt(g, "no skill \"" + name + "\" in the game's catalogue");
}

constexpr std::int16_t kCursorX = 9;
constexpr std::int16_t kCursorSlot = 2;  // as the menus' cursor

std::vector<std::string> Answers(ScriptView g, const Operands& o) {
  std::vector<std::string> answers;
  // Operand 0 is the name of the value that receives the result, so the answers start at 1.
  for (std::size_t i = 1; i < o.values.size(); ++i) answers.push_back(o.Text(i));
  // Checked while the empty answers are still in the list; once they are erased, a gap between two
  // answers could no longer be seen.
  if (const std::string problem = ChoiceProblem(answers); !problem.empty()) FailAt(g, "@CHOICE: " + problem);
  // After the check only trailing empties can be left: "Yes", "No", "", "" becomes two answers,
  // and the list's size is then the number of choices.
  std::erase(answers, "");
  return answers;
}

// Up and Down move the cursor, Enter or Space take its answer, Escape takes the last one; the
// answer's number (from 1) goes into the value.
void Choose(ScriptView g, const Operands& o) {
  // Read and checked before the dialog box is touched, so a faulty @CHOICE fails without having
  // drawn anything.
  const std::vector<std::string> answers = Answers(g, o);
  const bool open = g.present.box.open;
  if (open) {
    ClearDialogText(g, 1);
  } else {
    OpenDialogBox(g);
  }
  const TextCell first = kTextCells.message;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    // Told one at a time as the cursor reaches each.
    DrawUnsaidFontText(g, kAnswerColumn, static_cast<std::int16_t>(first.row + i), answers[i]);
  }
  // The cursor's y is nine times the text row of its answer. If the first row were 18, the second
  // answer's cursor would be at (18 + 1) * 9 = 171. It has to keep to the rows used in the loop
  // above.
  const auto cursorY = [&](std::size_t at) { return static_cast<std::int16_t>((first.row + at) * 9); };
  std::size_t at = 0;
  bool redraw = true;
  for (;;) {
    // True on the first pass and after a move only, so a poll that brings no key neither draws the
    // cursor again nor repeats the answer.
    if (redraw) {
      DrawSprite(g, kCursorX, cursorY(at), g.definition.cursorFile, "", kCursorSlot, 0, 0);
      TellEntry(g.services, answers[at], static_cast<int>(at + 1), static_cast<int>(answers.size()));
    }
    redraw = false;
    const std::string key = PollKey(g.services);
    // The cursor stops at both ends instead of wrapping. The test at > 0 also keeps the unsigned
    // index from going below zero.
    const bool up = key == kKeyUp && at > 0, down = key == kKeyDown && at + 1 < answers.size();
    // Must come before `at` changes, since the cursor is erased at the position it is leaving.
    if (up || down || key == kKeyEsc) EraseSprite(g, kCursorX, cursorY(at), kCursorSlot, 0);
    if (up) --at;
    if (down) ++at;
    redraw = up || down;
    if (key == kKeyEsc) {
      // Escape gives the same number as choosing the last answer: of three answers, at becomes 2
      // and the value 3, so the script cannot tell the two apart.
      at = answers.size() - 1;
      break;
    }
    if (key == kKeyEnter || key == kKeySpace) {
      EraseSprite(g, kCursorX, cursorY(at), kCursorSlot, 0);
      break;
    }
  }
  if (open) {
    ClearDialogText(g, 1);
  } else {
    CloseDialogBox(g);
  }
  // Stored once the box has been cleared or closed. The index counts from 0 and the value from 1,
  // so @CHOICE gives 1 to 4, and SetValue's rules on names apply here as well.
  SetValue(g, o.Text(0), static_cast<std::int16_t>(at + 1));
}

// The tune file's own failure (a line it cannot play, a file it cannot read), told with the
// script's line that plays it.
void PlayTune(ScriptView g, const std::string& path) {
  try {
    PlayTuneFile(g.services, path);
  } catch (const FatalError& failure) {
    // Only a FatalError is retold with the script's place; other exceptions pass through as they
    // are.
    FailAt(g, "@TUNE: " + failure.message);
  }
}

// Counts slots, so an item carried twice gives 2 and one not carried gives 0. That makes "= 0" the
// @IFITEM test for not having it.
std::int16_t ItemCount(const GameState& state, const std::string& name) {
  return static_cast<std::int16_t>(std::count(state.items.begin(), state.items.end(), name));
}

// The story's commands: values, their tests and the blocks they open.
std::vector<Command> StoryCommands() {
  using O = Operand;
  // Entries with Block::Test carry a test that returns a bool in place of an effect; @ELSE and
  // @END have neither and only mark the block. @SETCELL is described here without an effect.
  return {
      {.word = "@SET",
       .operands = {O::Value, O::Amount},
       .effect = [](ScriptView g, const Operands& o) { SetValue(g, o.Text(0), o.Number(1)); },
       .story = true},
      {.word = "@ADD",
       .operands = {O::Value, O::Amount},
       .effect = [](ScriptView g, const Operands& o) { AddToValue(g, o.Text(0), o.Number(1)); },
       .story = true},
      {.word = "@IF",
       .operands = {O::Value, O::Comparison, O::Amount},
       .story = true,
       .block = Block::Test,
       .test =
           [](ScriptView g, const Operands& o) {
             return Compare(g, ValueOf(g.state, o.Text(0)), o.Text(1), o.Number(2));
           }},
      {.word = "@IFSTAT",
       .operands = {O::Statistic, O::Comparison, O::Amount},
       .story = true,
       .block = Block::Test,
       .test =
           [](ScriptView g, const Operands& o) {
             return Compare(g, *Statistic(g, o.Text(0)), o.Text(1), o.Number(2));
           }},
      {.word = "@IFITEM",
       .operands = {O::ItemName, O::Comparison, O::Amount},
       .story = true,
       .block = Block::Test,
       .test =
           [](ScriptView g, const Operands& o) {
             return Compare(g, ItemCount(g.state, o.Text(0)), o.Text(1), o.Number(2));
           }},
      {.word = "@GIVE",
       .operands = {O::ItemName},
       .effect = [](ScriptView g, const Operands& o) { GiveItem(g, o.Text(0)); },
       .story = true},
      {.word = "@TAKE",
       .operands = {O::ItemName},
       .effect = [](ScriptView g, const Operands& o) { TakeItem(g, o.Text(0)); },
       .story = true},
      {.word = "@HEAL", .effect = [](ScriptView g, const Operands&) { Refill(g.state); }, .story = true},
      {.word = "@CHANGESTAT",
       .operands = {O::Statistic, O::Amount},
       .effect = [](ScriptView g, const Operands& o) { ChangeStatistic(g, o.Text(0), o.Number(1)); },
       .story = true},
      {.word = "@TEACH",
       .operands = {O::SkillName},
       .effect = [](ScriptView g, const Operands& o) { TeachSkill(g, o.Text(0)); },
       .story = true},
      {.word = "@CHOICE",
       .operands = {O::Value, O::FirstAnswer, O::SecondAnswer, O::ThirdAnswer, O::FourthAnswer},
       .effect = [](ScriptView g, const Operands& o) { Choose(g, o); },
       .story = true},
      {.word = "@SETCELL",
       .operands = {O::CellColumn, O::CellRow, O::TileCode},
       .needs = Needs::LoadedMap,
       .story = true},
      {.word = "@TUNE",
       .operands = {O::TuneFile},
       .effect = [](ScriptView g, const Operands& o) { PlayTune(g, o.Text(0)); },
       .story = true},
      {.word = "@ELSE", .story = true, .block = Block::Else},
      {.word = "@END", .story = true, .block = Block::End},
  };
}

}  // namespace

// Gives the first problem found, or an empty string when the answers will do. It needs no running
// script, so the caller adds the place, as Answers does.
std::string ChoiceProblem(const std::vector<std::string>& answers) {
  std::size_t given = 0;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    if (answers[i].empty()) continue;
    // `given` falls behind `i` as soon as an empty answer is passed. For "Yes", "", "No" it is 1
    // when i is 2, which is the gap reported here.
    if (given != i) return "an answer after an empty one";
    if (answers[i].size() > kAnswerLetters) {
      return "the answer \"" + answers[i] + "\" is longer than " + std::to_string(kAnswerLetters) +
             " letters";
    }
    ++given;
  }
  // Only the lower bound is checked here; the upper one comes from the four answer operands of
  // @CHOICE.
  if (given < 2) return "a choice needs two to four answers";
  return "";
}

// Each call builds a new table and returns it by value, so an effect attached to one table does
// not show in another.
CommandTable MakeCommandTable() {
  using O = Operand;
  CommandTable table;
  table.commands = {
      {.word = "@CLRSCREEN", .effect = [](ScriptView g, const Operands&) { WipeScreen(g); }},
      {.word = "@DIALOGBOX",
       .box = BoxAfter::Open,
       .effect = [](ScriptView g, const Operands&) { OpenDialogBox(g); }},
      {.word = "@CLRBOX",
       .operands = {O::Layout},
       .effect = [](ScriptView g, const Operands& o) { ClearDialogText(g, o.Number(0)); }},
      {.word = "@KILLBOX",
       .needs = Needs::OpenBox,
       .box = BoxAfter::Closed,
       .effect = [](ScriptView g, const Operands&) { CloseDialogBox(g); }},
      {.word = "@PUTSPRITE",
       .operands = {O::X, O::Y, O::FirstFile, O::SecondFile, O::Slot, O::Masked, O::Units},
       .effect =
           [](ScriptView g, const Operands& o) {
             DrawSprite(g, o.Number(0), o.Number(1), o.Text(2), o.Text(3), o.Number(4), o.Number(5),
                        o.Number(6));
           }},
      {.word = "@KILLSPRITE",
       .operands = {O::X, O::Y, O::Slot, O::Units},
       .effect =
           [](ScriptView g, const Operands& o) {
             EraseSprite(g, o.Number(0), o.Number(1), o.Number(2), o.Number(3));
           }},
      {.word = "@DELAY-A",
       .operands = {O::Ticks},
       .effect = [](ScriptView g, const Operands& o) { DelayTicks(g, o.Number(0)); }},
      {.word = "@INIT",
       .opens = Opens::NewGameFile,
       .effect = [](ScriptView g, const Operands&) { LoadNewGame(g); }},
      {.word = "@DELAY-B",
       .operands = {O::Seconds},
       .effect = [](ScriptView g, const Operands& o) { DelaySeconds(g, o.Number(0)); }},
      {.word = "@FADEFONT",
       .operands = {O::FadeColumn, O::FadeRow, O::FadeText, O::FadeMode},
       .effect = [](ScriptView g,
                    const Operands& o) { FadeText(g, o.Number(0), o.Number(1), o.Text(2), o.Text(3)); }},
      {.word = "@KEY", .effect = [](ScriptView g, const Operands&) { WaitForKey(g); }},
      {.word = "@TERMINATE", .endsGame = true, .effect = [](ScriptView g, const Operands&) { QuitGame(g); }},
      {.word = "@BANNER",
       .operands = {O::X, O::Y, O::Picture},
       .effect = [](ScriptView g,
                    const Operands& o) { ShowPicture(g, o.Number(0), o.Number(1), o.Text(2)); }},
      {.word = "@WRITE",
       .operands = {O::Column, O::Row, O::Text},
       .effect = [](ScriptView g,
                    const Operands& o) { DrawFontText(g, o.Number(0), o.Number(1), o.Text(2)); }},
      {.word = "@INITMAP", .operands = {O::MapFile, O::MapName}},
      {.word = "@DRAWMAP", .needs = Needs::LoadedMap},
      {.word = "@MODLOCATION",
       .operands = {O::HeroX, O::HeroY, O::Facing},
       .effect =
           [](ScriptView g, const Operands& o) {
             // Only the state changes: nothing is drawn by this command.
             g.state.heroX = o.Number(0);
             g.state.heroY = o.Number(1);
             g.state.facing = o.Text(2);
           }},
      {.word = "@EXSCRIPT",
       .operands = {O::ScriptFile},
       .runners = kPersonRunner,
       .box = BoxAfter::Unknown,
       .effect = [](ScriptView g, const Operands& o) { RunStartScript(g, o.Text(0)); }},
      {.word = "@SAVEDISK",
       .runners = kPersonRunner,
       .box = BoxAfter::Closed,
       .opens = Opens::SavedGame,
       .effect =
           [](ScriptView g, const Operands&) {
             // The refill comes first so that the saved game holds the refilled state; after
             // SaveGame it would reach only the running game.
             Refill(g.state);
             SaveGame(g);
           }},
      {.word = "@MUSIC",
       .runners = kStartRunner,
       .effect = [](ScriptView g, const Operands&) { PlayTheme(g); }},
      {.word = "@FIGHT", .operands = {O::EnemyFile}, .box = BoxAfter::Unknown},
  };
  // The list returned by StoryCommands lives until the loop ends and is used nowhere else, so its
  // entries can be moved out instead of copied.
  for (Command& command : StoryCommands()) table.commands.push_back(std::move(command));
  return table;
}

// Replaces the effect of the first entry with this word, including one it already had, and leaves
// its operands and other properties alone. It never adds an entry.
void AttachCommand(CommandTable& table, const std::string& word, CommandEffect effect) {
  for (Command& command : table.commands) {
    if (command.word == word) {
      command.effect = std::move(effect);
      return;
    }
  }
  // Uses Fail and not FailAt, as there is no ScriptView here to take a script's place from.
  Fail("no script command " + word + " to attach");
}
