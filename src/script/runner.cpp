// The two runners: start scripts ("!STARTSCRIPT" to "!ENDSCRIPT" of a script file) and the
// people's scripts of the current map's NPC block.
#include <cstdio>

#include "script/script.h"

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

// Reads a command's operands by position, then carries out its effect to its end.
void RunCommand(ScriptView game, TextFile& file, const Command& command) {
  const std::size_t wordEnd = file.pos;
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
  if (game.services.trace) {
    std::string event = file.path + ":" + std::to_string(LineAt(file, wordEnd)) + ": " + command.word;
    if (!operands.values.empty()) {
      event += ' ';
      event += OperandsText(operands);
    }
    TraceEvent(game.services, event);
  }
  // The program wires every effect before it runs a script (WireGame); only a game built
  // without the layers above, as a test of this layer builds one, meets a command without one.
  if (!command.effect) {
    std::fprintf(stderr, "zododuri: %s: script command %s is not available yet\n", file.path.c_str(),
                 command.word.c_str());
    return;
  }
  if (!DrawsText(command)) {
    command.effect(game, operands);
    return;
  }
  // A text that cannot be drawn (off the screen, a letter without its file) is named with the
  // script's file, the line and the text, which the drawing alone does not know.
  try {
    command.effect(game, operands);
  } catch (const FatalError& error) {
    Fail(file.path + ":" + std::to_string(LineAt(file, wordEnd)) + ": " + command.word + " " +
         OperandsText(operands) + ": " + error.message);
  }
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

int LineAt(const TextFile& file, std::size_t pos) {
  int line = 1;
  for (std::size_t i = 0; i + 1 < pos && i < file.data.size(); ++i) line += file.data[i] == '\n';
  return line;
}

const Command* FindCommand(const CommandTable& table, const std::string& word, RunnerSet runner) {
  for (const Command& command : table.commands) {
    if (command.word == word && (command.runners & runner)) return &command;
  }
  return nullptr;
}

void RunStartScript(ScriptView game, const std::string& path) {
  OpenTextFile open(game.services.files, path);
  TextFile& file = open.file;
  std::string word;
  ReadUntil(file, word, "!STARTSCRIPT");
  do {
    word = ReadItem(file);
    if (const Command* command = FindCommand(game.commands, word, kStartRunner)) {
      RunCommand(game, file, *command);
    }
  } while (word != "!ENDSCRIPT");
}

void RunNpcScript(ScriptView game, const std::string& facing) {
  const Tile target = TargetTile(game.state, facing);
  OpenTextFile open(game.services.files, game.state.mapFile, KeepMap{});
  TextFile& file = open.file;
  std::string scanWord;
  ReadUntil(file, scanWord, game.state.mapSection);
  ReadUntil(file, scanWord, "!NPC");
  while (scanWord != "#NPC") {
    scanWord = ReadItem(file);
    if (scanWord != "!NPSCRIPT") continue;
    if (ReadInteger(file) != target.column) continue;
    if (ReadInteger(file) != target.row) continue;
    while (scanWord != "!ENDSCRIPT") {
      scanWord = ReadItem(file);
      if (const Command* command = FindCommand(game.commands, scanWord, kPersonRunner)) {
        RunCommand(game, file, *command);
      }
    }
  }
}
