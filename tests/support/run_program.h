// Test support: the one way a test runs a program in a process of its own (zodotool, zododuri,
// Tiled, dpkg ...): no shell, so no word of the call is ever read as shell syntax; standard output
// and standard error captured apart. In-process runs of zododuri are FixtureGame::Run and
// RunInProcess (support/fixture.h).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct ProgramCall {
  std::vector<std::string> argv;                         // argv[0]: a path, or a name looked up in PATH
  std::filesystem::path workDir;                         // empty: the test's own
  std::filesystem::path input;                           // standard input from this file; empty: /dev/null
  std::vector<std::pair<std::string, std::string>> env;  // set in the child, beside the rest
};

struct ProgramOutput {
  int status = -1;  // the exit status; 128 + the signal's number when a signal ended it
  std::string out, err;
};

ProgramOutput RunProgramCall(const ProgramCall& call);
// The same with nothing but the words.
ProgramOutput RunProgram(std::vector<std::string> argv);
// The programs of this build tree.
std::string ZodotoolPath();
std::string ZododuriPath();
// Whether a command of that name is on PATH (to skip a test of a missing optional program).
bool HaveCommand(const std::string& name);
