// The two runners: start scripts ("!STARTSCRIPT" to "!ENDSCRIPT" of a script file) and the
// people's scripts of the current map's NPC block.
#include <cstdio>

#include "script/script.h"

namespace {

// Reads a command's operands by position, then carries out its effect to its end.
void RunCommand(ScriptView game, TextFile& file, const Command& command) {
  Operands operands;
  for (OperandType type : command.operands) {
    switch (type) {
      case OperandType::Number: operands.values.emplace_back(ReadInteger(file)); break;
      case OperandType::Text: operands.values.emplace_back(ReadItem(file)); break;
      case OperandType::Facing: operands.values.emplace_back(ReadFixedItem(file, 5)); break;
    }
  }
  if (!command.effect) {
    std::fprintf(stderr, "zododuri: %s: script command %s is not available yet\n", file.path.c_str(),
                 command.word.c_str());
    return;
  }
  command.effect(game, operands);
}

void ReadUntil(TextFile& file, std::string& word, const std::string& wanted) {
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
  OpenTextFile open(game.services.files, game.state.mapFile);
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
