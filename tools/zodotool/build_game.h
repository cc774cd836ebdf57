// build-game: the playable tree of a game (OUT/DATA/...) from its sources (SRC/data, SRC/art).
#pragma once

#include <filesystem>
#include <string>

// Builds the tree; returns an error text naming the file, empty on success. Converted line ends
// are reported on standard output, one line a file.
std::string BuildGame(const std::filesystem::path& src, const std::filesystem::path& out);
