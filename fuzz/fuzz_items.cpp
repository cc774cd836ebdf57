// The item reader over any bytes: every read either returns an item or fails by FatalError.
#include <cstddef>
#include <cstdint>

#include "services/services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TextFile file;
  file.path = "FUZZ.DAT";
  file.data.assign(data + 1, data + size);
  std::uint8_t choices = data[0];
  try {
    for (int reads = 0; reads < 100000; ++reads) {
      const std::size_t before = file.pos;
      switch ((choices >> (2 * (reads % 4))) & 3) {
        case 0: ReadItem(file); break;
        case 1: ReadInteger(file); break;
        case 2: ReadFixedItem(file, 5); break;
        default: FormatRecord({ReadItem(file), ReadInteger(file)}); break;
      }
      if (file.pos <= before || file.pos > file.data.size()) __builtin_trap();
    }
  } catch (const FatalError&) {
  }
  return 0;
}
