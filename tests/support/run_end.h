// Test support: how a piece of the game's code run in the test's process came to its end, as the
// program would report it. The program ends through ProgramEnd (QuitGame, a closed window, an
// input script used up, --max-ticks: its status) or FatalError (a failure of the game's data:
// status 1 and its one line); anything else escapes to the test as an error of its own.
#pragma once

#include <functional>
#include <string>

#include "host/host.h"
#include "services/failure.h"

struct RunEnd {
  bool returned = false;  // the code came back to its caller
  int status = -1;        // else the exit status that ended the program
  std::string failure;    // the failure's line, for status 1 from FatalError
};

inline RunEnd RunToEnd(const std::function<void()>& run) {
  RunEnd end;
  try {
    run();
    end.returned = true;
  } catch (const ProgramEnd& programEnd) {
    end.status = programEnd.status;
  } catch (const FatalError& error) {
    end.status = 1;
    end.failure = error.message;
  }
  return end;
}
