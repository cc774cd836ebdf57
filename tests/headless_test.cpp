// The headless host's contract: the input-script language, how its commands meet the game's
// keyboard polls, screen files, the tick limit, exit statuses and repeatable runs.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "backends/headless/headless_host.h"
#include "backends/headless/input_script.h"
#include "flow/flow.h"
#include "platform/palette.h"
#include "support/fixture.h"
#include "support/layers.h"
#include "support/run_end.h"
#include "support/scoped_env.h"
#include "world/game.h"

namespace fs = std::filesystem;

namespace {

using Kind = InputCommand::Kind;

// ---------------------------------------------------------------------------------------------
// Parsing.

struct ParseCase {
  // One script line and the commands it must parse to. Repeats are written out in full: `DOWN*3`
  // expects three separate commands, and a comment or blank line expects none.
  std::string line;
  std::vector<InputCommand> commands;  // line numbers not compared
};

// The key vocabulary holds the PC's own codes: the texts every host delivers and the game reads.
TEST(KeyVocabulary, HoldsThePcsCodes) {
  // Built by count because the literal "\0" would convert to an empty string. Adding the scan code
  // then gives the two-byte text of an extended key.
  const std::string ext(1, '\0');
  EXPECT_EQ(kKeyUp, ext + '\x48');                 // 72
  EXPECT_EQ(kKeyDown, ext + '\x50');               // 80
  EXPECT_EQ(kKeyLeft, ext + '\x4b');               // 75
  EXPECT_EQ(kKeyRight, ext + '\x4d');              // 77
  EXPECT_EQ(ExtendedKey(kScanF1), ext + '\x3b');   // 59
  EXPECT_EQ(ExtendedKey(kScanF10), ext + '\x44');  // 68
  EXPECT_EQ(kKeyEnter, "\r");
  EXPECT_EQ(kKeyEsc, "\x1b");
  EXPECT_EQ(kKeySpace, " ");
  // The PC timer divides 1193180 Hz by 65536, so a tick is about 0.0549 s and a second holds about
  // 18.2 ticks.
  EXPECT_DOUBLE_EQ(kTickSeconds, 65536.0 / 1193180.0);
}

// Command and key names are accepted in either case, while a single character keeps its own: `A`
// gives "A" and `z` gives "z". A carriage return before the newline is dropped like a trailing
// blank, so scripts with CRLF line ends parse too.
TEST(InputScript, ParsesEveryCommandAndKeyName) {
  const auto key = [](std::string text) { return InputCommand{Kind::Key, std::move(text)}; };
  const ParseCase cases[] = {
      {"ENTER", {key("\r")}},
      {"enter", {key("\r")}},
      {"SPACE", {key(" ")}},
      {"Esc", {key("\x1b")}},
      {"UP", {key(kKeyUp)}},
      {"down", {key(kKeyDown)}},
      {"LEFT", {key(kKeyLeft)}},
      {"RIGHT", {key(kKeyRight)}},
      {"BACKSPACE", {key("\b")}},
      {"TAB", {key("\t")}},
      {"F1", {key(ExtendedKey(kScanF1))}},
      {"f10", {key(ExtendedKey(kScanF10))}},
      {"A", {key("A")}},
      {"z", {key("z")}},
      {"7", {key("7")}},
      {"?", {key("?")}},
      {"*", {key("*")}},
      {"CHAR 65", {key("A")}},
      {"char 200", {key("\xc8")}},
      {"EXT 59", {key(ExtendedKey(kScanF1))}},
      {"DOWN*3", {key(kKeyDown), key(kKeyDown), key(kKeyDown)}},
      {"x*2", {key("x"), key("x")}},
      {"CHAR 13*2", {key("\r"), key("\r")}},
      {"TYPE ESC", {{Kind::Type, "\x1b"}}},
      {"type a*2", {{Kind::Type, "a"}, {Kind::Type, "a"}}},
      {"WAIT 18", {{Kind::Wait, "", 18}}},
      {"wait 0", {{Kind::Wait, "", 0}}},
      {"SHOT out/a.png", {{Kind::Shot, "out/a.png"}}},
      {"shot b.raw", {{Kind::Shot, "b.raw"}}},
      {"STATE s.json", {{Kind::State, "s.json"}}},
      {"QUIT", {{Kind::Quit, ""}}},
      {"quit", {{Kind::Quit, ""}}},
      {"  ENTER   # the first wait\r", {key("\r")}},
      {"# a comment", {}},
      {"SPACE#no blank needed", {key(" ")}},
      {"", {}},
      {"   \t", {}},
  };
  // Every line is parsed as a script of its own, so a wrong result belongs to the line that the
  // failure message prints.
  for (const ParseCase& c : cases) {
    std::vector<InputCommand> parsed;
    ASSERT_NO_THROW(parsed = ParseInputScript(c.line + "\n")) << c.line;
    // A fatal check, because the loop below indexes the expected commands by the parsed count.
    ASSERT_EQ(parsed.size(), c.commands.size()) << c.line;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
      EXPECT_EQ(parsed[i].kind, c.commands[i].kind) << c.line;
      EXPECT_EQ(parsed[i].text, c.commands[i].text) << c.line;
      // For commands other than WAIT the expected ticks stay at their default, so a parser that
      // filled them in would fail here.
      EXPECT_EQ(parsed[i].ticks, c.commands[i].ticks) << c.line;
    }
  }
}

