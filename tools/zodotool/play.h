// zodotool play: the test-play loop. Builds a game's sources into a tree of its own, plays it in
// the window (the zododuri beside the tool), and at every file of the sources saved builds again:
// a good build puts the hero back where he stood (the game saves his place as it ends and starts
// from it, zododuri --resume), a failed build or lint is shown in the window and on standard
// error until the next save. Saves are seen by the system's notification of file changes.
#pragma once

#include <string>

struct PlayArgs {
  std::string sources;
  bool trace = false;  // the game's --trace
  std::string start;   // the first run's --start, when given: where a new game begins
};

int PlayCommand(const PlayArgs& args);

// The files an editor writes beside the one it saves (hidden files, backups, swap files, Vim's
// test of a folder): a change to one of these is no change to the game.
bool IsEditorsScratch(const std::string& name);
