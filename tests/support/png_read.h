// Test support: the colour indices of an 8-bit indexed PNG (map2png's, a SHOT's), row by row.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// Empty when the file cannot be read or is not 8-bit indexed.
std::vector<std::uint8_t> ReadPngIndices(const std::filesystem::path& path, int& width, int& height);
std::vector<std::uint8_t> ReadPngIndices(const std::filesystem::path& path);
