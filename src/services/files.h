// Files. DOS paths ("DATA\SAVE.DAT") are relative to the game directory; backslashes become the
// host's separator and each part is matched case-insensitively when the exact name is absent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "services/items.h"

// The game directory and the text data files open in it.
struct Files {
  std::filesystem::path gameDir = ".";
  int openFiles = 0;
  // Told of every file read whole, as it was read (a record fingerprints the game's data).
  std::function<void(const std::string& dosPath, const std::vector<std::uint8_t>& bytes)> onRead;
};

std::filesystem::path ResolvePath(const Files& files, const std::string& dosPath);
bool FileExists(const Files& files, const std::string& dosPath);
// The whole file; a file that cannot be opened is a failure naming it.
std::vector<std::uint8_t> ReadWholeFile(const Files& files, const std::string& dosPath);
// Length in bytes; a missing file is a failure.
std::uintmax_t FileLength(const Files& files, const std::string& dosPath);

// Opens a text data file for reading items; counts against the open-file limit until closed.
struct OpenTextFile {
  OpenTextFile(Files& files, const std::string& dosPath);
  ~OpenTextFile();
  OpenTextFile(const OpenTextFile&) = delete;
  OpenTextFile& operator=(const OpenTextFile&) = delete;
  TextFile file;
  Files& files;
};

// Writes `bytes` to the DOS path so that an existing file is replaced only once the new one is
// complete and flushed. Returns false (and leaves any old file as it was) when it cannot.
bool ReplaceFile(const Files& files, const std::string& dosPath, const std::string& bytes);
