// Files the player or the author names for the program or the tool to read (a settings file, a
// record, a picture): opened without waiting, so that a FIFO or a device named by mistake is
// refused at once instead of blocking the start or streaming without end, and read no further
// than a limit far above any real file of the kind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// `what` names the kind of file in the messages ("record", "settings file").
struct InputFileKind {
  const char* what;
  std::uintmax_t limit;  // the most bytes it may hold
};

using InputFilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Opens `path` for reading when it is a regular file of at most the kind's limit; else a null
// file and `error` says why in one line that names it.
InputFilePtr OpenInputFile(const std::string& path, const InputFileKind& kind, std::string& error);
// The whole file in `text`, by OpenInputFile's rules (a file that grows past the limit while it
// is read is refused too); returns the error, or "" when it was read.
std::string ReadInputFile(const std::string& path, const InputFileKind& kind, std::string& text);
// The messages, for a reader that reads on by itself: the file is larger than the kind's limit;
// it cannot be read (`why` may be empty).
std::string InputFileTooLarge(const std::string& path, const InputFileKind& kind);
std::string CannotReadInputFile(const std::string& path, const InputFileKind& kind, const std::string& why);
// The next byte of a file that one thread reads, or EOF: without the stream's lock where the
// system has such a call (Windows has none by that name).
inline int NextByte(std::FILE* file) {
#ifdef _WIN32
  return std::getc(file);
#else
  return getc_unlocked(file);
#endif
}
