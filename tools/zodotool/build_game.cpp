// build-game: the playable tree of a game from its sources.
#include "zodotool.h"

int BuildGameCommand(const ToolArgs&) { return 0; }
