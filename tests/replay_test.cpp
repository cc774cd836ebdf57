// Record and replay: a run recorded in a window or headless plays back byte for byte (screen,
// GameState, saved game, sound, exit status); a record cut short replays to its end and says so;
// every way a replay stops matching the game ends the run with its own one-line message.
#include "replay/replay.h"

#include <gtest/gtest.h>
#include <png.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "backends/headless/headless_host.h"
#include "backends/sdl/sdl_host.h"
#include "backends/sdl/sdl_simulate.h"
#include "flow/flow.h"
#include "platform/palette.h"
#include "platform/screen_file.h"
#include "program/program.h"
#include "replay/record_format.h"
#include "replay/recorder.h"
#include "support/explore_fixture.h"
#include "support/fixture.h"
#include "support/run_end.h"
#include "support/scoped_env.h"
#include "support/seed.h"
#include "world/game.h"

namespace fs = std::filesystem;

namespace {

const char* const kSave = "DATA\\SAVE.DAT";
constexpr long long kNoTickLimit = 1'000'000'000'000LL;

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The program replaying `record` headless over the fixture's game, its end screen dumped.
RunResult ReplayRun(const FixtureGame& game, const fs::path& record, std::vector<std::string> extra = {}) {
  const fs::path shot = game.dir / "replayed.raw";
  fs::remove(shot);
  std::vector<std::string> args = {"zododuri", "--game",        game.dir.string(), "--headless",
                                   "--replay", record.string(), "--screenshot",    shot.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunZododuri(std::move(args), shot);
}

// How an in-process run ended, and what it left.
struct Ended {
  int status = -1;
  std::string failure;
  Frame screen{};
  std::string state;  // GameState as JSON
};

// Runs the game of `dir` on `host` with `input` as its source, as the program wires it.
Ended Play(Host& host, InputSource& input, const fs::path& dir) {
  auto game = std::make_unique<Game>();
  game->services.host = &host;
  game->services.input = &input;
  game->services.files.gameDir = dir;
  game->services.files.onRead = [&input](const std::string& path, const std::vector<std::uint8_t>& bytes) {
    input.OnFileRead(path, bytes);
  };
  WireGame(*game);
  Ended ended;
  try {
    const RunEnd end = RunToEnd([&] { RunProgram(*game); });
    ended.status = end.returned ? 0 : end.status;
    ended.failure = end.failure;
  } catch (const std::exception& error) {  // as the program's own last resort
    ended.status = 1;
    ended.failure = error.what();
  }
  ended.screen = game->services.screen.pixels;
  ended.state = GameStateJson(game->state);
  return ended;
}

// The record at `path` replayed headless in this process.
Ended PlayRecord(const fs::path& path, const fs::path& dir) {
  Record record = ReadRecord(path.string());
  HeadlessHost host(HeadlessOptions{record.startSeconds, kNoTickLimit, ""});
  Replay replay(std::move(record), host, ReplayOptions{});
  Ended ended = Play(host, replay, dir);
  if (ended.status != 1) {
    if (const auto divergence = replay.CheckEnd(ended.status)) {
      ended.status = 1;
      ended.failure = *divergence;
    }
  }
  return ended;
}

SimulatedKey Key(const std::string& sdlName) {
  SimulatedKey key;
  key.sdlName = sdlName;
  return key;
}

// A person at (4, 3), right in front of the new game's hero, who moves the hero and saves.
const std::string kSavePoint =
    "!NPC\n!NPSCRIPT, 4, 3\n@MODLOCATION, 0, 11, WEST\n@SAVEDISK\n!ENDSCRIPT\n#NPC\n";
const std::string kSavePointNewGame =
    "42, 1\n17, 0\n9, -3\n6, 12, 4, 4\nNORTH\n\"COKE\", \"\"\nNIGHT REQUIEM\n\"\"\n\"\"\n\"\"\n\"\"\n";

TEST(RecordAndReplay, AWindowedRunReplaysHeadlessByteForByte) {
  SetEnvironment("SDL_VIDEODRIVER", "dummy");
  SetEnvironment("SDL_AUDIODRIVER", "dummy");
  ExploreGame game(kSavePoint, kSavePointNewGame);
  const fs::path record = game.dir / "window.rec";
  Ended window;
  {
    auto host = MakeSdlHost(SdlOptions{1, false, false});
    Recorder recorder(record.string(), host->Now(), nullptr);
    // Keys at moments of real time, whatever the game is doing then: the start, NEW GAME, a talk
    // to the person (the save), the box away, a step; then the window's close.
    for (const int ms : {300, 800, 1300, 1800, 2400}) SimulateKey(Key("Return"), ms);
    SimulateKey(Key("Left"), 2900);
    SimulateWindowClose(3500);
    window = Play(*host, recorder, game.dir);
    recorder.End(window.status);
  }
  ASSERT_EQ(window.status, 0) << window.failure;
  const std::string saved = game.ReadBytes(kSave);
  ASSERT_FALSE(saved.empty()) << "the window run did not reach the save";
  EXPECT_NE(ReadFile(record).find("\nkey ENTER\n"), std::string::npos);

  fs::remove(game.PathOf(kSave));
  const Ended replayed = PlayRecord(record, game.dir);
  EXPECT_EQ(replayed.status, 0) << replayed.failure;
  EXPECT_TRUE(replayed.screen == window.screen) << "the final screens differ";
  EXPECT_EQ(replayed.state, window.state);
  EXPECT_EQ(game.ReadBytes(kSave), saved);

  // The program's replay leaves the same screen and saved game.
  fs::remove(game.PathOf(kSave));
  const RunResult program = ReplayRun(game, record);
  EXPECT_EQ(program.status, 0) << program.err;
  EXPECT_TRUE(program.screen == window.screen) << "the program's final screen differs";
  EXPECT_EQ(game.ReadBytes(kSave), saved);
}

// In a window the replay keeps the recorded pace, drops the keys pressed, and ends in order
// when the window is closed.
TEST(RecordAndReplay, AWindowedReplayIgnoresKeysAndEndsWhenTheWindowCloses) {
  FixtureGame game;
  game.AddFont();
  game.WriteIntro("@KEY\n@WRITE, 0, 0, A\n@DELAY-B, 20\n@WRITE, 1, 0, B\n@KEY");
  const fs::path record = game.dir / "long.rec";
  ASSERT_EQ(game.Run("ENTER\nENTER\n", {"--record", record.string()}).status, 0);
  SetEnvironment("SDL_VIDEODRIVER", "dummy");
  SetEnvironment("SDL_AUDIODRIVER", "dummy");
  const fs::path shot = game.dir / "closed.raw";
  std::vector<std::string> args = {"zododuri",      "--game",       game.dir.string(), "--replay",
                                   record.string(), "--screenshot", shot.string(),     "--mute"};
  SimulateKey(Key("Escape"), 100);
  SimulateKey(Key("Return"), 200);
  SimulateWindowClose(700);
  const RunResult run = RunZododuri(args, shot);
  const int status = run.status;
  const std::string& err = run.err;
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(err, "");
  // Closed in the twenty seconds' delay, as the recorded pace had it.
  const Frame screen = ReadRaw(shot);
  EXPECT_EQ(At(screen, 0, 0), FixtureGame::FontColour('A'));
  EXPECT_EQ(At(screen, 6, 0), 0) << "the B after the delay is drawn";
}

// An intro that waits for keys and for the clock, draws, and sounds.
void WriteBusyIntro(const FixtureGame& game) {
  game.AddFont();
  game.WriteIntro(
      "@KEY\n@DIALOGBOX\n@DELAY-A, 3\n@WRITE, 1, 17, \"HELLO\"\n@KEY\n@MUSIC\n@FADEFONT, 4, 2, \"BYE\", "
      "\"WHITE\"\n@DELAY-B, 1\n@KEY\n@CLRBOX, 0\n@KEY");
}
const std::string kBusyInput = "ENTER\nENTER\nWAIT 4\nENTER\nENTER\nENTER\nTYPE X\n";

TEST(RecordAndReplay, AHeadlessRunWithItsProbesAudioAndClockReplaysByteForByte) {
  FixtureGame game;
  WriteBusyIntro(game);
  const fs::path record = game.dir / "run.rec", shot = game.dir / "mid.png", state = game.dir / "mid.json";
  const RunResult recorded = game.Run(
      "ENTER\nENTER\nSHOT " + shot.string() + "\nSTATE " + state.string() + "\n" + kBusyInput.substr(12),
      {"--record", record.string(), "--audio-out", (game.dir / "a.wav").string(), "--clock", "50000.5"});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  EXPECT_TRUE(fs::exists(shot) && fs::exists(state)) << "the script's probes still work while recording";
  const std::string text = ReadFile(record);
  EXPECT_EQ(text.rfind(RecordHeader() + "\nstart 50000.5\n", 0), 0u) << text.substr(0, 80);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text.find("\nfile "), std::string::npos);
  EXPECT_NE(text.find("*"), std::string::npos) << "equal readings fold";

  const RunResult replayed = ReplayRun(game, record, {"--audio-out", (game.dir / "b.wav").string()});
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(replayed.err, "");
  EXPECT_TRUE(replayed.screen == recorded.screen) << "the final screens differ";
  const std::string wav = ReadFile(game.dir / "a.wav");
  EXPECT_GT(wav.size(), 44u);
  EXPECT_TRUE(ReadFile(game.dir / "b.wav") == wav) << "the sounds differ";
}

struct EndCase {
  std::string name;
  std::string intro;
  std::string input;
  std::vector<std::string> args;
  int status;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class EndsAsRecorded : public testing::TestWithParam<EndCase> {};

// Each way a recorded run ends, it ends the same way replayed: status, screen, message, and a
// record of the replay is the record replayed.
TEST_P(EndsAsRecorded, StatusScreenAndMessage) {
  const EndCase& c = GetParam();
  FixtureGame game;
  game.AddFont();
  game.WriteIntro(c.intro);
  const fs::path record = game.dir / "end.rec";
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"--record", record.string()});
  const RunResult recorded = game.Run(c.input, args);
  ASSERT_EQ(recorded.status, c.status) << recorded.err;
  // Replayed and recorded again: the same record.
  const fs::path again = game.dir / "again.rec";
  const RunResult replayed = ReplayRun(game, record, {"--record", again.string()});
  EXPECT_EQ(replayed.status, c.status) << replayed.err;
  EXPECT_EQ(replayed.err, recorded.err);
  EXPECT_TRUE(replayed.screen == recorded.screen) << "the final screens differ";
  EXPECT_EQ(ReadFile(again), ReadFile(record));
}

