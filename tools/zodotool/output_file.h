// The tool's one way to write a file, so that nothing it writes lands outside the output it was
// asked for, whatever links or names the output holds.
#pragma once

#include <filesystem>
#include <string>

// Writes `bytes` to `root / relative` and returns an error text, empty on success. The folders
// between are made when missing, and each of them must lie inside `root` once its links are
// followed. A link, a folder or a device at the name itself is refused: the file is written
// beside the name and renamed onto it once complete, so it never goes through a link and a
// failed write leaves no half-written file. With an empty root, `relative` is the file's path
// as given and its folder the root.
std::string WriteOutputFile(std::filesystem::path root, std::filesystem::path relative,
                            const std::string& bytes);
// What WriteOutputFile would refuse, found before anything is written; empty when nothing.
std::string OutputProblem(std::filesystem::path root, std::filesystem::path relative);
// An indexed image in the default palette as a PNG file, written so.
std::string WritePngOutput(const std::filesystem::path& root, const std::filesystem::path& relative,
                           int width, int height, const unsigned char* pixels);
