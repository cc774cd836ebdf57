#include <cstdio>
#include <exception>
#include <new>

#include "program/program.h"

// Whatever escapes the program's own handling (memory running out before the game has started,
// say) still ends in one line and status 1, never in an abort.
int main(int argc, char** argv) {
  try {
    return ZododuriMain(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("zododuri: out of memory\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zododuri: %s\n", error.what());
  }
  return 1;
}
