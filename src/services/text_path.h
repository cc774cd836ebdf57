// Text and paths. The program's texts are UTF-8 (the command line, input scripts, the data's DOS
// paths, messages); a path made from a text, or shown as one, converts explicitly, so that on
// Windows, whose paths are UTF-16, a name outside ASCII stays itself. On POSIX systems both are
// the bytes as they are.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

std::filesystem::path PathOfText(std::string_view utf8);
std::string TextOfPath(const std::filesystem::path& path);
// std::fopen of a path (_wfopen on Windows, where fopen takes the ANSI code page).
std::FILE* OpenCFile(const std::filesystem::path& path, const char* mode);
