// The script language: the command table shared by both runners, the start-script runner and
// the people's scripts of a map's NPC block.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "state/state.h"

enum class OperandType { Number, Text, Facing };

// Which runner knows a command.
enum RunnerSet : int { kStartRunner = 1, kPersonRunner = 2, kBothRunners = 3 };

struct Operands {
  std::vector<std::variant<std::int16_t, std::string>> values;
  std::int16_t Number(std::size_t i) const { return std::get<std::int16_t>(values.at(i)); }
  const std::string& Text(std::size_t i) const { return std::get<std::string>(values.at(i)); }
};

struct CommandTable;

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

struct Command {
  std::string word;
  std::vector<OperandType> operands;
  int runners;
  CommandEffect effect;  // empty until the subsystem that provides it attaches it
};

struct CommandTable {
  std::vector<Command> commands;
};

// The full table: every word with its operands and runners; the effects of the subsystems below
// the scripts (presentation, game state) filled in, the others left for AttachCommand.
CommandTable MakeCommandTable();
// Attaches the effect of a command provided by a higher subsystem ("@INITMAP", "@FIGHT", ...).
void AttachCommand(CommandTable& table, const std::string& word, CommandEffect effect);
const Command* FindCommand(const CommandTable& table, const std::string& word, RunnerSet runner);

void RunStartScript(ScriptView game, const std::string& path);
void RunNpcScript(ScriptView game, const std::string& facing);
