// Files. DOS paths ("DATA\SAVE.DAT") are relative to the game directory; backslashes become the
// host's separator and each part is matched case-insensitively when the exact name is absent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "services/items.h"

// The game directory and the text data files open in it.
struct Files {
  std::filesystem::path gameDir = ".";
  int openFiles = 0;
  // Where the saved game lives when the game directory cannot be written (an installed game):
  // `saveFile` names it as the game does ("DATA\SAVE.DAT") and `saveFolder` is the player's
  // folder that holds it under its own name. Reading it finds the folder's file once there is
  // one, else the game's own; writing it goes to the folder (ReplaceSavedFile). Empty: the saved
  // game is in the game directory, as always.
  std::string saveFile;
  std::filesystem::path saveFolder;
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
// ReplaceFile for a file the game saves: in the save folder when `dosPath` is the saved game
// that lives there (the folder is made when first needed), else at the DOS path.
bool ReplaceSavedFile(const Files& files, const std::string& dosPath, const std::string& bytes);
