// Pacing, processor use and memory of the game in a real SDL window (run it under Xvfb through
// bench/measure-pacing). Two modes:
//
//   zodo_pacing first-frame   the time from the process's launch (ZODO_LAUNCH_NS, the realtime
//                             clock in nanoseconds, taken by the shell just before it) to the
//                             first frame presented in the window
//   zodo_pacing waits         the opening time of the audio device; DelayTicks(18) against the
//                             clock's ideal; the tune; then a small game played by keys sent on
//                             a timeline: in each kind of wait the processor time of all the
//                             process's threads and their wake-ups (voluntary context switches)
//                             a second, the lateness of every exploration and title pass against
//                             its tick, and the peak memory; then the floors in the same
//                             process: blocked in SDL's event wait, asleep until each tick, a
//                             bare loop of one-millisecond polls
//   zodo_pacing walk SCALE    the hero walking on a held arrow key in a window of SCALE times
//                             320 x 240, and beside it the floor: the copy of that window's
//                             picture to the screen, as often as the walk changed it
//
// Keys reach the game as the window system would send them (SimulateKey from SDL's timer
// thread); the game runs on the main thread exactly as zododuri runs it.
#include <poll.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/sdl_host.h"
#include "backends/sdl/sdl_simulate.h"
#include "backends/sdl/sdl_speaker.h"
#include "flow/flow.h"
#include "support/fixture.h"
#include "support/map_grid.h"
#include "support/run_end.h"
#include "world/game.h"

namespace {

double ClockSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Processor time and wake-ups (voluntary context switches: each is a sleep that ended) of the
// whole process, every thread that ever ran in it included, or of the calling thread.
struct Usage {
  double cpu = 0;
  long wakeups = 0;
};
Usage ProcessUsage() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return {ClockSeconds(CLOCK_PROCESS_CPUTIME_ID), r.ru_nvcsw};
}
Usage ThreadUsage() {
  rusage r{};
  getrusage(RUSAGE_THREAD, &r);
  return {ClockSeconds(CLOCK_THREAD_CPUTIME_ID), r.ru_nvcsw};
}

double RealtimeSeconds() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

using Steady = std::chrono::steady_clock;

double Since(Steady::time_point start) {
  return std::chrono::duration<double>(Steady::now() - start).count();
}

// A line of /proc/self/status in kilobytes ("VmHWM", the peak resident memory; "RssAnon", the
// memory of the process's own; "RssFile", pages of mapped files, the libraries' code among them).
double StatusMegabytes(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024;
  }
  return -1;
}

// Passes everything to the window's host and notes the moment of every keyboard poll (on the
// game's own clock) and of the first frame shown.
class MeasuringHost final : public Host, public InputSource {
 public:
  explicit MeasuringHost(std::unique_ptr<Host> inner) : inner_(std::move(inner)) {}

  std::vector<double> polls;
  bool endAtFirstFrame = false;
  double firstFrameRealtime = 0;
  // When each changed frame was handed over (steady clock).
  std::vector<Steady::time_point> changedFrames;

  void Show(const Frame& frame) override {
    if (frame != last_) changedFrames.push_back(Steady::now());
    last_ = frame;
    inner_->Show(frame);
    if (firstFrameRealtime == 0) {
      firstFrameRealtime = RealtimeSeconds();
      if (endAtFirstFrame) throw ProgramEnd{0};
    }
  }
  void PumpEvents(KeyBuffer& keys) override { inner_->PumpEvents(keys); }
  void OnKeyPoll(KeyBuffer&) override { polls.push_back(inner_->Now()); }
  bool HostGivesAllKeys() const override { return true; }
  void IdleWait(KeyBuffer& keys, double clockChange, PollLoop loop) override {
    inner_->IdleWait(keys, clockChange, loop);
  }
  double Now() override { return inner_->Now(); }
  void SleepUntil(double seconds, KeyBuffer& keys) override { inner_->SleepUntil(seconds, keys); }
  void Sound(double hz, double seconds, KeyBuffer& keys) override { inner_->Sound(hz, seconds, keys); }
  void ShowFatal(const Frame& screen) override { inner_->ShowFatal(screen); }

