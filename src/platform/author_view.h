// What an author sees of the running game beside the window's picture (zododuri --trace): the
// map, the hero's cell and facing, the cell's tile, the person he faces and the named values.
// Read from the game as it stands, changing nothing in it.
#pragma once

#include <string>
#include <vector>

struct Game;

// At most this many lines of this many letters: with a margin, the host's letters fill 320 x 200.
inline constexpr std::size_t kAuthorViewLines = 24;
inline constexpr std::size_t kAuthorViewColumns = 39;

std::vector<std::string> AuthorViewLines(const Game& game);
