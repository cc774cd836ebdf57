// The two runners: start scripts ("!STARTSCRIPT" to "!ENDSCRIPT" of a script file) and the
// people's scripts of the current map's NPC block.
#include <cstdio>

#include "script/script.h"

int LineAt(const TextFile& file, std::size_t pos) {
  int line = 1;
  for (std::size_t i = 0; i + 1 < pos && i < file.data.size(); ++i) line += file.data[i] == '\n';
  return line;
}

namespace {

std::string OperandsText(const Operands& operands) {
  std::string text;
  for (const auto& value : operands.values) {
    if (!text.empty()) text += ", ";
    text += std::holds_alternative<std::int16_t>(value) ? std::to_string(std::get<std::int16_t>(value))
                                                        : "\"" + std::get<std::string>(value) + "\"";
  }
  return text;
}

bool DrawsText(const Command& command) {
  for (Operand operand : command.operands) {
    if (operand == Operand::Text || operand == Operand::FadeText) return true;
  }
  return false;
}

Operands ReadOperands(TextFile& file, const Command& command) {
  Operands operands;
  for (Operand operand : command.operands) {
    switch (KindOf(operand).type) {
      case OperandType::Number:
        operands.values.emplace_back(ReadInteger(file));
        break;
      case OperandType::Text:
        operands.values.emplace_back(ReadItem(file));
        break;
      case OperandType::Facing:
        operands.values.emplace_back(ReadFixedItem(file, 5));
        break;
    }
  }
  return operands;
}

void TraceCommand(ScriptView game, const ScriptPlace& place, const Command& command, const Operands& operands,
                  const char* after = "") {
  if (!game.services.trace) return;
  std::string event = PlaceText(place) + ": " + command.word;
  if (!operands.values.empty()) {
    event += ' ';
    event += OperandsText(operands);
  }
  event += after;
  TraceEvent(game.services, event);
}

// Carries out a command whose operands are read, to its end.
void RunCommand(ScriptView game, const ScriptPlace& place, const Command& command, const Operands& operands) {
  TraceCommand(game, place, command, operands);
  // The program wires every effect before it runs a script (WireGame); only a game built
  // without the layers above, as a test of this layer builds one, meets a command without one.
  if (!command.effect) {
    std::fprintf(stderr, "zododuri: %s: script command %s is not available yet\n", place.file->path.c_str(),
                 command.word.c_str());
    return;
  }
  game.commands.place = place;
  if (!DrawsText(command)) {
    command.effect(game, operands);
    return;
  }
  // A text that cannot be drawn (off the screen, a letter without its file) is named with the
  // script's file, the line and the text, which the drawing alone does not know.
  try {
    command.effect(game, operands);
  } catch (const FatalError& error) {
    Fail(PlaceText(place) + ": " + command.word + " " + OperandsText(operands) + ": " + error.message);
  }
}

// An open block: whether its commands run now, whether its test held, and where it opened.
struct OpenBlock {
  bool outerRuns;
  bool held;
  bool inElse = false;
  ScriptPlace place;
  bool Runs() const { return outerRuns && (inElse ? !held : held); }
};

// Runs the commands of one script up to its "!ENDSCRIPT"; the commands of a block whose test
// failed are read and passed over.
void RunScriptBody(ScriptView game, TextFile& file, RunnerSet runner) {
  std::vector<OpenBlock> blocks;
  for (;;) {
    const std::string word = ReadItem(file);
    if (word == "!ENDSCRIPT") break;
    const Command* command = FindCommand(game.commands, word, runner);
    if (!command) continue;
    const ScriptPlace place{&file, file.pos};
    const bool runs = blocks.empty() || blocks.back().Runs();
    const Operands operands = ReadOperands(file, *command);
    switch (command->block) {
      case Block::None:
        if (runs) RunCommand(game, place, *command, operands);
        break;
      case Block::Test: {
        if (blocks.size() == kBlockNesting) {
          Fail(PlaceText(place) + ": " + command->word + ": blocks nested deeper than " +
               std::to_string(kBlockNesting));
        }
        game.commands.place = place;
        const bool held = runs && command->test(game, operands);
        if (runs) TraceCommand(game, place, *command, operands, held ? ": holds" : ": does not hold");
        blocks.push_back({runs, held, false, place});
        break;
      }
      case Block::Else:
        if (blocks.empty() || blocks.back().inElse)
          Fail(PlaceText(place) + ": " + command->word + " without its test");
        blocks.back().inElse = true;
        break;
      case Block::End:
        if (blocks.empty()) Fail(PlaceText(place) + ": " + command->word + " without its test");
        blocks.pop_back();
        break;
    }
  }
  if (!blocks.empty())
    Fail(PlaceText(blocks.back().place) + ": the block opened here has no @END before !ENDSCRIPT");
}

void ReadUntil(TextFile& file, std::string& word, const std::string& wanted) {
  if (word != wanted && SkipToKnownHeading(file, wanted)) word = wanted;
  while (word != wanted) word = ReadItem(file);
}

struct Tile {
  int column, row;
};

Tile TargetTile(const GameState& state, const std::string& facing) {
  if (facing == kWest) return {state.heroX - 1, state.heroY};
  if (facing == kEast) return {state.heroX + 1, state.heroY};
  if (facing == kNorth) return {state.heroX, state.heroY - 1};
  if (facing == kSouth) return {state.heroX, state.heroY + 1};
  return {0, 0};
}

}  // namespace