 private:
  std::unique_ptr<Host> inner_;
  Frame last_{};
};

SdlOptions WindowOptions(int scale = 2) {
  SdlOptions options;
  options.scale = scale;
  options.mute = std::getenv("ZODO_MUTE") != nullptr;
  // Speech on, with the built-in voice: its thread lives in this process and sleeps until a line.
  options.settings.speech = std::getenv("ZODO_SPEAK") != nullptr;
  options.settings.voice = VoiceChoice::BuiltIn;
  return options;
}

// A game with every kind of wait: the two key waits of the start, a delay in the introduction,
// the title menu, a map to explore with a person who starts a battle, and the status menu.
void WriteGame(const FixtureGame& g) {
  g.AddFont();
  g.WriteIntro("@DELAY-A,73");  // four seconds
  g.WriteText("DATA\\STARTUP\\TITLE.SPT", "!STARTSCRIPT\n@WRITE,10,12,\"NEW GAME\"\n!ENDSCRIPT\n");
  g.WriteSolidImage("DATA\\STARTUP\\CURSOR.SPR", 10, 9, 14);
  g.WriteText("DATA\\STARTUP\\DIBEGIN.SPT",
              "!STARTSCRIPT\n@INIT\n@INITMAP,DATA\\MAPS\\WORLD.MAP,MEADOW\n@DRAWMAP\n!ENDSCRIPT\n");
  g.WriteText("DATA\\STARTUP\\DATINIT.DAT",
              "30,30\n10,10\n12,7\n9,3,5,5\nNORTH\n\"COKE\",\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n");
  g.WriteSolidImage("DATA\\TILES\\GRASS.TIL", 16, 16, 2);
  for (const char* facing : {"NORTH", "EAST", "SOUTH", "WEST"}) {
    const std::string base = std::string("DATA\\SPRITES\\JON") + facing;
    g.WriteMaskedPair(base + ".SPR", base + ".MSK", 16, 16, std::vector<std::uint8_t>(256, 50));
  }
  const std::string grid = MapGridText(-1);
  g.WriteText("DATA\\MAPS\\WORLD.MAP",
              "!TILESET\n-1,DATA\\TILES\\GRASS.TIL\n!MEADOW\n" + grid +
                  "!FIGHTING,0\n!NORTH,\"\"\n!EAST,\"\"\n!SOUTH,\"\"\n!WEST,\"\"\n"
                  "!NPC\n!NPSCRIPT,5,4\n@FIGHT,DATA\\ENEMY\\SLIME.ENM\n!ENDSCRIPT\n#NPC\n");
  g.WriteText(
      "DATA\\ENEMY\\SLIME.ENM",
      "!GRAPHIC\nDATA\\ENEMY\\SLIME.IMG\n!NAME\nSLIME\n!HP\n9,9\n!SP\n0,0\n!ATK\n1\n!DEF\n0\n!AGL\n0\n"
      "!SKL\n1\n!ITMLV\n1\n");
  g.WriteSolidImage("DATA\\ENEMY\\SLIME.IMG", 65, 65, 10);
  g.WriteSolidImage("DATA\\SPRITES\\COKE.BAN", 32, 32, 6);
}

struct Window {
  Window(const char* what, double start, double end) : wait(what), from(start), to(end) {}
  const char* wait;
  double from, to;  // seconds after the start of the game
  Usage used;       // in the window, the measuring thread's own left out
  double wall = 0;
};

void PrintHeader() { std::printf("%-32s %8s %12s\n", "wait", "% core", "wake-ups/s"); }
void PrintWindow(const Window& w) {
  // Without the measuring thread's own time a process that did nothing may come out a hair below.
  const double cpu = std::max(0.0, w.used.cpu);
  std::printf("%-32s %7.3f%% %12.1f\n", w.wait, 100 * cpu / w.wall, w.used.wakeups / w.wall);
}

