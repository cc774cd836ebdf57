/*
 * Judges by directory names alone, without opening a file, and words the hint for an author.
 */
#include "platform/game_sources.h"

namespace fs = std::filesystem;

// Where the file system ignores case, data also matches DATA, so a directory that holds DATA/FONT
// is ruled out.
bool IsGameSources(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir / "data", ec) && fs::is_directory(dir / "art", ec) &&
         !fs::is_directory(dir / "DATA" / "FONT", ec);
}

std::string BuildItFirst(const fs::path& dir, const std::string& next) {
  return dir.string() +
         " holds a game's sources, not its playable tree; build it first: zodotool build-game " +
         dir.string() + " OUT, then " + next;
}
