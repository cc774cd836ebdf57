// Opening a file the player or the author names, on POSIX systems: open(2) without waiting.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/input_file.h"

InputFilePtr OpenInputFile(const std::string& path, const InputFileKind& kind, std::string& error) {
  InputFilePtr file(nullptr, std::fclose);
  // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting for one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = CannotReadInputFile(path, kind, std::strerror(errno));
    return file;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = CannotReadInputFile(path, kind, "not a regular file");
    return file;
  }
  if (static_cast<std::uintmax_t>(st.st_size) > kind.limit) {
    ::close(fd);
    error = InputFileTooLarge(path, kind);
    return file;
  }
  // A regular file never blocks; reads go on as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file.reset(::fdopen(fd, "rb"));
  if (!file) {
    ::close(fd);
    error = CannotReadInputFile(path, kind, "");
  }
  return file;
}