// Measures the process in each window of `windows` (seconds after `start`) from a thread of its
// own, which leaves its own processor time and wake-ups out.
std::thread MeasureWindows(std::vector<Window>& windows, Steady::time_point start) {
  return std::thread([&windows, start] {
    for (Window& w : windows) {
      std::this_thread::sleep_until(start + std::chrono::duration<double>(w.from));
      const Usage process = ProcessUsage(), self = ThreadUsage();
      const double wallFrom = Since(start);
      std::this_thread::sleep_until(start + std::chrono::duration<double>(w.to));
      const Usage processEnd = ProcessUsage(), selfEnd = ThreadUsage();
      w.wall = Since(start) - wallFrom;
      w.used.cpu = (processEnd.cpu - process.cpu) - (selfEnd.cpu - self.cpu);
      w.used.wakeups = (processEnd.wakeups - process.wakeups) - (selfEnd.wakeups - self.wakeups);
    }
  });
}

struct KeyAt {
  double at;
  const char* key;
};

// The tick boundary at or before t, and how late t is after it.
double Lateness(double t) { return t - std::floor(t / kTickSeconds) * kTickSeconds; }

void MeasureDelay(Host& host) {
  auto game = std::make_unique<Game>();
  game->services.host = &host;
  OpenScreen(game->services.screen);
  ShowScreen(game->services);
  std::vector<double> errors;
  for (int i = 0; i < 10; ++i) {
    const double start = host.Now();
    DelayTicks(*game, 18);
    const double end = host.Now();
    const double ideal = (std::floor(start / kTickSeconds) + 18) * kTickSeconds;
    errors.push_back((end - ideal) * 1000);
  }
  const auto [low, high] = std::minmax_element(errors.begin(), errors.end());
  double sum = 0;
  for (double e : errors) sum += e;
  std::printf("DelayTicks(18), 10 times: ends %.3f ms after the ideal on average (%.3f to %.3f ms)\n",
              sum / errors.size(), *low, *high);
}

void Report(const char* what, const std::vector<double>& lateMs) {
  if (lateMs.empty()) {
    std::printf("%s: no passes seen\n", what);
    return;
  }
  std::vector<double> sorted = lateMs;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double v : sorted) sum += v;
  std::printf("%s, %zu passes: poll %.3f ms after its tick on average, median %.3f, max %.3f ms\n", what,
              sorted.size(), sum / sorted.size(), sorted[sorted.size() / 2], sorted.back());
}

// The first tone after a silence waits for the device to open: SDL_OpenAudioDevice with its
// thread started, and then until the device has taken the tone's first samples.
void MeasureDeviceOpen() {
  Speaker speaker;
  StartSpeaker(speaker);
  if (!speaker.available) {
    std::printf("no audio device\n");
    return;
  }
  std::vector<double> opening, taking;
  for (int i = 0; i < 10; ++i) {
    const Steady::time_point start = Steady::now();
    if (!OpenSpeakerDevice(speaker, 0)) {
      std::printf("the audio device cannot be opened\n");
      break;
    }
    opening.push_back(1000 * Since(start));
    QueueTone(speaker, 440, 0.5, 0, 0);
    // The device starts as the tone is queued, so it may have taken samples already.
    const double queued = (speaker.latency + 0.5) * speaker.rate * sizeof(std::int16_t) - 16;
    while (SDL_GetQueuedAudioSize(speaker.device) >= queued && Since(start) < 1) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    taking.push_back(1000 * Since(start));
    ReleaseSpeakerWhenSilent(speaker, 1e9);
    // The game opens the device again only after seconds of silence: the closing (which waits
    // for the device's thread) is long done then.
    if (speaker.closing.joinable()) speaker.closing.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::string driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "no";
  StopSpeaker(speaker);
  if (opening.empty()) return;
  std::sort(opening.begin(), opening.end());
  std::sort(taking.begin(), taking.end());
  std::printf(
      "audio device (%s driver), 10 openings: open in %.3f ms (median; %.3f to %.3f), first samples "
      "taken %.3f ms after the call (median; %.3f to %.3f)\n",
      driver.c_str(), opening[opening.size() / 2], opening.front(), opening.back(), taking[taking.size() / 2],
      taking.front(), taking.back());
}

// The first lines of the game's theme (about 5.8 s), measured from its second to its fifth.
Window MeasureTune(Host& host) {
  auto game = std::make_unique<Game>();
  game->services.host = &host;
  OpenScreen(game->services.screen);
  ShowScreen(game->services);
  std::vector<Window> windows = {{"tune (@MUSIC)", 1.0, 4.0}};
  const Steady::time_point start = Steady::now();
  std::thread sampler = MeasureWindows(windows, start);
  for (int line = 0; line < 3; ++line) PlayMusic(game->services, kThemeMusic[line]);
  sampler.join();
  // Long enough a silence for the speaker to release its device before the game starts.
  host.SleepUntil(host.Now() + 2.5, game->services.keys);
  return windows.front();
}

const char* RendererName() {
  SDL_RendererInfo info;
  SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(1));
  return renderer && SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "no";
}

