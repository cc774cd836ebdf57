// What the files service asks of the system, one implementation for each kind of system
// (system_files_posix.cpp, system_files_windows.cpp): a data file opened for reading, and a file
// replaced whole (ReplaceHostFile). Only the files service uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// A file open for reading; closed when the record goes.
struct OpenedFile {
  std::intptr_t handle = -1;
  std::uintmax_t size = 0;
  bool regular = false;  // a plain file, not a directory, device or pipe
  // Which file it is and its last changes, to tell a file read before from one put in its place
  // or changed: the volume and the file's number on it, and nanosecond times (Windows counts in
  // hundreds of nanoseconds).
  std::uint64_t device = 0, inode = 0;
  std::int64_t modified = 0, changed = 0;
  OpenedFile() = default;
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  ~OpenedFile();
};

// Opens first and then looks at what was opened, so nothing swapped in between is read; the open
// does not wait, so a FIFO or device in a file's place cannot hang it. False when it cannot open.
bool OpenForReading(const std::filesystem::path& path, OpenedFile& opened);
// Up to `size` bytes; 0 at the end of the file, -1 when reading fails.
long long ReadSome(const OpenedFile& opened, void* data, std::size_t size);
// The path with every link followed, by the system's one call for it (realpath); empty where it
// cannot tell (a path that is not there) or has no such call (Windows).
std::filesystem::path RealPath(const std::filesystem::path& path);
// True for the names of the new files that a replacement of `name` makes ("NAME.NEW-PID-COUNT")
// or that earlier versions made ("NAME.NEW"), which a replacement removes when a killed save
// left them; no other name, so that a player's own files stay. (ReplaceHostFile, in
// services/files.h, is the system's part too.)
bool IsNewFileName(const std::string& entryName, const std::string& name);