INSTANTIATE_TEST_SUITE_P(
    RecordAndReplay, EndsAsRecorded,
    testing::Values(
        EndCase{
            "TheScriptUsedUp", "@KEY\n@WRITE, 0, 0, A\n@KEY\n@WRITE, 1, 0, B\n@KEY", "ENTER\nENTER\n", {}, 0},
        EndCase{"Quit", "@KEY\n@WRITE, 0, 0, A\n@KEY", "ENTER\nQUIT\nENTER\n", {}, 0},
        // The limit passes inside the tune: the replay stops inside the same note.
        EndCase{"TheTickLimit",
                "@KEY\n@WRITE, 0, 0, A\n@MUSIC\n@CLRSCREEN\n@KEY",
                "ENTER\nENTER\n",
                {"--max-ticks", "60"},
                3},
        EndCase{"AFailure",
                "@KEY\n@WRITE, 0, 0, A\n@DELAY-A, 2\n@BANNER, 0, 0, \"DATA\\MISSING.PIC\"",
                "ENTER\nENTER\n",
                {},
                1}),
    [](const testing::TestParamInfo<EndCase>& param) { return param.param.name; });

TEST(RecordAndReplay, ARecordCutAtAnyLineReplaysToItsEndThenSaysTheRecordEnds) {
  FixtureGame game;
  WriteBusyIntro(game);
  const fs::path record = game.dir / "whole.rec", cut = game.dir / "cut.rec";
  ASSERT_EQ(game.Run(kBusyInput, {"--record", record.string()}).status, 0);
  const std::vector<std::string> lines = Lines(ReadFile(record));
  ASSERT_GT(lines.size(), 10u);
  const unsigned seed = TestSeed();
  SCOPED_TRACE(SeedTrace(seed));
  std::mt19937 random(seed);
  for (int trial = 0; trial < 6; ++trial) {
    // Keep the first line and the start, and lose at least the end; a killed process may also
    // have left part of the next line.
    const std::size_t keep = std::uniform_int_distribution<std::size_t>(2, lines.size() - 1)(random);
    std::string text;
    for (std::size_t i = 0; i < keep; ++i) text += lines[i] + "\n";
    const std::string whole = text;
    if (trial % 2) text += lines[keep].substr(0, lines[keep].size() / 2);
    WriteFile(cut, text);
    long long steps = 0;
    for (const RecordStep& step : ParseRecord("cut", whole).steps) steps += step.count;
    const std::string where = "seed " + std::to_string(seed) + ", " + std::to_string(keep) + " lines kept";

    const RunResult run = ReplayRun(game, cut);
    EXPECT_EQ(run.status, 1) << where << ": " << run.err;
    EXPECT_NE(
        run.err.find("replay " + cut.string() + ": step " + std::to_string(steps + 1) + ": record ends"),
        std::string::npos)
        << where << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << where << ": " << run.err;
  }
}

