#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "services/texts.h"

std::string InputFileTooLarge(const std::string& path, const InputFileKind& kind) {
  return OneLineText(path) + " is larger than " + std::to_string(kind.limit) + " bytes, the most for a " +
         kind.what;
}

std::string CannotReadInputFile(const std::string& path, const InputFileKind& kind, const std::string& why) {
  return "cannot read the " + std::string(kind.what) + " " + OneLineText(path) +
         (why.empty() ? "" : ": " + why);
}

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

std::string ReadInputFile(const std::string& path, const InputFileKind& kind, std::string& text) {
  std::string error;
  const InputFilePtr file = OpenInputFile(path, kind, error);
  if (!file) return error;
  text.clear();
  char block[65536];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, file.get())) > 0;) {
    text.append(block, n);
    if (text.size() > kind.limit) return InputFileTooLarge(path, kind);
  }
  if (std::ferror(file.get())) return CannotReadInputFile(path, kind, "");
  return "";
}
