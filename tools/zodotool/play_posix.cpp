// zodotool play: the sources are built into a folder of the tool's own (a fresh tree each time,
// so the game still playing never reads a half-written file), the game runs as a child process,
// and inotify says when a file of the sources is written or moved into place. The game's side is
// an option of zododuri: --resume starts from the saved game of --save-dir and saves the hero's
// place there when it is asked to end (SIGUSR1), so a rebuild goes on where he stood.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

#include "backends/sdl/sdl_host.h"
#include "build_game.h"
#include "lint.h"
#include "platform/fatal_screen.h"
#include "platform/game_sources.h"
#include "platform/player_folders.h"
#include "platform/settings.h"
#include "play.h"
#include "services/texts.h"

namespace fs = std::filesystem;

namespace {

// An editor saves in a few steps (a new file, a rename, its mode): the build waits until the
// sources have been quiet this long, and at most this many waits.
constexpr int kQuietMs = 60;
constexpr int kMostQuietWaits = 20;
// A game asked to end saves and goes at once; one that does not is killed after this.
constexpr int kEndMs = 5000;
// What inotify reports of a watched folder that the build cares about.
constexpr std::uint32_t kChanges = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;

// A process the loop started: the game, or the window that shows a failed build.
struct Child {
  pid_t pid = -1;
  int fd = -1;  // readable once the process has ended (pidfd)
  bool game = false;
};

int EndStatus(Child& child) {
  int status = 0;
  waitpid(child.pid, &status, 0);
  if (child.fd >= 0) close(child.fd);
  child = Child{};
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Asks the child to end (the game keeps the hero's place as it goes) and waits for it. The
// failure's window holds nothing to keep.
void End(Child& child) {
  if (child.pid < 0) return;
  kill(child.pid, child.game ? SIGUSR1 : SIGKILL);
  pollfd ended{child.fd, POLLIN, 0};
  if (child.fd >= 0 && poll(&ended, 1, kEndMs) == 0) kill(child.pid, SIGKILL);
  EndStatus(child);
}

Child Started(pid_t pid, bool game) {
  return Child{pid, static_cast<int>(syscall(SYS_pidfd_open, pid, 0)), game};
}

Child StartGame(const std::vector<std::string>& args, const sigset_t& mask) {
  const pid_t pid = fork();
  if (pid == 0) {
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    std::fprintf(stderr, "zodotool play: cannot run %s\n", args[0].c_str());
    _exit(127);
  }
  return Started(pid, true);
}

// The failure in a window of its own, as the game shows its own failures, until the loop ends it
// or the author closes it.
Child ShowFailure(const std::string& message, const sigset_t& mask) {
  const pid_t pid = fork();
  if (pid == 0) {
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    try {
      SdlOptions options;
      const fs::path settings = DefaultSettingsPath();
      if (!settings.empty()) options.settings = ReadSettingsFile(settings, true, std::cerr);
      options.scale = options.settings.scale;
      options.mute = true;
      options.title = "zodotool play: the build failed";
      const std::unique_ptr<Host> host = MakeSdlHost(options);
      const Frame frame = FatalMessageFrame(Frame{}, message);
      for (;;) host->ShowFatal(frame);  // a key does not take the failure away
    } catch (const ProgramEnd&) {
      _exit(0);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "zodotool play: %s\n", OneLineText(error.what()).c_str());
      _exit(1);
    }
  }
  return Started(pid, false);
}

// The folders of the sources under watch, by inotify's watch number.
struct Watch {
  int fd = -1;
  std::map<int, fs::path> folders;
};

void WatchTree(Watch& watch, const fs::path& folder) {
  const int number = inotify_add_watch(watch.fd, folder.c_str(), kChanges | IN_ONLYDIR | IN_DONT_FOLLOW);
  if (number < 0) return;
  watch.folders[number] = folder;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) WatchTree(watch, it->path());
  }
}

// Reads what inotify has; true when a file of the game's sources changed.
bool ReadChanges(Watch& watch) {
  alignas(inotify_event) char buffer[16384];
  bool changed = false;
  for (ssize_t length; (length = read(watch.fd, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      at += sizeof(inotify_event) + event->len;
      const std::string name = event->len ? event->name : "";
      if (event->mask & IN_Q_OVERFLOW) changed = true;
      if (event->mask & IN_IGNORED) {
        watch.folders.erase(event->wd);
      } else if (event->mask & IN_ISDIR) {
        const auto folder = watch.folders.find(event->wd);
        if ((event->mask & (IN_CREATE | IN_MOVED_TO)) && folder != watch.folders.end()) {
          WatchTree(watch, folder->second / name);
        }
        changed = changed || !(event->mask & IN_CREATE);
      } else if (!(event->mask & IN_CREATE) && !IsEditorsScratch(name)) {
        changed = true;
      }
    }
  }
  return changed;
}

void WaitForQuiet(Watch& watch) {
  pollfd more{watch.fd, POLLIN, 0};
  for (int i = 0; i < kMostQuietWaits && poll(&more, 1, kQuietMs) > 0; ++i) ReadChanges(watch);
}

// The build of the sources into `tree`, then its lint: the problems, none when it can be played.
std::vector<std::string> BuildProblems(const fs::path& sources, const fs::path& tree) {
  if (const std::string error = BuildGame(sources, tree); !error.empty()) return {error};
  return LintGame(tree);
}

std::string Lines(const std::vector<std::string>& lines, const char* between) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : between) + line;
  return text;
}

