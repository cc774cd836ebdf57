// The new-game file: "@INIT" over any bytes.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Run(data, size, "DATA\\STARTUP\\DATINIT.DAT", [](Game& game) { LoadNewGame(game); });
  return 0;
}