// A bare loop of poll(NULL, 0, 1) on a thread of its own, for three seconds.
Window MeasureBarePollLoop() {
  Window w{"bare 1 ms poll loop", 0, 3};
  std::thread loop([&w] {
    const Steady::time_point start = Steady::now();
    const Usage from = ThreadUsage();
    while (Since(start) < w.to) poll(nullptr, 0, 1);
    const Usage to = ThreadUsage();
    w.wall = Since(start);
    w.used = {to.cpu - from.cpu, to.wakeups - from.wakeups};
  });
  loop.join();
  return w;
}

// The floor of a wait for a key: the main thread blocked in SDL's own event wait, for three
// seconds, while nothing comes.
Window MeasureBlockedInSdl() {
  std::vector<Window> windows = {{"floor: blocked in SDL_WaitEvent", 0.0, 3.0}};
  const Steady::time_point start = Steady::now();
  std::thread sampler = MeasureWindows(windows, start);
  while (Since(start) < 3.2) SDL_WaitEventTimeout(nullptr, 3200);
  sampler.join();
  return windows.front();
}

// The floor of a wait that reads the clock: asleep until each tick of the clock, for three
// seconds.
Window MeasureSleepEachTick() {
  std::vector<Window> windows = {{"floor: a sleep to each tick", 0.0, 3.0}};
  const Steady::time_point start = Steady::now();
  std::thread sampler = MeasureWindows(windows, start);
  for (double now = RealtimeSeconds(); Since(start) < 3.2; now = RealtimeSeconds()) {
    const double next = (std::floor(now / kTickSeconds) + 1) * kTickSeconds;
    std::this_thread::sleep_for(std::chrono::duration<double>(next - now));
  }
  sampler.join();
  return windows.front();
}

// Keys, and the window's close at `closeAt`, sent from SDL's timer thread as the window system
// sends them (seconds from now).
void SendKeys(const std::vector<KeyAt>& keys, double closeAt) {
  for (const KeyAt& k : keys) {
    SimulatedKey key;
    key.sdlName = k.key;
    SimulateKey(key, static_cast<int>(k.at * 1000));
  }
  SimulateWindowClose(static_cast<int>(closeAt * 1000));
}

// Plays the fixture game in the host's window to its end: the status it ended with.
int PlayToEnd(MeasuringHost& host, const FixtureGame& fixture, Game& game) {
  game.services.host = &host;
  game.services.input = &host;
  game.services.files.gameDir = fixture.dir;
  WireGame(game);
  const RunEnd end = RunToEnd([&] { RunProgram(game); });
  if (!end.failure.empty()) std::printf("the game failed: %s\n", end.failure.c_str());
  return end.status;
}

// The moments at which SDL's timer thread pushes the simulated key-downs.
struct PushedKeys {
  std::mutex lock;
  std::vector<Steady::time_point> keyDowns;
  SDL_threadID mainThread = 0;
};

int NoteKeyDown(void* data, SDL_Event* event) {
  auto& pushed = *static_cast<PushedKeys*>(data);
  if (event->type == SDL_KEYDOWN && SDL_ThreadID() != pushed.mainThread) {
    const std::lock_guard<std::mutex> lock(pushed.lock);
    pushed.keyDowns.push_back(Steady::now());
  }
  return 1;
}

