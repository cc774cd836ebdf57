/*
 * Runs a program in a child process and collects its exit status and two output streams. The
 * parent makes a temporary folder, forks, waits, and only then reads the files the child's streams
 * were sent to, so large output cannot block the child as a full pipe would. The folder is removed
 * at the end.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The child's side: its standard streams, its folder and environment, then the program.
[[noreturn]] void Exec(const ProgramCall& call, const fs::path& out, const fs::path& err) {
  const std::string input = call.input.empty() ? "/dev/null" : call.input.string();
  // Opened before the chdir below, so relative paths are taken from the test's own folder.
  const int in = open(input.c_str(), O_RDONLY);
  const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Status 126 marks a failed setup and 127 a program that could not be started. _exit leaves
  // without running the exit handlers or flushing the stream buffers copied from the test process.
  if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
  if (!call.workDir.empty() && chdir(call.workDir.c_str()) != 0) _exit(126);
  for (const auto& [name, value] : call.env) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& word : call.argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // The environment is already set, so a PATH given in the call decides where the name is looked
  // up.
  execvp(argv[0], argv.data());
  _exit(127);
}

}  // namespace

ProgramOutput RunProgramCall(const ProgramCall& call) {
  ProgramOutput result;
  if (call.argv.empty()) return result;
  char folder[] = "/tmp/zodo-run-XXXXXX";
  if (!mkdtemp(folder)) return result;
  const fs::path out = fs::path(folder) / "out", err = fs::path(folder) / "err";
  const pid_t pid = fork();
  if (pid == 0) Exec(call, out, err);
  int status = 0;
  if (pid > 0) {
    // A signal can interrupt the wait, which is then begun again.
    while (waitpid(pid, &status, 0) < 0) {
    }
    // A child killed by signal 9 gives 128 + 9 = 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadAll(out);
    result.err = ReadAll(err);
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return result;
}

ProgramOutput RunProgram(std::vector<std::string> argv) {
  return RunProgramCall({std::move(argv), {}, {}, {}});
}

std::string ZodotoolPath() { return std::string(ZODO_BINARY_DIR) + "/zodotool"; }
std::string ZododuriPath() { return std::string(ZODO_BINARY_DIR) + "/zododuri"; }

bool HaveCommand(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // Empty PATH entries are skipped.
    if (!folder.empty() && access((fs::path(folder) / name).c_str(), X_OK) == 0) return true;
  }
  return false;
}