std::string PlaceText(const ScriptPlace& place) {
  if (!place.file) return "a script";
  return place.file->path + ":" + std::to_string(LineAt(*place.file, place.wordEnd));
}

const Command* FindCommand(const CommandTable& table, const std::string& word, RunnerSet runner) {
  for (const Command& command : table.commands) {
    if ((table.story || !command.story) && command.word == word && (command.runners & runner))
      return &command;
  }
  return nullptr;
}

void RunStartScript(ScriptView game, const std::string& path) {
  OpenTextFile open(game.services.files, path);
  TextFile& file = open.file;
  std::string word;
  ReadUntil(file, word, "!STARTSCRIPT");
  RunScriptBody(game, file, kStartRunner);
}

namespace {

// Runs each record of the current map's NPC block headed `record` whose cell is (column, row);
// a record without a cell when `column` is kNoCell. `file` is the map file, just opened.
constexpr int kNoCell = -32769;
void RunRecordsAt(ScriptView game, TextFile& file, const char* record, int column, int row) {
  std::string scanWord;
  ReadUntil(file, scanWord, game.state.mapSection);
  ReadUntil(file, scanWord, "!NPC");
  while (scanWord != "#NPC") {
    scanWord = ReadItem(file);
    if (scanWord != record) continue;
    if (column != kNoCell && ReadInteger(file) != column) continue;
    if (column != kNoCell && ReadInteger(file) != row) continue;
    RunScriptBody(game, file, kPersonRunner);
    scanWord = "!ENDSCRIPT";
  }
}

void RunRecordsAt(ScriptView game, const char* record, int column, int row) {
  OpenTextFile open(game.services.files, game.state.mapFile, KeepMap{});
  RunRecordsAt(game, open.file, record, column, row);
}

}  // namespace

void RunNpcScript(ScriptView game, const std::string& facing) {
  const Tile target = TargetTile(game.state, facing);
  RunRecordsAt(game, "!NPSCRIPT", target.column, target.row);
}

void RunEntryScripts(ScriptView game) { RunRecordsAt(game, "!ENTRYSCRIPT", kNoCell, kNoCell); }

void RunStepScripts(ScriptView game, TextFile& mapFile) {
  RunRecordsAt(game, mapFile, "!STEPSCRIPT", game.state.heroX, game.state.heroY);
}

std::optional<StepCells> StepScriptCells(const TextFile& mapFile, const std::string& section) {
  TextFile file = mapFile;
  file.pos = 0;
  StepCells cells;
  try {
    std::string scanWord;
    ReadUntil(file, scanWord, section);
    ReadUntil(file, scanWord, "!NPC");
    while (scanWord != "#NPC") {
      scanWord = ReadItem(file);
      if (scanWord != "!STEPSCRIPT") continue;
      const int column = ReadInteger(file);
      // The scan for a cell of another column reads the row as the next record word, the scan for
      // one of this column reads it as a number: both must end there, and the word be no marker.
      const std::size_t rowStart = file.pos;
      const std::string rowWord = ReadItem(file);
      const std::size_t wordEnd = file.pos;
      file.pos = rowStart;
      const int row = ReadInteger(file);
      if (file.pos != wordEnd || rowWord == "!STEPSCRIPT" || rowWord == "#NPC") return std::nullopt;
      cells.insert({column, row});
    }
  } catch (const FatalError&) {
    return std::nullopt;  // the steps' own scans meet the failure, as ever
  }
  return cells;
}