int MeasureWaits() {
  MeasureDeviceOpen();
  auto host = std::make_unique<MeasuringHost>(MakeSdlHost(WindowOptions()));
  MeasureDelay(*host);
  const Window tune = MeasureTune(*host);

  FixtureGame fixture;
  WriteGame(fixture);
  const std::vector<KeyAt> keys = {
      {2.5, "Return"},   // the first key wait ends; the introduction's delay runs to about 6.5
      {7.0, "Return"},   // the second key wait ends; the title menu
      {11.0, "Return"},  // NEW GAME: exploration
      {15.0, "Escape"},  // the status menu (its wipe takes a second)
      {20.0, "Return"},  // ITEMS
      {24.0, "Escape"},  // back in the status menu
      {24.5, "Down"},   {25.0, "Return"},  // SKILLS
      {29.0, "Escape"},                    // back in the status menu
      {29.5, "Down"},   {30.0, "Return"},  // BACK to the map
      {31.0, "Return"},                    // talk: the battle's wipe and opening message
      {33.0, "Return"},                    // the message is read: the battle menu
  };
  std::vector<Window> windows = {
      {"key wait (start)", 0.5, 2.3}, {"delay (@DELAY-A)", 3.0, 6.0}, {"title menu", 7.5, 10.5},
      {"exploration", 11.5, 14.5},    {"status menu", 16.5, 19.5},    {"items menu", 20.5, 23.5},
      {"skills menu", 25.5, 28.5},    {"battle menu", 33.5, 36.5},
  };
  const double closeAt = 37.0;

  PushedKeys pushed;
  pushed.mainThread = SDL_ThreadID();
  SDL_AddEventWatch(&NoteKeyDown, &pushed);
  const Steady::time_point start = Steady::now();
  const double gameStart = host->Now();
  SendKeys(keys, closeAt);
  std::thread sampler = MeasureWindows(windows, start);
  auto game = std::make_unique<Game>();
  const int status = PlayToEnd(*host, fixture, *game);
  sampler.join();
  SDL_DelEventWatch(&NoteKeyDown, &pushed);
  std::printf("the game ended with status %d after %.1f s\n", status, Since(start));
  PrintHeader();
  for (const Window& w : windows) PrintWindow(w);
  PrintWindow(tune);
  PrintWindow(MeasureBlockedInSdl());
  PrintWindow(MeasureSleepEachTick());
  PrintWindow(MeasureBarePollLoop());
  // Polls in the windows of the two paced loops: each pass waits for a tick and then polls once.
  const auto late = [&](double from, double to) {
    std::vector<double> ms;
    for (double t : host->polls) {
      const double s = t - gameStart;
      if (s >= from && s <= to) ms.push_back(1000 * Lateness(t));
    }
    return ms;
  };
  Report("exploration (DelayTicks(2) a pass)", late(windows[3].from, windows[3].to));
  Report("title menu (DelayTicks(1) a pass)", late(windows[2].from, windows[2].to));
  // Keys in the menus that poll without a delay of their own (the status, items and skills
  // menus): from the moment the key is pushed to the changed frame handed to the window, which
  // presents it at once, or when one display refresh has passed since the last present.
  std::vector<double> keyToFrame;
  {
    const std::lock_guard<std::mutex> lock(pushed.lock);
    for (const Steady::time_point at : pushed.keyDowns) {
      const double s = std::chrono::duration<double>(at - start).count();
      if (s < 19.9 || s > 29.8) continue;
      for (const Steady::time_point shown : host->changedFrames) {
        if (shown >= at) {
          keyToFrame.push_back(std::chrono::duration<double, std::milli>(shown - at).count());
          break;
        }
      }
    }
  }
  std::sort(keyToFrame.begin(), keyToFrame.end());
  if (!keyToFrame.empty()) {
    std::printf("key to changed frame in the menus, %zu keys: median %.3f ms, max %.3f ms\n",
                keyToFrame.size(), keyToFrame[keyToFrame.size() / 2], keyToFrame.back());
  }
  std::printf(
      "peak memory: %.1f MB resident (at the end %.1f MB of the process's own, %.1f MB of mapped files)\n",
      StatusMegabytes("VmHWM"), StatusMegabytes("RssAnon"), StatusMegabytes("RssFile"));
  return status == 0 ? 0 : 1;
}

