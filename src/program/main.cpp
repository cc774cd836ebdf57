#include <cstdio>
#include <exception>
#include <new>

#include "platform/program_start.h"
#include "program/program.h"

// Whatever escapes the program's own handling (memory running out before the game has started,
// say) still ends in one line and status 1, never in an abort.
int main(int argc, char** argv) {
  try {
    PrepareStandardStreams();
    ProgramArguments arguments(argc, argv);
    return ZododuriMain(arguments.Count(), arguments.Values());
  } catch (const std::bad_alloc&) {
    std::fputs("zododuri: out of memory\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zododuri: %s\n", error.what());
  }
  return 1;
}
