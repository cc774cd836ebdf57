// lint: the story's commands and records, as the runners read them: blocks, values, choices,
// changed cells, step and entry scripts, tune files.
#include <fstream>
#include <iterator>

#include "lint.h"
#include "services/tune_file.h"

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string At(int x, int y) {
  std::string at = "(";  // appended: g++ 12 at -O3 reports -Werror=restrict for "(" + std::string&&
  at += std::to_string(x) + ", " + std::to_string(y) + ")";
  return at;
}

bool OnMap(int x, int y) { return x >= 0 && x < kMapColumns && y >= 0 && y < kMapRows; }

}  // namespace

void Linter::StoryBlock(const Command& command, const ListPlace& place, std::vector<OpenBlock>& blocks,
                        RunState& state) {
  const std::string word = command.word;
  switch (command.block) {
    case Block::None:
      break;
    case Block::Test:
      if (blocks.size() == kBlockNesting) {
        Report(place, word + ": blocks nested deeper than " + std::to_string(kBlockNesting));
      }
      blocks.push_back({place, state, state});
      break;
    case Block::Else:
      if (blocks.empty() || blocks.back().inElse) {
        Report(place, word + " without its test");
      } else {
        OpenBlock& block = blocks.back();
        block.inElse = true;
        block.testEnd = state;
        block.testEnds = block.branchEnds;
        block.branchEnds = false;
        state = block.atTest;
      }
      break;
    case Block::End: {
      if (blocks.empty()) {
        Report(place, word + " without its test");
        break;
      }
      // The branch not read last: the test's, or the one skipped when there is no else (it never
      // ends the game).
      const OpenBlock block = blocks.back();
      blocks.pop_back();
      const RunState& other = block.inElse ? block.testEnd : block.atTest;
      const bool otherEnds = block.inElse && block.testEnds;
      // A branch that ends the game leaves nothing after the block; when both do, the list goes
      // on past what the game reaches, from both ends, and the enclosing branch ends there too.
      if (otherEnds && !block.branchEnds) break;
      if (block.branchEnds && !otherEnds) {
        state = other;
        break;
      }
      state = JoinBranches(other, state);
      if (block.branchEnds && !blocks.empty()) blocks.back().branchEnds = true;
      break;
    }
  }
}

void Linter::Story(const CommandOperands& o, const ListPlace& place, const Command& command) {
  if (o.Has(Operand::Value)) {
    const std::string& name = o.T(Operand::Value);
    if (command.block == Block::Test) {
      valuesTested.emplace(name, place);
    } else {
      valuesSet.insert(name);
    }
  }
  if (o.Has(Operand::FirstAnswer)) {
    const std::vector<std::string> answers = {o.T(Operand::FirstAnswer), o.T(Operand::SecondAnswer),
                                              o.T(Operand::ThirdAnswer), o.T(Operand::FourthAnswer)};
    if (const std::string problem = ChoiceProblem(answers); !problem.empty()) {
      Report(place, Quoted(command.word) + ": " + problem + " (see docs/authoring.md#choice)");
    } else {
      for (std::size_t i = 0; i < answers.size() && !answers[i].empty(); ++i) {
        Text(place.file, kAnswerColumn, kTextCells.message.row + static_cast<int>(i), answers[i]);
        texts.back().inBox = true;
      }
    }
  }
  if (o.Has(Operand::TileCode)) {
    const int x = o.N(Operand::CellColumn), y = o.N(Operand::CellRow);
    if (!OnMap(x, y)) Report(place, Quoted(command.word) + " at " + At(x, y) + " is off the map");
    if (o.N(Operand::TileCode) < 0) cellsOpened.insert({x, y});
  }
  if (o.Has(Operand::TuneFile)) Tune(place, o.T(Operand::TuneFile));
  // A test of the empty name counts the free slots (a shop that takes no money for a full bag).
  const bool countsFreeSlots =
      o.Has(Operand::ItemName) && o.Has(Operand::Comparison) && o.T(Operand::ItemName).empty();
  if (o.Has(Operand::ItemName) && !countsFreeSlots && !FindItem(game.definition, o.T(Operand::ItemName))) {
    Report(place,
           Quoted(command.word) + ": no item " + Quoted(o.T(Operand::ItemName)) + " in the game's catalogue");
  }
}

// The tune file as the game reads it: the same limit and the same reading of its lines. Any line
// ends will do, so its line ends are not reported.
void Linter::Tune(const ListPlace& place, const std::string& dosPath) {
  const auto path = Resolve(place.file, dosPath);
  if (!path) return;
  const std::string name = DisplayName(dosPath);
  std::error_code ec;
  if (dosPath.empty() || !fs::is_regular_file(*path, ec)) {
    Report(place, "cannot open " + Quoted(dosPath));
    return;
  }
  bareLfDone.insert(name);
  if (!tunesDone.insert(name).second) return;
  if (fs::file_size(*path, ec) > kTuneFileLimit.bytes) {
    Report(name, "the tune file holds more than " + std::to_string(kTuneFileLimit.bytes) +
                     " bytes, the most for one");
    return;
  }
  std::ifstream in(*path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  const TuneFile tune = ParseTuneFile(bytes);
  if (!tune.problem.empty()) {
    Report(name + ":" + std::to_string(tune.line),
           tune.problem + " (see docs/authoring.md#tunes-of-your-own)");
  }
}

bool Linter::StoryRecord(ItemStream& in, const std::string& record, const std::string& heading) {
  const std::string file = in.file.path;
  const std::string map = "map " + Quoted(heading);
  std::string where = "entry script of " + map;
  if (record == "!STEPSCRIPT") {
    const auto x = in.Integer();
    const auto y = x ? in.Integer() : std::nullopt;
    if (!y) {
      Report(file, "a record of the people's block of " + map + " runs into the end of the file");
      return false;
    }
    where = "step script at " + At(x->value, y->value) + " of " + map;
    const ListPlace at{file + ":" + std::to_string(LineAt(in.file, in.file.pos)), where, kPersonRunner, true};
    for (const NumberItem* n : {&*x, &*y}) {
      if (!n->error.empty()) {
        Report(at, "number overflow: " + n->raw);
      } else if (!HasLeadingNumber(n->raw)) {
        Report(at, "the position " + Quoted(n->raw) + " is not a number (read as 0)");
      }
    }
    if (!OnMap(x->value, y->value)) {
      Report(at, "the step script is off the map: the hero never steps there");
    } else if (const auto grid = grids.find(file + "\n" + heading); grid != grids.end()) {
      const std::int16_t code = grid->second[y->value * kMapColumns + x->value];
      if (code >= 0) stepsOnWalls.push_back({at, x->value, y->value, code});
    }
  }
  RunState state;
  return CommandList(in, ListPlace{file, where, kPersonRunner, true}, state);
}

void Linter::StoryEnd() {
  for (const auto& [name, at] : valuesTested) {
    if (valuesSet.count(name)) continue;
    Report(at, "the value " + Quoted(name) + " is tested, but no script sets it: it is always 0");
  }
  for (const StepOnWall& step : stepsOnWalls) {
    if (cellsOpened.count({step.column, step.row})) continue;
    Report(step.at, "the step script stands on a cell the hero cannot walk onto (tile code " +
                        std::to_string(step.code) + "), and no @SETCELL opens it: it never runs");
  }
}
