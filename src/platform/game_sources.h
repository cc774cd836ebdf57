// A game's sources (its text data in data/ and its text art in art/, as `zodotool new` and the
// sample game keep them) against the playable tree that `zodotool build-game` makes of them:
// the one test of which a directory is, for the engine and for the tool.
#pragma once

#include <filesystem>
#include <string>

bool IsGameSources(const std::filesystem::path& dir);
// The one line that tells an author given the sources where a playable tree is needed how to
// build it: "DIR holds a game's sources, not its playable tree; build it first: ... then NEXT".
std::string BuildItFirst(const std::filesystem::path& dir, const std::string& next);
