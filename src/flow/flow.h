// Game flow: the program's start, the title screen, the way from a new or restored game into
// exploration, and the wiring of the subsystems' attached operations.
#pragma once

struct Game;

// Attaches every operation that a lower subsystem reaches in a higher one.
void WireGame(Game& game);
// The start sequence: screen, the two waits for a key, the introduction, the title screen.
void RunProgram(Game& game);
[[noreturn]] void TitleScreen(Game& game);
// The title's continue entry: returns only when no saved game was restored.
void ContinueGame(Game& game, bool waitForKey);
// The command line of zododuri (see design): returns the exit status.
int ZododuriMain(int argc, char** argv);