// The copy of the window's picture to the screen alone: the picture unchanged, presented `rate`
// times a second for three seconds, asleep between.
Window MeasurePresentsAlone(double rate) {
  std::vector<Window> windows = {{"floor: the copy to the screen", 0.0, 3.0}};
  SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(1));
  if (!renderer || rate <= 0) return windows.front();
  const Steady::time_point start = Steady::now();
  std::thread sampler = MeasureWindows(windows, start);
  for (int n = 1; Since(start) < 3.2; ++n) {
    std::this_thread::sleep_until(start + std::chrono::duration<double>(n / rate));
    SDL_RenderPresent(renderer);
  }
  sampler.join();
  return windows.front();
}

// Walking in a window of `scale` times 320 x 240: after the start's key waits and the title, the
// hero walks right and left (1.5 s each way) on an arrow key held down, its repeats coming 25
// times a second as the window system sends them; measured over 5 s of the walk. Then, in the
// same window, the floor: the copy of its picture to the screen as often as the walk changed it.
int MeasureWalk(int scale) {
  auto host = std::make_unique<MeasuringHost>(MakeSdlHost(WindowOptions(scale)));
  FixtureGame fixture;
  WriteGame(fixture);
  const double walkFrom = 6.5, walkTo = 12.5, closeAt = 13.0;
  std::vector<KeyAt> keys = {{0.5, "Return"}, {5.0, "Return"}, {5.5, "Return"}};
  for (int i = 0; walkFrom + i * 0.04 < walkTo; ++i) {
    const double at = walkFrom + i * 0.04;
    const int stretch = static_cast<int>((at - walkFrom) / 1.5);
    SimulatedKey key;
    key.sdlName = stretch % 2 == 0 ? "Right" : "Left";
    key.repeat = at - walkFrom - stretch * 1.5 >= 0.04;
    SimulateKey(key, static_cast<int>(at * 1000));
  }
  SendKeys(keys, closeAt);
  std::vector<Window> windows = {{"walking", walkFrom + 0.5, walkTo - 0.5}};
  const Steady::time_point start = Steady::now();
  std::thread sampler = MeasureWindows(windows, start);
  auto game = std::make_unique<Game>();
  const int status = PlayToEnd(*host, fixture, *game);
  sampler.join();
  const Window& walk = windows.front();
  long changed = 0;
  for (const Steady::time_point at : host->changedFrames) {
    const double s = std::chrono::duration<double>(at - start).count();
    changed += s >= walk.from && s < walk.to;
  }
  const double rate = changed / (walk.to - walk.from);
  std::printf("walking at --scale %d (%s renderer): %.1f changed frames a second, hero at x %d\n", scale,
              RendererName(), rate, game->state.heroX);
  PrintHeader();
  PrintWindow(walk);
  PrintWindow(MeasurePresentsAlone(rate));
  return status == 0 ? 0 : 1;
}

int MeasureFirstFrame() {
  const char* launch = std::getenv("ZODO_LAUNCH_NS");
  if (!launch) {
    std::fprintf(stderr, "ZODO_LAUNCH_NS is not set\n");
    return 2;
  }
  const double launched = std::stod(launch) * 1e-9;
  const double mainAt = RealtimeSeconds();
  // The first frame comes before the game reads any file, at the first wait for a key.
  auto host = std::make_unique<MeasuringHost>(MakeSdlHost(WindowOptions()));
  const double openAt = RealtimeSeconds();
  host->endAtFirstFrame = true;
  auto game = std::make_unique<Game>();
  game->services.host = host.get();
  game->services.input = host.get();
  WireGame(*game);
  RunToEnd([&] { RunProgram(*game); });
  std::printf("first frame %.1f ms after launch (main at %.1f ms, window open at %.1f ms)\n",
              (host->firstFrameRealtime - launched) * 1000, (mainAt - launched) * 1000,
              (openAt - launched) * 1000);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "first-frame") return MeasureFirstFrame();
  if (mode == "waits") return MeasureWaits();
  if (mode == "walk" && argc > 2) return MeasureWalk(std::atoi(argv[2]));
  std::fprintf(stderr, "usage: zodo_pacing first-frame|waits|walk SCALE\n");
  return 2;
}