// These cover unknown words, missing or surplus arguments, values out of range and repeat counts
// that are zero or no number. CHAR refuses both 0 and 256, so its codes fit one nonzero byte.
TEST(InputScript, MalformedLinesNameTheirLine) {
  for (const std::string bad :
       {"FOO",      "AB",         "WAIT",    "WAIT x",   "WAIT -1",  "CHAR",   "CHAR 0",
        "CHAR 256", "CHAR 65 66", "EXT 256", "F0",       "F11",      "DOWN*0", "DOWN*x",
        "SHOT",     "STATE",      "TYPE",    "TYPE FOO", "QUIT NOW", "ENTER X"}) {
    try {
      ParseInputScript("ENTER\n# fine so far\n" + bad + "\n");
      ADD_FAILURE() << bad << " was accepted";
    } catch (const InputScriptError& e) {
      // Only InputScriptError is caught. An exception of another type leaves the loop and fails
      // the whole test.
      EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << bad << ": " << e.what();
    }
  }
}

// Status 2 marks a mistake in how the program was called or in its script, as opposed to 1 for a
// run that failed.
TEST(InputScript, UsageErrorsEndWithStatusTwo) {
  FixtureGame game;
  game.WriteIntro("@KEY");
  RunResult run = game.Run("ENTER\nENTR\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("line 2"), std::string::npos) << run.err;
  EXPECT_EQ(game.Run("ENTER\n", {"--no-such-option"}).status, 2);
  // An input script that cannot be read.
  const RunResult unread = RunZododuri(
      {"zododuri", "--game", game.dir.string(), "--headless", "--input", (game.dir / "none.txt").string()},
      {});
  EXPECT_EQ(unread.status, 2);
  EXPECT_NE(unread.err.find("none.txt"), std::string::npos) << unread.err;
}

// ---------------------------------------------------------------------------------------------
// How the commands meet the polls, in process.

struct Headless {
  // The order of these members matters. AttachScript uses the host and the game, so both are
  // declared before the script; destruction runs in reverse, so the script goes before the host it
  // was given.
  HeadlessHost host{HeadlessOptions{}};
  std::unique_ptr<Game> game = std::make_unique<Game>();
  std::unique_ptr<InputScript> script;
  explicit Headless(const std::string& input) : script(AttachScript(*game, host, input)) {}
  // The same with the state dump replaced by `state`.
  Headless(const std::string& input, const std::string& state) {
    // Starts from the game's own probes and swaps only the state dump, so SHOT still writes the
    // real screen while STATE writes a text that the test knows.
    ScriptProbes probes = GameProbes(game->services.screen, game->state);
    // Captured by value: the lambda outlives the constructor, whose `state` parameter may refer to
    // a temporary.
    probes.state = [state](const std::string& file) {
      std::ofstream(file, std::ios::binary) << state << "\n";
    };
    script = std::make_unique<InputScript>(ParseInputScript(input), host, probes);
    // Wires the game by hand to the host and script. It gets plain pointers to members of this
    // struct, so a Headless has to stay where it was built.
    game->services.host = &host;
    game->services.input = script.get();
  }
  // One poll of the keyboard, giving an empty string when no key has come.
  std::string Poll() { return PollKey(game->services); }
  // Polls until a key comes, as a wait for a key does.
  std::string NextKey() {
    // Only a key leaves this loop. With no key left in the script, the run itself ends at a poll,
    // which is what EndStatus catches.
    for (;;) {
      if (std::string key = Poll(); !key.empty()) return key;
    }
  }
  // Polls until the run ends and returns its exit status. The loop is bounded so that a script
  // which fails to end the run cannot hang the test.
  int EndStatus() {
    return RunToEnd([&] {
             for (int i = 0; i < 100000; ++i) Poll();
           })
        .status;
  }
};

// A repeat is no single event: `DOWN*2` needs two polls, so the four keys here take exactly four.
TEST(InputScript, KeysComeOneAPollWhenTheBufferIsEmpty) {
  Headless h("A\nDOWN*2\nCHAR 27\n");
  EXPECT_EQ(h.Poll(), "A");
  EXPECT_EQ(h.Poll(), kKeyDown);
  EXPECT_EQ(h.Poll(), kKeyDown);
  EXPECT_EQ(h.Poll(), "\x1b");
  EXPECT_EQ(h.EndStatus(), 0) << "the script used up ends the run at the next poll";
}

TEST(InputScript, TypedKeysJoinTheBufferAndAFlushDropsThem) {
  Headless h("A\nTYPE B\nTYPE C\nD\nE\nTYPE F\nG\n");
  EXPECT_EQ(h.Poll(), "A");
  // A is handed straight to the poll and is not counted; the two TYPE commands right behind it
  // have already put their keys into the buffer.
  EXPECT_EQ(h.game->services.keys.keys.size(), 2u) << "B and C entered with A";
  EXPECT_EQ(h.Poll(), "B");
  // B has been taken, so the flush drops C alone. D is an ordinary key that has not entered the
  // buffer yet, and so it survives.
  FlushKeyboard(h.game->services);
  EXPECT_EQ(h.Poll(), "D");
  EXPECT_EQ(h.Poll(), "E");
  // F follows E but E was delivered in an earlier poll: F enters when reached, and is taken then.
  EXPECT_EQ(h.Poll(), "F");
  EXPECT_EQ(h.Poll(), "G");
}

TEST(InputScript, ATypedKeyWithNoKeyBeforeEntersWhenReached) {
  Headless h("TYPE X\nA\n");
  EXPECT_EQ(h.Poll(), "X");  // A is held: the buffer was not empty
  EXPECT_EQ(h.Poll(), "A");
}

TEST(InputScript, WaitHoldsTheRestForItsTicks) {
  // The wait is timed from the poll that delivered A, with the host's own clock, so the machine's
  // speed plays no part.
  Headless h("A\nWAIT 10\nB\n");
  EXPECT_EQ(h.Poll(), "A");
  const double start = h.host.Now();
  EXPECT_EQ(h.NextKey(), "B");
  const double ticks = (h.host.Now() - start) / kTickSeconds;
  EXPECT_GE(ticks, 10.0);
  // Ten ticks are about 0.549 s. The slack of 0.0011 s is about 0.02 ticks: one poll of 1 ms that
  // overshoots the end, and a little for rounding.
  EXPECT_LE(ticks, 10.0 + 0.0011 / kTickSeconds) << "each empty poll lets at most 1 ms pass";
}

// A dump runs on the poll after the key before it, so it shows what the game drew in answer to
// that key.
TEST(InputScript, ShotsAndStatesTakeNoPollAndSeeTheGameAfterTheKey) {
  // Used only for its scratch directory; the game under test is the one inside Headless.
  const FixtureGame files;
  const fs::path raw = files.dir / "a.raw", png = files.dir / "a.png", state = files.dir / "s.json";
  Headless h("A\nSHOT " + raw.string() + "\nSHOT " + png.string() + "\nSTATE " + state.string() + "\nB\n",
             "{\"hp\":5}");
  EXPECT_EQ(h.Poll(), "A");
  EXPECT_FALSE(fs::exists(raw)) << "reading stops after a delivered key";
  // Painted between the two polls, so only a dump made at the second one can hold it. As 31 is
  // odd, a row of 320 pixels runs through all 256 palette indices. The `i / 320` term keeps rows
  // apart: without it row 4 would start at 0 again like row 0, with it at 4.
  for (int i = 0; i < 64000; ++i)
    h.game->services.screen.pixels[i] = static_cast<std::uint8_t>(i * 31 + i / 320);
  EXPECT_EQ(h.Poll(), "B") << "the dumps use up no poll";
  const std::string bytes = ReadFile(raw);
  // A raw dump is the bare 320 x 200 screen, one byte a pixel, with no header. The size is checked
  // first so that the comparison below covers whole screens.
  ASSERT_EQ(bytes.size(), 64000u);
  EXPECT_EQ(0, bytes.compare(0, 64000, reinterpret_cast<const char*>(h.game->services.screen.pixels.data()),
                             64000));
  EXPECT_EQ(ReadFile(state), "{\"hp\":5}\n");
  // The PNG shows each index in the default palette's colour.
  png_image image{};
  // libpng's simplified reader wants the structure zeroed and its version set before the first
  // call.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, png.string().c_str())) << image.message;
  EXPECT_EQ(image.width, 320u);
  EXPECT_EQ(image.height, 200u);
  // The format is chosen after the header is read and before the buffer is sized, since
  // PNG_IMAGE_SIZE depends on it: 320 x 200 x 3 = 192000 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
  // Fatal checks stop at the first wrong pixel instead of reporting up to 64000 of them.
  for (int i = 0; i < 64000; ++i) {
    const Rgb c = DefaultPalette()[h.game->services.screen.pixels[i]];
    ASSERT_EQ(rgb[3 * i], c.r) << i;
    ASSERT_EQ(rgb[3 * i + 1], c.g) << i;
    ASSERT_EQ(rgb[3 * i + 2], c.b) << i;
  }
}

TEST(InputScript, QuitEndsTheRunWhereItStands) {
  Headless h("A\nQUIT\nB\n");
  EXPECT_EQ(h.Poll(), "A");
  EXPECT_EQ(h.EndStatus(), 0);
  // B stands behind QUIT, so it must not have reached the buffer.
  EXPECT_TRUE(h.game->services.keys.keys.empty());
}

// ---------------------------------------------------------------------------------------------
// End to end.

TEST(Headless, QuitAndTheTickLimitEndTheRun) {
  FixtureGame game;
  game.AddFont();
  game.WriteIntro("@KEY\n@WRITE, 0, 0, A\n@KEY");
  // QUIT at the intro's wait: the letter is never drawn.
  RunResult run = game.Run("ENTER\nQUIT\nENTER\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(At(run.screen, 0, 0), 0);
  // The second ENTER passes the first @KEY, so the letter is drawn and the WAIT falls in the
  // second @KEY. The limit of 50 ticks cuts that wait short, which gives status 3.
  run = game.Run("ENTER\nENTER\nWAIT 100\n", {"--max-ticks", "50"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(At(run.screen, 0, 0), FixtureGame::FontColour('A')) << "the screen is still dumped";
  // A limit just above the wait lets it finish. The script is then used up, and the run ends
  // normally.
  EXPECT_EQ(game.Run("ENTER\nENTER\nWAIT 100\n", {"--max-ticks", "101"}).status, 0);
}

TEST(Headless, StateDumpHoldsGameState) {
  FixtureGame game;
  game.WriteIntro("@MODLOCATION, 4, 9, SOUTH\n@KEY");
  const fs::path state = game.dir / "state.json";
  // STATE is reached at the introduction's @KEY, after @MODLOCATION has moved the hero, so the
  // dump must show 4, 9 and SOUTH.
  const RunResult run = game.Run("ENTER\nSTATE " + state.string() + "\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string json = ReadFile(state);
  // The comma after a value pins the whole number: `"heroX":4,` does not match 41. Empty item and
  // skill slots are written as empty strings, so the lists keep their fixed lengths of 10 and 5.
  for (const char* field :
       {"\"hpMax\":0,", "\"hp\":0,", "\"spMax\":", "\"sp\":", "\"atk\":", "\"def\":", "\"agl\":", "\"skl\":",
        "\"heroX\":4,", "\"heroY\":9,", "\"facing\":\"SOUTH\"", "\"mapFile\":\"\"", "\"mapSection\":\"\"",
        "\"items\":[\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"]",
        "\"skills\":[\"\",\"\",\"\",\"\",\"\"]"}) {
    EXPECT_NE(json.find(field), std::string::npos) << field << " in " << json;
  }
  EXPECT_EQ(json.front(), '{');
}

TEST(Headless, IdenticalRunsGiveIdenticalDumps) {
  FixtureGame game;
  game.AddFont();
  std::vector<std::uint8_t> figure(256);
  // Every third pixel is 0 and the others run from 100 to 149, which gives the masked sprite both
  // empty and coloured pixels.
  for (int i = 0; i < 256; ++i) figure[i] = static_cast<std::uint8_t>(i % 3 ? 100 + i % 50 : 0);
  game.WriteMaskedPair("DATA\\SPRITES\\H.SPR", "DATA\\SPRITES\\H.MSK", 16, 16, figure);
  std::vector<std::uint8_t> picture(40 * 30);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i * 7);
  game.WriteImage("DATA\\SPRITES\\B.BAN", 40, 30, picture);
  // Mixes fades, delays, boxes and sprites, so that timing as well as drawing has to repeat
  // exactly.
  game.WriteIntro(
      "@BANNER, 6, 40, DATA\\SPRITES\\B.BAN\n@PUTSPRITE, 3, 2, DATA\\SPRITES\\H.SPR, DATA\\SPRITES\\H.MSK, "
      "0, 1, 1\n"
      "@FADEFONT, 5, 3, HELLO, BOTH\n@FADEFONT, 5, 4, AGAIN, WHITE\n@DIALOGBOX\n@WRITE, 2, 17, \"IT'S ME.\"\n"
      "@DELAY-A, 3\n@KEY\n@CLRBOX, 0\n@DELAY-B, 1\n@KILLBOX\n@KILLSPRITE, 3, 2, 0, 1\n@KEY\n@CLRSCREEN\n");
  // The tag gives each run dump files of its own, so the second cannot pass by reading the first
  // one's. end.raw has the same path in both, so its bytes are read before the next run starts.
  const auto runOnce = [&](const std::string& tag) {
    const fs::path a = game.dir / (tag + "-a.raw"), b = game.dir / (tag + "-b.png");
    // Both runs are given the same --clock value, so the time of day cannot make them differ.
    const RunResult run = game.Run(
        "ENTER\nWAIT 3\nENTER\nSHOT " + a.string() + "\nENTER\nTYPE X\nSHOT " + b.string() + "\nENTER\n",
        {"--clock", "50000.5"});
    EXPECT_EQ(run.status, 0) << run.err;
    return std::vector<std::string>{ReadFile(a), ReadFile(b), ReadFile(game.dir / "end.raw")};
  };
  const auto first = runOnce("1");
  const auto second = runOnce("2");
  // These three checks keep the comparison below from passing on two sets of empty or blank dumps.
  EXPECT_EQ(first[0].size(), 64000u);
  EXPECT_NE(first[0].find('\x28'), std::string::npos) << "the box's bright red frame is in the dump";
  // More than the 8 bytes of a PNG signature.
  EXPECT_GT(first[1].size(), 8u);
  // Compared as a plain truth value, so a failure does not print the binary dumps.
  EXPECT_TRUE(first == second) << "the two runs' dumps differ";
}

// A screen file that cannot be written is one line naming it, for SHOT and --screenshot alike,
// whether the file cannot be made or the disk is full in the middle of a PNG.
TEST(Headless, AScreenFileThatCannotBeWrittenIsOneLineNamingIt) {
  FixtureGame game;
  game.WriteIntro("@KEY");
  const fs::path fullPng = game.dir / "full.png", fullRaw = game.dir / "full.raw";
  // /dev/full can be opened, but writing to it fails as on a full disk. The links lend it names
  // with the endings that choose the format.
  fs::create_symlink("/dev/full", fullPng);
  fs::create_symlink("/dev/full", fullRaw);
  const std::string missing = (game.dir / "no" / "such.png").string();
  for (const std::string& file : {fullRaw.string(), fullPng.string(), missing}) {
    // The same file is tried through a SHOT in the script and through the --screenshot option.
    for (const bool probe : {true, false}) {
      std::string err;
      if (probe) {
        err = game.Run("SHOT " + file + "\nENTER\n").err;
      } else {
        err = RunZododuri({"zododuri", "--game", game.dir.string(), "--headless", "--screenshot", file}, {})
                  .err;
      }
      // Exactly one newline: neither silence nor a second message from another layer.
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << file << ": " << err;
      EXPECT_NE(err.find(file), std::string::npos) << err;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The command line's checks and the outputs of a run.

namespace {

struct MainRun {
  int status = -1;
  std::string err;
};

// Runs the program with these arguments, putting the program's name in front as argv[0].
MainRun RunMain(std::vector<std::string> args) {
  args.insert(args.begin(), "zododuri");
  const RunResult run = RunZododuri(std::move(args), {});
  return {run.status, run.err};
}

// True when the first newline is also the last character. The test for empty text is needed: there
// `size() - 1` wraps round to npos, which is also what find returns, and no message at all would
// count as one line.
bool OneLine(const std::string& err) { return !err.empty() && err.find('\n') == err.size() - 1; }

// A game whose introduction shows a letter and waits for a key.
struct WaitingGame : FixtureGame {
  WaitingGame() {
    AddFont();
    WriteIntro("@WRITE, 0, 0, A\n@KEY");
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // run reads it.
    std::ofstream(dir / "keys.txt") << "ENTER\n";
  }
  // Arguments for a headless run of this game with keys.txt as its script, followed by the options
  // under test. Tests change the script by rewriting keys.txt.
  std::vector<std::string> Headless(std::vector<std::string> more) const {
    std::vector<std::string> args = {"--game", dir.string(), "--headless", "--input",
                                     (dir / "keys.txt").string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
};

TEST(CommandLine, BadValuesAndOptionsOutOfPlaceAreUsageErrors) {
  WaitingGame game;
  // In a window the game would wait for a key; its intro is missing, so a run that got past the
  // checks would end at once with status 1.
  FixtureGame noGame;
  // With SDL's dummy drivers, a case that slipped past the checks would open no real window or
  // sound device.
  SetEnvironment("SDL_VIDEODRIVER", "dummy");
  SetEnvironment("SDL_AUDIODRIVER", "dummy");
  // The clock must be a finite number of seconds within one day, from 0 to just under 86400. The
  // tick limit must be a whole number that is not negative and fits 64 bits. The last four cases
  // use options that need --headless without giving it.
  const std::vector<std::vector<std::string>> cases = {
      game.Headless({"--clock", "nan"}),
      game.Headless({"--clock", "inf"}),
      game.Headless({"--clock", "1e300"}),
      game.Headless({"--clock", "3e9"}),
      game.Headless({"--clock", "-1"}),
      game.Headless({"--clock", "86400"}),
      game.Headless({"--clock", "86401"}),
      game.Headless({"--clock", ""}),
      game.Headless({"--max-ticks", ""}),
      game.Headless({"--max-ticks", "-1"}),
      game.Headless({"--max-ticks", "1.5"}),
      game.Headless({"--max-ticks", "99999999999999999999999"}),
      game.Headless({"--screenshot", (game.dir / "out.bmp").string()}),
      {"--game", game.dir.string(), "--headless", "--input", game.dir.string()},
      {"--game", noGame.dir.string(), "--input", (game.dir / "keys.txt").string()},
      {"--game", noGame.dir.string(), "--audio-out", (game.dir / "out.wav").string()},
      {"--game", noGame.dir.string(), "--clock", "5"},
      {"--game", noGame.dir.string(), "--max-ticks", "5"},
  };
  for (const auto& args : cases) {
    std::string line;
    for (const std::string& a : args) line += a + " ";
    const MainRun run = RunMain(args);
    EXPECT_EQ(run.status, 2) << line << "\n" << run.err;
  }
  // The edges that are fine.
  for (const auto& more :
       std::vector<std::vector<std::string>>{{"--clock", "0"},
                                             {"--clock", "86399.9"},
                                             {"--max-ticks", "9223372036854775807"},
                                             {"--screenshot", (game.dir / "x.PNG").string()}}) {
    // The counterparts of the refused values: 86399.9 against 86400, the largest signed 64-bit
    // number as a tick limit, and a PNG ending in capitals.
    EXPECT_EQ(RunMain(game.Headless(more)).status, 0) << more[0] << " " << more[1];
  }
}

// Here the command line is sound and the failure comes from writing, so the status is 1 and not
// the 2 of a usage error.
TEST(CommandLine, AnOutputThatCannotBeWrittenEndsWithStatusOneAndOneLine) {
  WaitingGame game;
  game.WriteIntro("@MUSIC\n@WRITE, 0, 0, A\n@KEY");
  const fs::path full = game.dir / "full.raw";  // a name that the checks accept, for /dev/full
  fs::create_symlink("/dev/full", full);
  const fs::path fullWav = game.dir / "full.wav";
  fs::create_symlink("/dev/full", fullWav);
  // Each case carries its own script, since some outputs are asked for by an option and others by
  // a SHOT or STATE command.
  const struct {
    const char* name;
    std::vector<std::string> more;
    std::string script;
  } cases[] = {
      {"a screenshot into a missing directory", {"--screenshot", "/nonexistent/x.png"}, "ENTER\n"},
      {"a screenshot on a full disk", {"--screenshot", full.string()}, "ENTER\n"},
      {"a PNG screenshot on a full disk", {"--screenshot", (game.dir / "full.png").string()}, "ENTER\n"},
      {"the sound on a full disk", {"--audio-out", "/dev/full"}, "ENTER\n"},
      {"the sound through a link to a full disk", {"--audio-out", fullWav.string()}, "ENTER\n"},
      {"a STATE on a full disk", {}, "STATE /dev/full\nENTER\n"},
      {"a SHOT on a full disk", {}, "SHOT " + full.string() + "\nENTER\n"},
      {"a SHOT into a missing directory", {}, "SHOT /nonexistent/x.raw\nENTER\n"},
  };
  // The table above holds only this path, so the link need not exist until the first run.
  fs::create_symlink("/dev/full", game.dir / "full.png");
  for (const auto& c : cases) {
    // Rewrites the script that Headless passes with --input; the stream is closed before the run
    // starts.
    std::ofstream(game.dir / "keys.txt", std::ios::trunc) << c.script;
    const MainRun run = RunMain(game.Headless(c.more));
    EXPECT_EQ(run.status, 1) << c.name << ": " << run.err;
    EXPECT_TRUE(OneLine(run.err)) << c.name << ": " << run.err;
    // `rfind` from position 0 can match only at the very start, so this tests for the prefix.
    EXPECT_EQ(run.err.rfind("zododuri: ", 0), 0u) << c.name << ": " << run.err;
  }
  // A writer that made a new file and renamed it over the target would leave a regular file here.
  // The output has to go through the link.
  EXPECT_TRUE(fs::is_symlink(full)) << "the link to the device was replaced";
}

TEST(InputScript, AByteOrderMarkIsNoCommandAndErrorsShowControlBytesEscaped) {
  // The literal is split because a hex escape takes in every hex digit that follows: the E of
  // ENTER would otherwise become part of `\xBF`. The B of BAD below is kept apart from `\x07` for
  // the same reason.
  const auto commands = ParseInputScript(
      "\xEF\xBB\xBF"
      "ENTER\nDOWN\n");
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].text, "\r");
  WaitingGame game;
  std::ofstream(game.dir / "keys.txt", std::ios::trunc) << "ENTER\n\x1b[2J\x07"
                                                           "BAD\n";
  const MainRun run = RunMain(game.Headless({}));
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(OneLine(run.err)) << run.err;
  // Leaves off the final newline, the one control byte that the message may hold.
  for (char c : run.err.substr(0, run.err.size() - 1)) {
    // The cast matters where char is signed: a byte from 0x80 up would be negative and fail the
    // comparison.
    EXPECT_GE(static_cast<unsigned char>(c), 32) << "a raw control byte in: " << run.err;
  }
  EXPECT_NE(run.err.find("\\x1b[2J\\x07BAD"), std::string::npos) << run.err;
}

// /dev/zero never reaches an end of file, so this test finishes only if the reader stops at a size
// limit of its own.
TEST(InputScript, AnEndlessInputIsAUsageErrorNotAnEndlessRead) {
  WaitingGame game;
  const MainRun run = RunMain({"--game", game.dir.string(), "--headless", "--input", "/dev/zero"});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(OneLine(run.err)) << run.err;
  EXPECT_NE(run.err.find("larger than"), std::string::npos) << run.err;
}

}  // namespace
