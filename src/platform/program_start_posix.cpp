// The program's start on POSIX systems: argv is already the system's bytes, and the program's
// own file is /proc/self/exe.
#include <system_error>

#include "platform/program_start.h"

ProgramArguments::ProgramArguments(int argc, char** argv) : texts(argv, argv + argc) { PointAtTexts(); }

void PrepareStandardStreams() {}

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}
