// Opening a file the player or the author names, on Windows: the UTF-8 name as a wide path, and
// a device (CON, NUL, a serial port) or a pipe refused as no regular file, whatever its name.
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/input_file.h"
#include "services/text_path.h"

InputFilePtr OpenInputFile(const std::string& path, const InputFileKind& kind, std::string& error) {
  InputFilePtr file(OpenCFile(PathOfText(path), "rb"), std::fclose);
  if (!file) {
    error = CannotReadInputFile(path, kind, std::strerror(errno));
    return file;
  }
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.get())));
  LARGE_INTEGER size{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
    file.reset();
    error = CannotReadInputFile(path, kind, "not a regular file");
    return file;
  }
  if (static_cast<std::uintmax_t>(size.QuadPart) > kind.limit) {
    file.reset();
    error = InputFileTooLarge(path, kind);
  }
  return file;
}
