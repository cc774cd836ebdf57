// The command table shared by the start-script runner and the people's scripts.
#include <cstdio>

#include "script/script.h"

namespace {

using T = OperandType;

Command Make(const char* word, std::vector<OperandType> operands, int runners, CommandEffect effect = {}) {
  return Command{word, std::move(operands), runners, std::move(effect)};
}

}  // namespace

CommandTable MakeCommandTable() {
  const T N = T::Number, X = T::Text;
  CommandTable table;
  auto& c = table.commands;
  c.push_back(Make("@CLRSCREEN", {}, kBothRunners, [](ScriptView g, const Operands&) { WipeScreen(g); }));
  c.push_back(Make("@DIALOGBOX", {}, kBothRunners, [](ScriptView g, const Operands&) { OpenDialogBox(g); }));
  c.push_back(Make("@CLRBOX", {N}, kBothRunners,
                   [](ScriptView g, const Operands& o) { ClearDialogText(g, o.Number(0)); }));
  c.push_back(Make("@KILLBOX", {}, kBothRunners, [](ScriptView g, const Operands&) { CloseDialogBox(g); }));
  c.push_back(Make("@PUTSPRITE", {N, N, X, X, N, N, N}, kBothRunners, [](ScriptView g, const Operands& o) {
    DrawSprite(g, o.Number(0), o.Number(1), o.Text(2), o.Text(3), o.Number(4), o.Number(5), o.Number(6));
  }));
  c.push_back(Make("@KILLSPRITE", {N, N, N, N}, kBothRunners, [](ScriptView g, const Operands& o) {
    EraseSprite(g, o.Number(0), o.Number(1), o.Number(2), o.Number(3));
  }));
  c.push_back(Make("@DELAY-A", {N}, kBothRunners,
                   [](ScriptView g, const Operands& o) { DelayTicks(g, o.Number(0)); }));
  c.push_back(Make("@INIT", {}, kBothRunners, [](ScriptView g, const Operands&) { LoadNewGame(g); }));
  c.push_back(Make("@DELAY-B", {N}, kBothRunners,
                   [](ScriptView g, const Operands& o) { DelaySeconds(g, o.Number(0)); }));
  c.push_back(Make("@FADEFONT", {N, N, X, X}, kBothRunners, [](ScriptView g, const Operands& o) {
    FadeText(g, o.Number(0), o.Number(1), o.Text(2), o.Text(3));
  }));
  c.push_back(Make("@KEY", {}, kBothRunners, [](ScriptView g, const Operands&) { WaitForKey(g); }));
  c.push_back(Make("@TERMINATE", {}, kBothRunners, [](ScriptView g, const Operands&) { QuitGame(g); }));
  c.push_back(Make("@BANNER", {N, N, X}, kBothRunners, [](ScriptView g, const Operands& o) {
    ShowPicture(g, o.Number(0), o.Number(1), o.Text(2));
  }));
  c.push_back(Make("@WRITE", {N, N, X}, kBothRunners, [](ScriptView g, const Operands& o) {
    DrawFontText(g, o.Number(0), o.Number(1), o.Text(2));
  }));
  c.push_back(Make("@INITMAP", {X, X}, kBothRunners));
  c.push_back(Make("@DRAWMAP", {}, kBothRunners));
  c.push_back(Make("@MODLOCATION", {N, N, T::Facing}, kBothRunners, [](ScriptView g, const Operands& o) {
    g.state.heroX = o.Number(0);
    g.state.heroY = o.Number(1);
    g.state.facing = o.Text(2);
  }));
  c.push_back(Make("@EXSCRIPT", {X}, kPersonRunner,
                   [](ScriptView g, const Operands& o) { RunStartScript(g, o.Text(0)); }));
  c.push_back(Make("@SAVEDISK", {}, kPersonRunner, [](ScriptView g, const Operands&) {
    Refill(g.state);
    SaveGame(g);
  }));
  c.push_back(Make("@MUSIC", {}, kStartRunner, [](ScriptView g, const Operands&) { PlayTheme(g); }));
  c.push_back(Make("@FIGHT", {X}, kBothRunners));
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
