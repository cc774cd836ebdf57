// Game flow: the program's start, the title screen, the way from a new or restored game into
// exploration, and the wiring of the subsystems' attached operations.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct Game;

// The introduction every game starts with; a directory that holds it is a game.
inline constexpr const char* kIntroScript = "DATA\\STARTUP\\INTRO.SPT";

// Attaches every operation that a lower subsystem reaches in a higher one.
void WireGame(Game& game);
// The start sequence: screen, the two waits for a key, the introduction, the title screen.
void RunProgram(Game& game);
[[noreturn]] void TitleScreen(Game& game);
// The title's continue entry: returns only when no saved game was restored.
void ContinueGame(Game& game, bool waitForKey);
// Where --start puts the hero: a map file (a DOS path), a map of it (its name, with or without
// the "!"), and a cell.
struct StartPlace {
  std::string mapFile;
  std::string section;
  std::int16_t x = 0, y = 0;
};
// The text of --start, "MAPFILE",SECTION,X,Y, read by the data files' item rules; empty when it
// is not four items, the last two numbers.
std::optional<StartPlace> ParseStartPlace(const std::string& text);
// Loads the new-game values and goes straight into exploration at the place, facing south.
[[noreturn]] void StartOnMap(Game& game, const StartPlace& place);
// zododuri --resume: the saved game, straight into exploration where the hero stood (no
// introduction, no title, no wipe); without one, the program's start as ever.
void ResumeProgram(Game& game);