TEST(RecordAndReplay, ADataFileThatDiffersStopsTheReplayUnlessLenient) {
  FixtureGame game;
  WriteBusyIntro(game);
  const fs::path record = game.dir / "run.rec";
  const RunResult recorded = game.Run(kBusyInput, {"--record", record.string()});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  // The same story with a changed comment: the game plays the same, its data differs.
  const std::string intro = game.ReadBytes("DATA\\STARTUP\\INTRO.SPT");
  game.WriteBytes("DATA\\STARTUP\\INTRO.SPT", "INTRO, CHANGED" + intro.substr(5));

  const RunResult strict = ReplayRun(game, record);
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(strict.err.find("replay " + record.string() + ": step "), std::string::npos) << strict.err;
  EXPECT_NE(strict.err.find("the data differs: DATA\\STARTUP\\INTRO.SPT is "), std::string::npos)
      << strict.err;
  EXPECT_EQ(std::count(strict.err.begin(), strict.err.end(), '\n'), 1) << strict.err;

  const RunResult lenient = ReplayRun(game, record, {"--replay-lenient"});
  EXPECT_EQ(lenient.status, 0) << lenient.err;
  EXPECT_NE(lenient.err.find("warning: replay"), std::string::npos) << lenient.err;
  EXPECT_NE(lenient.err.find("going on"), std::string::npos) << lenient.err;
  EXPECT_TRUE(lenient.screen == recorded.screen);
}

