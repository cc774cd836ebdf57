// The script language: the command table shared by both runners, the start-script runner and
// the people's scripts of a map's NPC block.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "state/state.h"

enum class OperandType { Number, Text, Facing };

// What an operand is to the game: the runners read it by its type, the authors' guide calls it by
// its name, and zodotool lint checks what it places or names. A command never has one twice.
enum class Operand {
  Column,      // a cell of the game's letters (6 x 9 pixels), from 0: where Text is drawn
  Row,         //
  Text,        // drawn in the game's letters
  FadeColumn,  // a cell of the 40 x 25 text screen, from 1: where FadeText fades
  FadeRow,     //
  FadeText,    // faded in the screen's own characters
  FadeMode,    // WHITE, BLACK or BOTH
  X,           // a pixel, or a tile when Units is 1
  Y,           //
  Picture,     // a picture file, drawn at X, Y
  FirstFile,   // a sprite's colours, drawn at X, Y into Slot
  SecondFile,  // its mask when Masked is 1
  Slot,        // one of the three sprite slots, 0 to 2
  Masked,      // 1 for a masked pair
  Units,       // 1 when X, Y count tiles
  Layout,      // how much of the dialog box is cleared
  Ticks,       // a wait
  Seconds,     //
  MapFile,     // a map file, and the heading of one of its maps without its "!": it is loaded
  MapName,     //
  HeroX,       // the hero's cell on the map
  HeroY,       //
  Facing,      // NORTH, EAST, SOUTH or WEST
  EnemyFile,   // an enemy file: a battle is fought
  ScriptFile,  // a script file: its start script is run
  // The story's commands (a game whose definition has the line !STORY):
  Value,         // a named value, 0 until set
  Comparison,    // =, <>, < or >
  Amount,        // a whole number
  Statistic,     // HP, HPMAX, SP, SPMAX, ATK, DEF, AGL or SKL
  ItemName,      // an item of the catalogue
  SkillName,     // a skill of the catalogue: taught into its slot
  FirstAnswer,   // a choice's answers, one to a line of the dialog box; the last two may be ""
  SecondAnswer,  //
  ThirdAnswer,   //
  FourthAnswer,  //
  CellColumn,    // a cell of the current map, from 0
  CellRow,       //
  TileCode,      // a code of the map file's tile list, 0 for none
  TuneFile,      // a tune file of the author's (services/tune_file.h): it is played
};

struct OperandKind {
  OperandType type;
  const char* name;  // as the authors' guide calls it
};
OperandKind KindOf(Operand operand);

// Which runner knows a command.
enum RunnerSet : int { kStartRunner = 1, kPersonRunner = 2, kBothRunners = 3 };

// What a command needs before it, beyond its operands.
enum class Needs { Nothing, LoadedMap, OpenBox };
// The dialog box after a command: as before, open, closed, or not known (a battle and another
// script may leave it either way).
enum class BoxAfter { Kept, Open, Closed, Unknown };
// A file the command opens that its operands do not name.
enum class Opens { Nothing, NewGameFile, SavedGame };
// Where a command stands in the blocks of a script: a test opens a block that runs when it holds,
// its else runs when it did not, its end closes it.
enum class Block { None, Test, Else, End };
constexpr std::size_t kBlockNesting = 16;  // blocks open inside each other at most

// A choice's answers: one to a row of the dialog box from the message's row, at this column, the
// game's cursor before them. Why four answers as written (the last ones "" for none) cannot be
// offered, or "" when they can: the rule of the game and of zodotool lint.
constexpr std::int16_t kAnswerColumn = 5;
constexpr std::size_t kAnswerLetters = 46;
std::string ChoiceProblem(const std::vector<std::string>& answers);

struct Operands {
  std::vector<std::variant<std::int16_t, std::string>> values;
  std::int16_t Number(std::size_t i) const { return std::get<std::int16_t>(values.at(i)); }
  const std::string& Text(std::size_t i) const { return std::get<std::string>(values.at(i)); }
};

struct CommandTable;

// Where a command's word ends in its script; its line is counted only for a message.
struct ScriptPlace {
  const TextFile* file = nullptr;
  std::size_t wordEnd = 0;
};
std::string PlaceText(const ScriptPlace& place);  // "file:line"

// What the runners work on: the game state's parts and the command table.
struct ScriptView {
  Services& services;
  Presentation& present;
  GameState& state;
  EngineTexts& texts;
  const GameDefinition& definition;
  CommandTable& commands;
  operator StateView() const { return {services, present, state, texts, definition}; }
  operator PresentView() const { return {services, present}; }
};

// A command's effect. The effects of the layers above the scripts are attached with the game
// they act on already bound; they ignore the view.
using CommandEffect = std::function<void(ScriptView, const Operands&)>;
// A test's verdict: whether its block runs.
using CommandTest = std::function<bool(ScriptView, const Operands&)>;

// One script command, the only description of it: the runners read and carry it out by it, the
// trace tells it, zodotool lint checks it, and the authors' guide's check holds the guide to it.
struct Command {
  std::string word;
  std::vector<Operand> operands = {};  // in the order they are read
  int runners = kBothRunners;
  Needs needs = Needs::Nothing;
  BoxAfter box = BoxAfter::Kept;
  Opens opens = Opens::Nothing;
  bool endsGame = false;
  CommandEffect effect = {};  // empty until the subsystem that provides it attaches it
  bool story = false;         // known only to a game that asks for the story's commands
  Block block = Block::None;
  CommandTest test = {};  // Block::Test: whether the block runs
};

struct CommandTable {
  std::vector<Command> commands;
  bool story = false;  // the game asks for the story's commands: FindCommand finds them
  ScriptPlace place;   // the command being carried out, for its messages
};

// The full table: every command as described above; the effects of the subsystems below
// the scripts (presentation, game state) filled in, the others left for AttachCommand.
CommandTable MakeCommandTable();
// Attaches the effect of a command provided by a higher subsystem ("@INITMAP", "@FIGHT", ...).
void AttachCommand(CommandTable& table, const std::string& word, CommandEffect effect);
// The command of this word that the runner knows; a story command only when the table's game asks
// for them, so that in any other game the word stays unknown and is skipped.
const Command* FindCommand(const CommandTable& table, const std::string& word, RunnerSet runner);

// The line of the file that holds the byte before `pos` (the end of the item just read), from 1:
// where the trace and zodotool lint say a command stands.
int LineAt(const TextFile& file, std::size_t pos);

void RunStartScript(ScriptView game, const std::string& path);
void RunNpcScript(ScriptView game, const std::string& facing);
// A story game's step scripts: the records "!STEPSCRIPT, column, row" of the current map's NPC
// block for the hero's cell, run as people's scripts when the hero steps onto it. `mapFile` is
// the current map's file as the step opened it, read from its start.
void RunStepScripts(ScriptView game, TextFile& mapFile);
// The cells of the step scripts of the map `section` in `mapFile`, found by one scan that reads
// the people's block as RunStepScripts does: for any other cell that scan runs nothing and reads
// the same items to the same "#NPC", so a step there need not scan. None where a scan could fail
// or read the block otherwise for some cell (no "#NPC", a position that is no plain number):
// then every step scans, as ever.
using StepCells = std::set<std::pair<int, int>>;
std::optional<StepCells> StepScriptCells(const TextFile& mapFile, const std::string& section);
// A story game's entry scripts: the records "!ENTRYSCRIPT" of the current map's NPC block, run
// as people's scripts when play starts or goes on on the map and when the hero walks into it.
void RunEntryScripts(ScriptView game);
