// The program's start and the wiring of the subsystems.
#include "battle/battle.h"
#include "flow/flow.h"
#include "menus/menus.h"
#include "world/game.h"

void WireGame(Game& game) {
  AttachWorldCommands(game);
  AttachBattleCommands(game);
  game.field.talk = [](Game& g, const std::string& facing) { RunNpcScript(g, facing); };
  // Back from the status menu is the map drawn again: the menus know nothing of the world.
  game.field.statusMenu = [](Game& g) {
    StatusMenu(g);
    DrawMap(g);
  };
  game.field.battle = [](Game& g, const std::string& enemyFile) { RunBattle(g, enemyFile); };
}

namespace {

// The black screen before the introduction, with the definition's line on it when it has one.
void ShowFirstWait(Game& game) {
  const FirstWait& wait = game.definition.firstWait;
  if (wait.text.empty()) {
    WaitForKey(game);
    return;
  }
  DrawFontText(game, FirstWaitColumn(wait), wait.row, wait.text);
  WaitForKey(game);
  ClearScreen(game.services.screen);
}

// The game's own definition, when it has one, over the built-in values.
void DefineGame(Game& game) {
  LoadGameDefinition(game.services.files, game.definition, game.texts);
  game.commands.story = game.definition.story;
  if (game.definition.fromFile) game.services.host->SetTitle(game.definition.windowTitle);
}

}  // namespace

std::optional<StartPlace> ParseStartPlace(const std::string& text) {
  TextFile file{"--start", std::vector<std::uint8_t>(text.begin(), text.end())};
  StartPlace place;
  try {
    place.mapFile = ReadItem(file);
    place.section = ReadItem(file);
    place.x = ReadInteger(file);
    place.y = ReadInteger(file);
  } catch (const FatalError&) {
    return std::nullopt;
  }
  if (!AtFileEnd(file) || place.mapFile.empty() || place.section.empty()) return std::nullopt;
  if (place.section.front() != '!') place.section = "!" + place.section;
  return place;
}

void StartOnMap(Game& game, const StartPlace& place) {
  DefineGame(game);
  OpenScreen(game.services.screen);
  LoadNewGame(game);
  game.state.heroX = place.x;
  game.state.heroY = place.y;
  game.state.facing = kSouth;
  LoadMap(game, place.mapFile, place.section);
  DrawMap(game);
  try {
    ExploreMap(game);
  } catch (const BackToTitle&) {
  }
  TitleScreen(game);
}

namespace {

// The first wait, the introduction and the wait after it.
void PlayIntroduction(Game& game) {
  ShowFirstWait(game);
  RunStartScript(game, kIntroScript);
  SetTextColour(game.services.screen, 15);
  WaitForKey(game);
}

// Escape ends the waits while it lives (services.escapeSkips), however they end.
struct EscapeSkipsWhileAlive {
  explicit EscapeSkipsWhileAlive(Services& s) : services(s) { services.escapeSkips = true; }
  ~EscapeSkipsWhileAlive() { services.escapeSkips = false; }
  Services& services;
};

// The introduction. A game that asks for it lets Escape end it at any moment, the keys pressed
// during it dropped, and goes on to the title; a lost battle in it goes to the title too.
void Introduction(Game& game) {
  try {
    if (!game.definition.comforts.escapeSkipsIntroduction) return PlayIntroduction(game);
    try {
      const EscapeSkipsWhileAlive skips(game.services);
      PlayIntroduction(game);
    } catch (const EscapeSkip&) {
      ClearScreen(game.services.screen);
      SetTextColour(game.services.screen, 15);
    }
    FlushKeyboard(game.services);
  } catch (const BackToTitle&) {
    FlushKeyboard(game.services);
  }
}

}  // namespace

void RunProgram(Game& game) {
  DefineGame(game);
  // A folder that is no game fails at once, with the reason on the screen, rather than after a
  // black first wait that gives no sign.
  if (!FileExists(game.services.files, kIntroScript)) {
    Fail("cannot open file \"" + std::string(kIntroScript) + "\": " + game.services.files.gameDir.string() +
         " holds no game (a game's folder holds at least this file); name one with --game DIR");
  }
  // The host's call stack needs no reserving, and the dialog box's and the pictures' buffers are
  // sized by their owners before each use.
  OpenScreen(game.services.screen);
  ClearScreen(game.services.screen);
  Introduction(game);
  TitleScreen(game);
}

void ResumeProgram(Game& game) {
  DefineGame(game);
  OpenScreen(game.services.screen);
  if (!RestoreGame(game)) {
    ClearScreen(game.services.screen);
    Introduction(game);
    TitleScreen(game);
  }
  LoadMap(game, game.state.mapFile, game.state.mapSection);
  DrawMap(game);
  try {
    ExploreMap(game);
  } catch (const BackToTitle&) {
  }
  TitleScreen(game);
}