// A story game's tune file: replayed, it sounds the same; the record holds the file, so a changed
// tune stops the replay.
TEST(RecordAndReplay, ATuneFileReplaysAsRecordedAndIsPartOfTheData) {
  FixtureGame game;
  game.WriteText("DATA\\STARTUP\\GAMEDEF.DAT", "!STORY\n");
  game.WriteText("DATA\\TUNES\\GATE.TUN", "TEMPO 140\nC5/8 E5/8 G5/8 C6/4.\n");
  game.WriteIntro("@KEY\n@TUNE, DATA\\TUNES\\GATE.TUN\n@KEY");
  const fs::path record = game.dir / "tune.rec";
  const RunResult recorded = game.Run(
      "ENTER\nENTER\nENTER\n", {"--record", record.string(), "--audio-out", (game.dir / "a.wav").string()});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  EXPECT_NE(ReadFile(record).find("DATA\\TUNES\\GATE.TUN"), std::string::npos);

  const RunResult replayed = ReplayRun(game, record, {"--audio-out", (game.dir / "b.wav").string()});
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  const std::string wav = ReadFile(game.dir / "a.wav");
  EXPECT_GT(wav.size(), 44u);
  EXPECT_TRUE(ReadFile(game.dir / "b.wav") == wav) << "the sounds differ";

  game.WriteText("DATA\\TUNES\\GATE.TUN", "TEMPO 140\nC5/8 E5/8 G5/8 C6/2\n");
  const RunResult changed = ReplayRun(game, record);
  EXPECT_EQ(changed.status, 1);
  EXPECT_NE(changed.err.find("the data differs: DATA\\TUNES\\GATE.TUN is "), std::string::npos)
      << changed.err;
}

TEST(RecordAndReplay, TheGamePollingTheKeyboardWhereTheRecordHoldsAClockReadingStops) {
  FixtureGame game;
  game.AddFont();
  game.WriteIntro("@KEY\n@DELAY-A, 2\n@KEY");
  const fs::path record = game.dir / "run.rec";
  ASSERT_EQ(game.Run("ENTER\nENTER\nENTER\n", {"--record", record.string()}).status, 0);
  // A story that waits for a key where the recorded one waited for the clock.
  game.WriteIntro("@KEY\n@KEY\n@DELAY-A, 2");
  const RunResult run = ReplayRun(game, record, {"--replay-lenient"});
  EXPECT_EQ(run.status, 1);
  const std::string last = Lines(run.err).back();
  EXPECT_NE(last.find("replay " + record.string() + ": step "), std::string::npos) << run.err;
  EXPECT_NE(last.find("(line "), std::string::npos) << run.err;
  EXPECT_NE(last.find("the game polled the keyboard where the record holds a clock reading"),
            std::string::npos)
      << run.err;
}

TEST(RecordAndReplay, TheGameReadingTheClockWhereTheRecordHoldsAKeyStops) {
  FixtureGame game;
  game.AddFont();
  game.WriteIntro("@KEY\n@DELAY-A, 2\n@KEY");
  const fs::path record = game.dir / "run.rec";
  ASSERT_EQ(game.Run("ENTER\nENTER\nENTER\n", {"--record", record.string()}).status, 0);
  // The record edited by hand: a key where the game reads the clock.
  std::string text = ReadFile(record);
  const auto clock = text.find("\nclock ");
  ASSERT_NE(clock, std::string::npos);
  text.insert(clock + 1, "key ESC\n");
  WriteFile(record, text);
  const RunResult run = ReplayRun(game, record);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the game read the clock where the record holds a key poll (ESC)"),
            std::string::npos)
      << run.err;
}