// The loop's state: the tree that is played, the process that shows it.
struct Play {
  fs::path sources, engine, work, tree;
  bool trace = false;
  std::string start;  // until the game has run once
  int builds = 0;
  Child child;
  sigset_t mask{};  // the signals as they were, for the children
};

void BuildAndPlay(Play& play) {
  const fs::path next = play.work / ("build-" + std::to_string(++play.builds));
  const std::vector<std::string> problems = BuildProblems(play.sources, next);
  End(play.child);
  if (!problems.empty()) {
    std::fprintf(stderr,
                 "zodotool play: the build of %s failed; the game goes on when a file is saved again:\n%s\n",
                 play.sources.string().c_str(), Lines(problems, "\n").c_str());
    play.child = ShowFailure(
        "zodotool play: " + Lines(problems, " / ") + " -- the game goes on when a file is saved again",
        play.mask);
    std::error_code ec;
    fs::remove_all(next, ec);
    return;
  }
  std::error_code ec;
  if (!play.tree.empty()) fs::remove_all(play.tree, ec);
  play.tree = next;
  std::vector<std::string> args = {play.engine.string(),          "--game",  play.tree.string(), "--save-dir",
                                   (play.work / "save").string(), "--resume"};
  if (play.trace) args.push_back("--trace");
  if (!play.start.empty()) args.insert(args.end(), {"--start", play.start});
  play.start.clear();
  play.child = StartGame(args, play.mask);
  std::fprintf(stderr, "zodotool play: built %s; playing\n", play.sources.string().c_str());
}

// Until the author is done: the game (or the failure's window) closed, or a signal to the tool.
int RunLoop(Play& play, Watch& watch, int signals) {
  BuildAndPlay(play);
  for (;;) {
    pollfd fds[3] = {{watch.fd, POLLIN, 0}, {signals, POLLIN, 0}, {play.child.fd, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) continue;
    if (fds[1].revents) {
      signalfd_siginfo taken;  // read, so that it is not delivered when the mask is given back
      [[maybe_unused]] const ssize_t length = read(signals, &taken, sizeof taken);
      return 0;
    }
    if (fds[2].revents) {
      const bool game = play.child.game;
      const int status = EndStatus(play.child);
      if (!game || status != 1) return status;
      std::fprintf(stderr, "zodotool play: the game failed (above); it starts again at the next save\n");
    }
    if (fds[0].revents && ReadChanges(watch)) {
      WaitForQuiet(watch);
      BuildAndPlay(play);
    }
  }
}

fs::path ToolFolder() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

}  // namespace

bool IsEditorsScratch(const std::string& name) {
  auto endsWith = [&](const std::string& tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  return name.empty() || name.front() == '.' || name.front() == '#' || endsWith("~") || endsWith(".swp") ||
         endsWith(".swx") || name == "4913";
}

int PlayCommand(const PlayArgs& args) {
  Play play;
  play.sources = args.sources;
  play.trace = args.trace;
  play.start = args.start;
  if (!IsGameSources(play.sources)) {
    std::fprintf(stderr,
                 "zodotool play: %s is not a game's sources (data/ and art/, as zodotool new writes them)\n",
                 OneLineText(args.sources).c_str());
    return 2;
  }
  play.engine = ToolFolder() / "zododuri";
  if (access(play.engine.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "zodotool play: no zododuri beside zodotool in %s; build or install both\n",
                 ToolFolder().string().c_str());
    return 1;
  }
  std::string work = (fs::temp_directory_path() / "zodotool-play-XXXXXX").string();
  if (!mkdtemp(work.data())) {
    std::fprintf(stderr, "zodotool play: cannot make a folder for the builds in %s\n",
                 fs::temp_directory_path().string().c_str());
    return 1;
  }
  play.work = work;
  std::error_code made;
  fs::create_directory(play.work / "save", made);
  // The tool's signals come as readings, so it ends the game and clears its folder before going.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  sigprocmask(SIG_BLOCK, &ending, &play.mask);
  const int signals = signalfd(-1, &ending, SFD_CLOEXEC);
  Watch watch;
  watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  int status = 1;
  if (signals < 0 || watch.fd < 0) {
    std::fprintf(stderr, "zodotool play: the system's notification of changed files is not available\n");
  } else {
    WatchTree(watch, play.sources / "data");
    WatchTree(watch, play.sources / "art");
    status = RunLoop(play, watch, signals);
  }
  End(play.child);
  for (int fd : {signals, watch.fd}) {
    if (fd >= 0) close(fd);
  }
  std::error_code ec;
  fs::remove_all(play.work, ec);
  sigprocmask(SIG_SETMASK, &play.mask, nullptr);
  return status;
}
