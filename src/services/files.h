// Files. DOS paths ("DATA\SAVE.DAT") are relative to the game directory; backslashes become the
// host's separator and each part is matched case-insensitively when the exact name is absent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/items.h"

// A map file as it was last read, with its headings (the game reads its map file again and again,
// from the start, for the grid, the tiles, the exits, the encounters and the people). It is used
// again while the file on disk is the same one, unchanged: the same name, device and inode, size,
// and modification and change times.
struct KeptFile {
  std::string dosPath;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modified = 0, changed = 0;  // nanoseconds
  std::vector<std::uint8_t> data;
  std::shared_ptr<const HeadingEnds> headings;
};

// The game directory and the text data files open in it.
struct Files {
  std::filesystem::path gameDir = ".";
  int openFiles = 0;
  // Told of every file read whole, as it was read, and of a kept map file at every opening (a
  // record fingerprints the game's data).
  std::function<void(const std::string& dosPath, const std::vector<std::uint8_t>& bytes)> onRead;
  // Where the saved game lives when the game directory cannot be written (an installed game):
  // `saveFile` names it as the game does ("DATA\SAVE.DAT") and `saveFolder` is the player's
  // folder that holds it under its own name. Reading it finds the folder's file once there is
  // one, else the game's own; writing it goes to the folder (ReplaceSavedFile). Empty: the saved
  // game is in the game directory, as always.
  std::string saveFile;
  std::filesystem::path saveFolder;
  KeptFile keptMap;  // the map file read last
  // The saved game is the folder's file only: until one is written there, there is none (a save
  // slot of its own), rather than the game's own.
  bool saveFolderOnly = false;
};

// The most a data file of a kind may hold. Far above any real game's files, it keeps a mistaken
// or hostile file (a gigabyte, an endless device) from being read into memory whole.
struct SizeLimit {
  std::uintmax_t bytes;
  const char* kind;  // for the message
};
inline constexpr SizeLimit kScriptOrMapLimit{16u << 20, "script or map file"};
inline constexpr SizeLimit kSmallDataLimit{1u << 20, "enemy, new-game or saved-game file"};

// The host path of a DOS path, each part matched as above; no check (see GamePath).
std::filesystem::path ResolvePath(const Files& files, const std::string& dosPath);
// The rules that keep a DOS path inside the game directory on every system, for the game and
// for every tool that writes into a game: why the path would leave it, or "" when it stays.
// A ".." part may go back up only as far as the game directory; a path that begins with two
// separators (a share, "\\.\" devices), a part holding ":" (a drive letter, a stream) and a
// part that names a device (CON, PRN, AUX, NUL, COM1, LPT1 ..., with or without an extension)
// are refused. The text is the failure's one line.
std::string PathProblem(const std::string& dosPath);
// The host path of a DOS path the game opens: a failure when PathProblem finds one, when the
// path is empty, or when it resolves through links to a place outside the game directory (a
// link inside it is fine).
std::filesystem::path GamePath(const Files& files, const std::string& dosPath);
bool FileExists(const Files& files, const std::string& dosPath);
// The whole file. A path that leaves the game directory (GamePath), a file that cannot be
// opened or is no regular file, and one larger than `limit` are failures naming it.
std::vector<std::uint8_t> ReadWholeFile(const Files& files, const std::string& dosPath,
                                        SizeLimit limit = kScriptOrMapLimit);
// The file's first `count` bytes (all of it when shorter); failures as ReadWholeFile.
std::vector<std::uint8_t> ReadFileStart(const Files& files, const std::string& dosPath, std::size_t count);
// Length in bytes; failures as ReadWholeFile.
std::uintmax_t FileLength(const Files& files, const std::string& dosPath);

// Opens a text data file for reading items; counts against the open-file limit until closed.
// A map file (KeepMap) is opened and checked as every file is, but its bytes are read only when
// they are not kept already (Files::keptMap); they are told to `onRead` at every opening all the
// same, as the game observes them each time, and it knows its headings (SkipToKnownHeading).
struct KeepMap {};
struct OpenTextFile {
  OpenTextFile(Files& files, const std::string& dosPath, SizeLimit limit = kScriptOrMapLimit);
  OpenTextFile(Files& files, const std::string& dosPath, KeepMap);
  ~OpenTextFile();
  OpenTextFile(const OpenTextFile&) = delete;
  OpenTextFile& operator=(const OpenTextFile&) = delete;
  TextFile file;
  Files& files;
};

// Writes `bytes` to the DOS path so that an existing file is replaced only once the new one is
// complete and synced, keeping the old file's permissions. The new file has a name of its own
// that no other file or link had, and the directory is locked while it is written, so two games
// saving at once each leave a complete file. Returns false (and leaves any old file as it was)
// when it cannot.
bool ReplaceFile(const Files& files, const std::string& dosPath, const std::string& bytes);
// ReplaceFile for a host path that the caller has checked; false with errno telling why. Not
// `synced`, the file and the rename are left to the system's own pace and no stale new file is
// looked for: the author's tool writes its many outputs so, as a compiler does.
bool ReplaceHostFile(const std::filesystem::path& target, const std::string& bytes, bool synced);

#ifndef _WIN32
#include <sys/types.h>
// The system calls by which ReplaceFile writes, syncs and renames: a seam for the tests, so that a
// full disk or a failing sync can be shown without one, and for the web host, whose sync stores
// the browser's copy of the files.
struct ReplaceFileCalls {
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  int (*fsync)(int fd);
  int (*renameat)(int fromDir, const char* from, int toDir, const char* to);
};
ReplaceFileCalls& ReplaceFileSystemCalls();
#endif
// ReplaceFile for a file the game saves: in the save folder when `dosPath` is the saved game
// that lives there (the folder is made when first needed), else at the DOS path.
bool ReplaceSavedFile(const Files& files, const std::string& dosPath, const std::string& bytes);