TEST(RecordAndReplay, ARecordThatCannotBeReadIsAUsageErrorNamingItsLine) {
  struct Case {
    std::string text, message;
  };
  const std::string head = RecordHeader() + "\nstart 36000\n";
  const Case cases[] = {
      {"", "not a zododuri record"},
      {"zododuri-record 9 engine 0.1\n", "a record of format 9; this engine reads format 1"},
      {head + "key ENTR\n", "line 3: unknown key"},
      {head + "key ENTER*0\n", "line 3: bad repeat count"},
      {head + "clock +1\n", "line 3: clock needs a tick count"},
      {head + "file 12 abc DATA\\X\n", "line 3: file needs a size, a CRC-32 and a path"},
      {head + "end 0\n", "line 3: end needs"},
      {head + "jump 3\n", "line 3: not a record line"},
  };
  FixtureGame game;
  const fs::path record = game.dir / "bad.rec";
  for (const Case& c : cases) {
    WriteFile(record, c.text);
    const RunResult run = ReplayRun(game, record);
    EXPECT_EQ(run.status, 2) << c.text;
    EXPECT_NE(run.err.find(record.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // A record to write that cannot be created, and a replay with an input script.
  EXPECT_EQ(game.Run("ENTER\n", {"--record", (game.dir / "no" / "such.rec").string()}).status, 2);
  WriteFile(record, head);
  EXPECT_EQ(ReplayRun(game, record, {"--input", record.string()}).status, 2);
}

// A record's counts and times take the command line's limits, a line is short, and whatever a
// record holds reaches the terminal with its control characters escaped.
TEST(RecordAndReplay, CountsTimesAndLinesOfARecordAreBoundedAndItsTextEscaped) {
  struct Case {
    std::string lines, message;
  };
  const std::string head = RecordHeader() + "\n";
  // Relative readings that add up past the largest tick count.
  std::string overflow = "clock 900000000000000000\n";
  for (int i = 0; i < 90; ++i) overflow += "clock +99999999999999999\n";
  const Case cases[] = {
      {"start 36000\nclock 5\nclock +1*999999999999999999\n", "line 4: bad repeat count"},
      {"start 36000\nkey none*1001\n", "line 3: bad repeat count"},
      {"start 36000\nkey none*5\nend 99999999999999999 after 5 waits\n", "line 4: end needs"},
      {"start 36000\nend 256 after 0 waits\n", "line 3: end needs"},
      {"start 36000\nend 0 after -1 waits\n", "line 3: end needs"},
      {"start nan\n", "line 2: start needs the clock's seconds"},
      {"start inf\n", "line 2: start needs the clock's seconds"},
      {"start -1\n", "line 2: start needs the clock's seconds"},
      {"start 86400\n", "line 2: start needs the clock's seconds"},
      {"clock 5\nclock -6\n", "line 3: the clock reading is out of range"},
      {overflow, "line 86: the clock reading is out of range"},
      {"key " + std::string(5000, 'A') + "\n", "line 2: longer than 4096 bytes"},
      {"key \x1b]0;owned\x07\n", "line 2: unknown key: key \\x1b]0;owned\\x07"},
  };
  for (const Case& c : cases) {
    try {
      ParseRecord("my.rec", head + c.lines);
      ADD_FAILURE() << "accepted: " << c.lines.substr(0, 80);
    } catch (const RecordFileError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("my.rec " + c.message), std::string::npos) << message.substr(0, 200);
      EXPECT_LT(message.size(), 4300u);
      EXPECT_TRUE(std::none_of(message.begin(), message.end(), [](char ch) { return ch >= 0 && ch < 32; }))
          << message;
    }
  }
  // The program says it in one escaped line too, as a usage error; so is a divergence.
  FixtureGame game;
  game.AddFont();
  game.WriteIntro("@KEY\n@BANNER, 0, 0, \"DATA\\X.PIC\"");
  const fs::path record = game.dir / "bad\x1b[2J.rec";
  WriteFile(record, head + "start 36000\nkey \x07\n");
  const RunResult bad = ReplayRun(game, record);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("bad\\x1b[2J.rec line 3: unknown key: key \\x07"), std::string::npos) << bad.err;
  WriteFile(record, head + "start 36000\nfile 0 00000000 DATA\\\x1b[2J.PIC\n");
  const RunResult diverged = ReplayRun(game, record);
  EXPECT_EQ(diverged.status, 1);
  EXPECT_NE(diverged.err.find("a read of DATA\\\\x1b[2J.PIC"), std::string::npos) << diverged.err;
  for (const RunResult& run : {bad, diverged}) {
    EXPECT_TRUE(std::none_of(run.err.begin(), run.err.end(), [](char ch) {
      return ch == '\x1b' || ch == '\x07';
    })) << run.err;
  }
}

// A record is read from a regular file only (a FIFO or a device would block or never end) and
// up to a limit; a replay of a record of endless readings stops at --max-ticks like any run.
TEST(RecordAndReplay, ARecordIsARegularFileOfBoundedSizeAndAReplayStopsAtTheTickLimit) {
  FixtureGame game;
  game.AddFont();
  game.WriteIntro("@KEY\n@WRITE, 0, 0, A\n@DELAY-B, 30\n@KEY");
  const fs::path record = game.dir / "long.rec";
  ASSERT_EQ(game.Run("ENTER\nENTER\n", {"--record", record.string()}).status, 0);
  const RunResult limited = ReplayRun(game, record, {"--max-ticks", "100"});
  ASSERT_EQ(limited.status, 3) << limited.err;
  EXPECT_EQ(At(limited.screen, 0, 0), FixtureGame::FontColour('A'));
  EXPECT_EQ(ReplayRun(game, record).status, 0);

  const RunResult device = ReplayRun(game, "/dev/zero");
  EXPECT_EQ(device.status, 2);
  EXPECT_EQ(device.err, "zododuri: cannot read the record /dev/zero: not a regular file\n");
  // Larger than any record of real play (a sparse file: it takes no room on the disk).
  const fs::path huge = game.dir / "huge.rec";
  WriteFile(huge, RecordHeader() + "\n");
  fs::resize_file(huge, (256u << 20) + 1);
  const RunResult large = ReplayRun(game, huge);
  EXPECT_EQ(large.status, 2);
  EXPECT_NE(large.err.find("huge.rec is larger than 268435456 bytes, the most for a record"),
            std::string::npos)
      << large.err;
}

// The record is read as it is replayed: one changed after it was checked (rewritten in place)
// stops the run at the line that changed, naming it, as a failure.
TEST(RecordAndReplay, ARecordChangedWhileItIsReplayedStopsAtTheLineThatChanged) {
  FixtureGame game;
  WriteBusyIntro(game);
  const fs::path record = game.dir / "run.rec";
  ASSERT_EQ(game.Run(kBusyInput, {"--record", record.string()}).status, 0);
  std::vector<std::string> lines = Lines(ReadFile(record));
  ASSERT_GT(lines.size(), 10u);
  // Comments after the first line, so that the steps lie past what a read buffers.
  lines.insert(lines.begin() + 1, 1000, "# a comment that the replay reads past");
  const auto write = [&](std::size_t changedLine) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
      text += (i + 1 == changedLine ? "jump 3" : lines[i]) + "\n";
    WriteFile(record, text);
  };
  write(0);
  Record opened = ReadRecord(record.string());
  write(1010);
  HeadlessHost host(HeadlessOptions{opened.startSeconds, kNoTickLimit, ""});
  Replay replay(std::move(opened), host, ReplayOptions{});
  const Ended ended = Play(host, replay, game.dir);
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(
      ended.failure,
      record.string() + " line 1010: the record has changed since it was read: not a record line: jump 3");
}

