// The files of the new-game scaffold that `zodotool new` writes, compiled into the tool (the
// build generates scaffold_files.cpp from tools/zodotool/scaffold/ and the sample game's art).
#pragma once

#include <cstddef>
#include <span>

struct ScaffoldFile {
  const char* path;  // relative to the new game's directory, with "/"
  const unsigned char* bytes;
  std::size_t size;
};

std::span<const ScaffoldFile> ScaffoldFiles();
