// The command table shared by the start-script runner and the people's scripts: the one place
// where a command is described.
#include <cstdio>

#include "script/script.h"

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
  }
  return {N, "number"};
}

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
             Refill(g.state);
             SaveGame(g);
           }},
      {.word = "@MUSIC",
       .runners = kStartRunner,
       .effect = [](ScriptView g, const Operands&) { PlayTheme(g); }},
      {.word = "@FIGHT", .operands = {O::EnemyFile}, .box = BoxAfter::Unknown},
  };
  return table;
}

void AttachCommand(CommandTable& table, const std::string& word, CommandEffect effect) {
  for (Command& command : table.commands) {
    if (command.word == word) {
      command.effect = std::move(effect);
      return;
    }
  }
  Fail("no script command " + word + " to attach");
}