// A record is an output like the others: one that cannot be written fails the run, and one
// that would replace the run's own input is refused before it starts.
TEST(RecordAndReplay, ARecordThatCannotBeWrittenOrWouldReplaceTheInputFailsTheRun) {
  FixtureGame game;
  game.AddFont();
  game.WriteIntro("@KEY\n@WRITE, 0, 0, A\n@KEY");
  const RunResult full = game.Run("ENTER\nENTER\n", {"--record", "/dev/full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(
      full.err,
      "zododuri: cannot write record /dev/full (No space left on device): the run goes on unrecorded\n");
  EXPECT_EQ(At(full.screen, 0, 0), FixtureGame::FontColour('A')) << "the game played on";

  const fs::path input = game.dir / "input.txt";
  const RunResult onInput = game.Run("ENTER\nENTER\n", {"--record", input.string()});
  EXPECT_EQ(onInput.status, 2);
  EXPECT_NE(onInput.err.find("is the --input file"), std::string::npos) << onInput.err;
  EXPECT_EQ(ReadFile(input), "ENTER\nENTER\n");

  const fs::path record = game.dir / "run.rec";
  ASSERT_EQ(game.Run("ENTER\nENTER\n", {"--record", record.string()}).status, 0);
  const std::string recorded = ReadFile(record);
  const RunResult onReplay = ReplayRun(game, record, {"--record", (game.dir / "." / "run.rec").string()});
  EXPECT_EQ(onReplay.status, 2);
  EXPECT_NE(onReplay.err.find("is the --replay file"), std::string::npos) << onReplay.err;
  EXPECT_EQ(ReadFile(record), recorded);
}

// Every observation the record is given comes back from it, one by one, however it folds.
TEST(RecordFormat, EveryStepReadsBackInOrder) {
  FixtureGame dir;
  const fs::path path = dir.dir / "steps.rec";
  std::vector<std::string> given;  // "c TICK", "k KEYTEXT", "f PATH"
  {
    Recorder recorder(path.string(), 36000, nullptr);
    KeyBuffer keys;
    const auto clock = [&](long long tick, int times) {
      for (int i = 0; i < times; ++i) {
        EXPECT_EQ(recorder.OnClockRead(tick), tick);
        given.push_back("c " + std::to_string(tick));
      }
    };
    const auto poll = [&](const std::string& key, int times) {
      for (int i = 0; i < times; ++i) {
        keys.keys.clear();
        if (!key.empty()) keys.Push(key);
        recorder.OnKeyPoll(keys);
        EXPECT_EQ(recorder.OnKeyPolled(keys.keys.empty() ? "" : keys.keys.front()), key);
        given.push_back("k " + key);
      }
    };
    clock(655433, 3);
    clock(655434, 1);
    clock(655435, 2500);  // longer than one line holds
    poll("", 2345);
    clock(655435, 2);  // the same tick after a poll
    poll(kKeyEnter, 2);
    poll(ExtendedKey(kScanF12), 1);
    recorder.OnFileRead("DATA\\A B.DAT", {1, 2, 3});
    given.push_back("f DATA\\A B.DAT");
    clock(655400, 1);  // the clock going back, as at midnight
    poll("*", 3);
    recorder.OnWaitEnd();
    recorder.OnWaitEnd();
    recorder.End(3);
  }
  const Record record = ReadRecord(path.string());
  EXPECT_EQ(record.startSeconds, 36000);
  std::vector<std::string> read;
  for (const RecordStep& step : record.steps) {
    for (long long i = 0; i < step.count; ++i) {
      switch (step.kind) {
        case RecordStep::Kind::Clock:
          read.push_back("c " + std::to_string(step.tick));
          break;
        case RecordStep::Kind::Key:
          read.push_back("k " + step.text);
          break;
        case RecordStep::Kind::File:
          read.push_back("f " + step.text);
          EXPECT_EQ(step.fingerprint, FileFingerprint({1, 2, 3}));
          break;
        case RecordStep::Kind::End:
          EXPECT_EQ(step.status, 3);
          EXPECT_EQ(step.waits, 2);
          break;
      }
    }
  }
  EXPECT_EQ(read, given);
  EXPECT_LT(record.lines, 20);
}

TEST(RecordFormat, KeyNamesAndPathsGoBothWays) {
  for (int code = 1; code < 256; ++code) {
    const std::string key(1, static_cast<char>(code));
    EXPECT_EQ(KeyFromRecordName(RecordKeyName(key)), key) << code;
    EXPECT_EQ(KeyFromRecordName(RecordKeyName(ExtendedKey(code))), ExtendedKey(code)) << code;
  }
  EXPECT_EQ(KeyFromRecordName(RecordKeyName(ExtendedKey(0))), ExtendedKey(0));
  EXPECT_EQ(RecordKeyName(""), "none");
  EXPECT_EQ(RecordKeyName(kKeyUp), "UP");
  EXPECT_EQ(RecordPathText("DATA\\MAPS\\A B.MAP"), "DATA\\MAPS\\A B.MAP");
  EXPECT_EQ(RecordPathText("DATA\\x\n\xe9"), "DATA\\x5cx\\x0a\\xe9");
}

// ---------------------------------------------------------------------------------------------
// The regression records: real play of the sample game kept as records (tests/replays, made by
// tests/replays/record-again), each replayed to its stored final screen and GameState.

const fs::path kReplays = fs::path(ZODO_FIXTURES) / ".." / "replays";

// The PNG's pixels as RGB triples, or empty when it cannot be read.
std::vector<std::uint8_t> PngPixels(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.string().c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  return rgb;
}

std::vector<std::uint8_t> ScreenPixels(const Frame& screen) {
  std::vector<std::uint8_t> rgb;
  for (std::uint8_t index : screen) {
    const Rgb c = DefaultPalette()[index];
    rgb.insert(rgb.end(), {c.r, c.g, c.b});
  }
  return rgb;
}

// Replays tests/replays/NAME.rec over `dir`; ZODO_UPDATE_REPLAYS=1 stores its end instead.
void ExpectStoredEnd(const std::string& name, const fs::path& dir) {
  const Ended ended = PlayRecord(kReplays / (name + ".rec"), dir);
  EXPECT_EQ(ended.status, 0) << name << ": " << ended.failure;
  const fs::path png = kReplays / (name + ".png"), json = kReplays / (name + ".json");
  if (std::getenv("ZODO_UPDATE_REPLAYS")) {
    EXPECT_EQ(WriteScreenFile(png.string(), ended.screen), "");
    WriteFile(json, ended.state + "\n");
    return;
  }
  EXPECT_TRUE(PngPixels(png) == ScreenPixels(ended.screen))
      << name << ": the final screen differs from " << png;
  EXPECT_EQ(ended.state + "\n", ReadFile(json)) << name;
}

TEST(RegressionRecords, TheSampleGameReplaysToItsStoredEnds) {
  const auto copyOfTheGame = [](const FixtureGame& into) {
    fs::copy(fs::path(ZODO_SAMPLE_GAME) / "DATA", into.dir / "DATA",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  };
  FixtureGame played;
  copyOfTheGame(played);
  ExpectStoredEnd("playthrough", played.dir);
  // The continue reads the game that the playthrough saved.
  ExpectStoredEnd("continue", played.dir);
  FixtureGame lost;
  copyOfTheGame(lost);
  ExpectStoredEnd("defeat", lost.dir);
}

}  // namespace

namespace {

// A record holds the options that change the run: replayed without them it plays the same run,
// and replayed with other values it is a usage error that names what was recorded.
TEST(RecordAndReplay, ARecordHoldsTheOptionsThatChangeTheRun) {
  ExploreGame game("!NPC\n#NPC\n");
  const fs::path record = game.dir / "start.rec";
  const std::string start = "\"DATA\\MAPS\\TOWN.MAP\",TOWN,7,3";
  const RunResult recorded =
      game.Run("RIGHT\nDOWN\nQUIT\n", {"--start", start, "--slot", "4", "--record", record.string()});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  const RunResult replayed = ReplayRun(game, record);
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_TRUE(replayed.screen == recorded.screen) << "the final screens differ";
  EXPECT_EQ(ReplayRun(game, record, {"--start", start, "--slot", "4"}).status, 0);

  const struct {
    std::vector<std::string> args;
    std::string says;
  } mismatches[] = {
      {{"--start", "\"DATA\\MAPS\\TOWN.MAP\",TOWN,1,1"}, "was recorded with --start " + start},
      {{"--slot", "2"}, "was recorded with --slot 4"},
  };
  for (const auto& m : mismatches) {
    const RunResult run = ReplayRun(game, record, m.args);
    EXPECT_EQ(run.status, 2) << m.says;
    EXPECT_NE(run.err.find(m.says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // A record made without them says so when they are given.
  const fs::path plain = game.dir / "plain.rec";
  ASSERT_EQ(game.Run(kNewGame + "QUIT\n", {"--record", plain.string()}).status, 0);
  EXPECT_EQ(ReadFile(plain).find("\noption "), std::string::npos) << "a run without them records none";
  const RunResult extra = ReplayRun(game, plain, {"--slot", "3"});
  EXPECT_EQ(extra.status, 2);
  EXPECT_NE(extra.err.find("was recorded without --slot"), std::string::npos) << extra.err;
}

#ifndef _WIN32  // fork and alarm are POSIX's
// A replay that fails in a window shows why, then closes by itself: nobody need press a key. The
// replay runs in a child that an alarm ends if it waits.
TEST(RecordAndReplay, AWindowedReplayThatFailsClosesAfterShowingWhy) {
  FixtureGame game;
  WriteBusyIntro(game);
  const fs::path record = game.dir / "run.rec";
  ASSERT_EQ(game.Run(kBusyInput, {"--record", record.string()}).status, 0);
  const std::string intro = game.ReadBytes("DATA\\STARTUP\\INTRO.SPT");
  game.WriteBytes("DATA\\STARTUP\\INTRO.SPT", "INTRO, CHANGED" + intro.substr(5));
  const pid_t child = fork();
  if (child == 0) {
    alarm(60);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    freopen("/dev/null", "w", stderr);
    std::vector<std::string> args = {"zododuri", "--game",        game.dir.string(),
                                     "--replay", record.string(), "--mute"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    _exit(ZododuriMain(static_cast<int>(argv.size()), argv.data()));
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "the window waited for a key (ended by signal "
                                 << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 1);
  }
}
#endif

}  // namespace
