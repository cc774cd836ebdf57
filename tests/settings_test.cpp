// The player's settings file and folders: every setting read, bad lines as warnings that name
// the file, the line and the key, --print-config's file, the key names, and where the player's
// files go by the desktop's conventions.
#include "platform/settings.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "flow/flow.h"
#include "platform/player_folders.h"
#include "program/program.h"
#include "support/fixture.h"
#include "support/scoped_env.h"

namespace {

namespace fs = std::filesystem;

// Runs the parser on text alone, under the name my.conf that the warnings then carry. The stream
// is new for each call, so `warnings` is replaced and not added to; without the pointer the
// warnings are dropped.
Settings Parse(const std::string& text, std::string* warnings = nullptr) {
  std::ostringstream out;
  Settings settings = ParseSettings(text, "my.conf", out);
  if (warnings) *warnings = out.str();
  return settings;
}

// Finds a button's index by its name in the settings file, so the tests do not depend on the order
// of the buttons. The result indexes padButtons directly, so callers must pass a name that exists;
// -1 is no valid index.
int Button(const char* name) {
  const auto& names = PadButtonNames();
  for (int i = 0; i < kPadButtons; ++i) {
    if (std::string(names[i]) == name) return i;
  }
  return -1;
}

TEST(Settings, EverySettingIsRead) {
  std::string warnings;
  // The text mixes what the parser has to accept: blanks before a key, a comment after a value,
  // capitals in keys and values, yes and on for true, and several keys for one binding. Many
  // values differ from the defaults, such as pad.a = space and pad.start = enter, so a line that
  // was skipped would show.
  const Settings s = Parse(
      "# a comment\n"
      "  scale = 3   # the window\n"
      "FULLSCREEN = yes\nmute=on\nvolume = 35\naspect = 1:1\nscaling = Sharp\nscreenshot_scale = 4\n\n"
      "bind.up = W, KP_8\nbind.down = s\nbind.left = A\nbind.right = D\nbind.enter = J, kp_enter\n"
      "bind.space = LCTRL\nbind.escape = Q\n"
      "pad.a = space\npad.b = enter\npad.x = none\npad.y = escape\npad.back = escape\npad.guide = none\n"
      "pad.start = enter\npad.leftstick = up\npad.rightstick = down\npad.leftshoulder = left\n"
      "pad.rightshoulder = right\npad.dpup = down\npad.dpdown = up\npad.dpleft = right\npad.dpright = left\n"
      "pad.stick = none\nspeech = on\nvoice = BuiltIn\nspeech.describe = KP_5\nspeech.repeat = none\n",
      &warnings);
  EXPECT_EQ(warnings, "");
  EXPECT_EQ(s.scale, 3);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_TRUE(s.mute);
  EXPECT_EQ(s.volume, 35);
  EXPECT_TRUE(s.squarePixels);
  EXPECT_TRUE(s.sharpScaling);
  EXPECT_EQ(s.screenshotScale, 4);
  // The numbers are SDL scan codes, 26 for W and 96 for KP_8. A line with two keys gives two
  // entries for the same game key.
  const std::vector<KeyBinding> bindings = {
      {26, GameKey::Up},    {96, GameKey::Up},     {22, GameKey::Down},
      {4, GameKey::Left},   {7, GameKey::Right},   {13, GameKey::Enter},
      {88, GameKey::Enter}, {224, GameKey::Space}, {20, GameKey::Escape}};
  EXPECT_EQ(s.bindings, bindings);
  EXPECT_EQ(s.padButtons[Button("a")], GameKey::Space);
  EXPECT_EQ(s.padButtons[Button("x")], GameKey::None);
  EXPECT_EQ(s.padButtons[Button("start")], GameKey::Enter);
  EXPECT_EQ(s.padButtons[Button("dpright")], GameKey::Left);
  EXPECT_EQ(s.padButtons[Button("rightshoulder")], GameKey::Right);
  EXPECT_FALSE(s.padStick);
  EXPECT_TRUE(s.speech);
  EXPECT_EQ(s.voice, VoiceChoice::BuiltIn);
  EXPECT_EQ(s.describeKey, 93);  // KP_5
  // 0 is the code for no key, the same value that ScanCodeOfKeyName returns for a name it does not
  // know.
  EXPECT_EQ(s.repeatKey, 0);
  // A later line for the same keys replaces the earlier one.
  EXPECT_EQ(Parse("bind.up = W\nbind.up = E\n").bindings, (std::vector<KeyBinding>{{8, GameKey::Up}}));
}

TEST(Settings, ABadLineWarnsNamingTheFileTheLineAndTheKeyAndTheDefaultHolds) {
  // Each warning is searched for as a part of the output, so some cases give only its beginning.
  // The full ones also fix what the player is told is used instead.
  const struct {
    const char* name;
    std::string line;
    std::string warning;
  } cases[] = {
      {"unknown key", "colour = blue", "my.conf:2: colour: no such setting"},
      {"no equals sign", "fullscreen", "my.conf:2: fullscreen: not a \"key = value\" line"},
      {"scale too large", "scale = 17", "my.conf:2: scale: \"17\" is not a whole number from 0 to 16"},
      {"volume a word", "volume = loud", "my.conf:2: volume: \"loud\" is not a whole number from 0 to 100"},
      {"volume negative", "volume = -5", "my.conf:2: volume:"},
      {"flag", "mute = maybe", "my.conf:2: mute: \"maybe\" is neither true nor false; false is used"},
      {"aspect", "aspect = 16:9", "my.conf:2: aspect: \"16:9\" is neither 4:3 nor 1:1; 4:3 is used"},
      {"scaling", "scaling = blurry", "my.conf:2: scaling: \"blurry\" is neither smooth nor sharp"},
      {"screenshot scale", "screenshot_scale = 0", "my.conf:2: screenshot_scale:"},
      {"key name", "bind.up = W, NOSUCHKEY", "my.conf:2: bind.up: no key is named \"NOSUCHKEY\""},
      {"game key", "bind.jump = W", "my.conf:2: bind.jump: no such setting"},
      {"pad button", "pad.z = enter", "my.conf:2: pad.z: no such setting"},
      {"pad key", "pad.a = jump", "my.conf:2: pad.a: \"jump\" is not one of up, down"},
      {"stick", "pad.stick = right", "my.conf:2: pad.stick: \"right\" is neither none nor arrows"},
      {"speech", "speech = loud", "my.conf:2: speech: \"loud\" is neither true nor false; false is used"},
      {"voice", "voice = robot",
       "my.conf:2: voice: \"robot\" is not one of auto, service, builtin; auto is used"},
      {"speech key", "speech.repeat = F13", "my.conf:2: speech.repeat: no key is named \"F13\"; F4 is used"},
      {"unfocused", "unfocused = sometimes",
       "my.conf:2: unfocused: \"sometimes\" is not one of never, timed, always; timed is used"},
  };
  for (const auto& c : cases) {
    std::string warnings;
    // The comment line in front puts the bad line at 2, which shows that comments count towards
    // the line number.
    const Settings s = Parse("# first line\n" + c.line + "\n", &warnings);
    EXPECT_NE(warnings.find(c.warning), std::string::npos) << c.name << ": " << warnings;
    EXPECT_TRUE(warnings.starts_with("zododuri: my.conf:2: ")) << c.name << ": " << warnings;
    // One line end means one warning: a bad line must not be reported twice, nor its message run
    // over several lines.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << c.name << ": " << warnings;
    // The expected settings are the defaults, so a bad value must leave no trace. A binding is the
    // exception: its names are judged one by one, and a wrong one does not cost the player the
    // others on the line.
    Settings expected;
    if (c.line.starts_with("bind.up")) expected.bindings = {{26, GameKey::Up}};  // W is still bound
    EXPECT_EQ(s, expected) << c.name;
  }
}

// A file that is no settings file at all (a log, a binary) neither floods the terminal nor
// writes its bytes to it: a few warnings, then how many more, each escaped.
TEST(Settings, ManyBadLinesGiveAFewEscapedWarningsAndACountOfTheRest) {
  // The key and the value both carry an escape character, and the key a bell too: raw bytes that a
  // terminal would act on.
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "col\x1b]0;x\x07our = bl\x1bue\n";
  std::string warnings;
  EXPECT_EQ(Parse(text, &warnings), Settings{});
  // Ten warnings and one line with the count of the rest make 11, and 5000 - 10 gives the 4990
  // named in that last line.
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 11) << warnings.substr(0, 400);
  EXPECT_TRUE(warnings.starts_with("zododuri: my.conf:1: col\\x1b]0;x\\x07our: no such setting")) << warnings;
  EXPECT_TRUE(warnings.ends_with("zododuri: my.conf: 4990 more warnings left out\n")) << warnings;
  EXPECT_EQ(warnings.find_first_of("\x1b\x07"), std::string::npos) << warnings;
  // The first text fails at its key, so this one has a known key with a bad value, to show that
  // the value is escaped as well.
  Parse("volume = \x1b[2J\n", &warnings);
  EXPECT_EQ(warnings,
            "zododuri: my.conf:1: volume: \"\\x1b[2J\" is not a whole number from 0 to 100; 100 is used\n");
}

// The settings file is read only when it is a regular file, and only up to a size no settings
// file comes near: a FIFO or a device in its place would block the start or never end.
TEST(Settings, OnlyARegularFileOfBoundedSizeIsRead) {
  FixtureGame fixture;
  // The runs below start the program itself, not just the parser, so there has to be a game that
  // it can play to its end.
  fixture.WriteIntro("");
#ifndef _WIN32  // FIFOs are POSIX's
  // Opening a FIFO normally waits for the other side. The program must therefore look at what kind
  // of file it has before it opens it for reading, or the run would wait for a writer.
  const fs::path fifo = fixture.dir / "settings.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Something that writes to the FIFO once a reader opens it, so that a run which waits for one
  // goes on (and reads nothing) instead of hanging; let go at the end by opening it here.
  std::thread writer([&] { ::close(::open(fifo.c_str(), O_WRONLY)); });
  const RunResult onFifo = fixture.Run("ENTER\n", {"--config", fifo.string()});
  // A reader held open until the writer has been let go, whether it opened before or after.
  const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  // If the program left the FIFO alone, the thread is still waiting in its open for a reader. The
  // nonblocking open above returns at once and is that reader; joining before it would hang the
  // test.
  writer.join();
  ::close(release);
  // A settings file that cannot be used costs a warning and no more: the game still runs and ends
  // with status 0.
  EXPECT_EQ(onFifo.status, 0);
  EXPECT_EQ(onFifo.err, "zododuri: cannot read the settings file " + fifo.string() +
                            ": not a regular file; the defaults are used\n");
#endif

  const fs::path huge = fixture.dir / "huge.conf";
  // The stream is a temporary, closed at the end of this statement, so the line is on disk before
  // the file is resized. It is a good setting, which leaves the size as the only reason to refuse
  // the file.
  std::ofstream(huge) << "volume = 5\n";
  // 2 << 20 is 2097152 bytes, twice the limit of 1048576 that the warning names.
  fs::resize_file(huge, 2u << 20);
  const RunResult large = fixture.Run("ENTER\n", {"--config", huge.string()});
  EXPECT_EQ(large.status, 0);
  EXPECT_EQ(large.err,
            "zododuri: " + huge.string() +
                " is larger than 1048576 bytes, the most for a settings file; the defaults are used\n");
}

TEST(Settings, PrintConfigIsAFileOfTheDefaults) {
  std::string warnings;
  // Reading the printed defaults back must give a default Settings, so the text and the built-in
  // values cannot drift apart unnoticed.
  EXPECT_EQ(Parse(DefaultSettingsText(), &warnings), Settings{});
  EXPECT_EQ(warnings, "");
  // Every setting is in it, each line after a comment.
  for (const char* key :
       {"scale =", "fullscreen =", "mute =", "volume = 100", "aspect = 4:3", "scaling = smooth",
        "screenshot_scale = 1", "speech = off", "voice = auto", "speech.describe = F3", "speech.repeat = F4",
        "bind.up =", "bind.escape =", "pad.a = enter", "pad.b = escape", "pad.x = space",
        "pad.start = escape", "pad.dpleft = left", "pad.stick = arrows"}) {
    // The line end in front of the key makes it match only at the start of a line, as a setting,
    // and not where a comment mentions it.
    EXPECT_NE(DefaultSettingsText().find(std::string("\n") + key), std::string::npos) << key;
  }
  std::vector<std::string> args = {"zododuri", "--print-config"};
  // The pointers lead into the strings of `args`, which must therefore stay alive and unchanged
  // until the call returns.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  EXPECT_EQ(ZododuriMain(static_cast<int>(argv.size()), argv.data()), 0);
  // The comparison is exact: anything else on standard output would end up in a file the player
  // makes by redirecting it.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), DefaultSettingsText());
}

// The command line takes the file's values: --scale 0 as scale = 0, and says what a scale is.
TEST(Settings, TheCommandLineScaleIsTheFilesScale) {
  // Calls the program's entry point within the test and returns its status with both outputs
  // joined, so the checks need not know which stream a text went to. The arguments come by value
  // because argv needs characters that may be written to.
  const auto run = [](std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = ZododuriMain(static_cast<int>(argv.size()), argv.data());
    return std::make_pair(status,
                          testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr());
  };
  // Both ends of the range are accepted. With --print-config the program prints and returns, so no
  // window is needed to try a scale.
  for (const char* scale : {"0", "1", "16"}) {
    EXPECT_EQ(run({"zododuri", "--scale", scale, "--print-config"}).first, 0) << scale;
  }
  // One step outside either end gives status 2. The settings file only warns about such a value
  // and goes on with the default, but on the command line it stops the program.
  for (const char* scale : {"-1", "17"}) {
    EXPECT_EQ(run({"zododuri", "--scale", scale, "--print-config"}).first, 2) << scale;
  }
  const std::string help = run({"zododuri", "--help"}).second;
  // A scale multiplies the picture in its 4:3 shape, 240 lines high, and not the 200 lines the
  // game draws.
  EXPECT_NE(help.find("N times 320 x 240"), std::string::npos) << help;
  EXPECT_EQ(help.find("320 x 200 screen"), std::string::npos) << help;
}

TEST(Settings, KeyNamesStandForSdlsScanCodes) {
  // Our name on the left, SDL's own on the right. Asking SDL for the code avoids a table of
  // numbers here, and the mixed case on the left shows that capitals do not matter.
  const std::pair<const char*, const char*> names[] = {
      {"W", "W"},
      {"a", "A"},
      {"0", "0"},
      {"1", "1"},
      {"9", "9"},
      {"F1", "F1"},
      {"f12", "F12"},
      {"KP_0", "Keypad 0"},
      {"KP_1", "Keypad 1"},
      {"KP_8", "Keypad 8"},
      {"KP_ENTER", "Keypad Enter"},
      {"KP_PLUS", "Keypad +"},
      {"KP_MINUS", "Keypad -"},
      {"KP_PERIOD", "Keypad ."},
      {"UP", "Up"},
      {"down", "Down"},
      {"LEFT", "Left"},
      {"RIGHT", "Right"},
      {"SPACE", "Space"},
      {"RETURN", "Return"},
      {"ESCAPE", "Escape"},
      {"TAB", "Tab"},
      {"BACKSPACE", "Backspace"},
      {"HOME", "Home"},
      {"END", "End"},
      {"PAGEUP", "PageUp"},
      {"PAGEDOWN", "PageDown"},
      {"INSERT", "Insert"},
      {"DELETE", "Delete"},
      {"LCTRL", "Left Ctrl"},
      {"RCTRL", "Right Ctrl"},
      {"LSHIFT", "Left Shift"},
      {"RSHIFT", "Right Shift"},
      {"LALT", "Left Alt"},
      {"RALT", "Right Alt"},
      {"COMMA", ","},
      {"PERIOD", "."},
      {"SLASH", "/"},
      {"SEMICOLON", ";"},
      {"MINUS", "-"},
  };
  for (const auto& [ours, sdls] : names) {
    EXPECT_EQ(ScanCodeOfKeyName(ours), static_cast<int>(SDL_GetScancodeFromName(sdls))) << ours;
  }
  // --print-config lists every name a binding may use, each one that binds, and no "...".
  const std::string text = DefaultSettingsText();
  // The list runs from "# Names: ", nine characters long, to the first full stop at the end of a
  // line.
  const auto first = text.find("# Names: "), last = text.find(".\n", first);
  ASSERT_NE(first, std::string::npos);
  std::string list = text.substr(first + 9, last - first - 9);
  EXPECT_EQ(list.find("..."), std::string::npos) << list;
  // The list goes over several comment lines, so the # that starts each one lies between the
  // names. The line ends go with the other blanks when each name is stripped below.
  std::erase(list, '#');
  std::stringstream listed(list);
  for (std::string name; std::getline(listed, name, ',');) {
    name.erase(std::remove_if(name.begin(), name.end(), ::isspace), name.end());
    // A range stands for many names and is not one itself, so looking it up would fail.
    if (name.find('-') != std::string::npos && name.size() > 1) continue;  // a range, A-Z
    EXPECT_NE(ScanCodeOfKeyName(name), 0) << name;
  }
  // The blank before and the comma after make the match a whole entry; without them ESCAPE would
  // pass for ESC.
  for (const char* name : {"ENTER", "ESC", "CAPSLOCK", "GRAVE", "KP_DIVIDE", "EQUALS", "BACKSLASH"}) {
    EXPECT_NE(list.find(std::string(" ") + name + ","), std::string::npos) << name << " is not listed";
  }
  // F12 and KP_9 are the last of their rows, so the next number must give 0, as must an empty
  // name, and not the code of some other key.
  EXPECT_EQ(ScanCodeOfKeyName("F13"), 0);
  EXPECT_EQ(ScanCodeOfKeyName("KP_10"), 0);
  EXPECT_EQ(ScanCodeOfKeyName(""), 0);
}

TEST(Settings, AHeadlessRunReadsNoSettingsFileUnlessOneIsNamed) {
  FixtureGame fixture;
  fixture.WriteIntro("");
  // The setting is unknown on purpose: reading the file would print a warning, so an empty error
  // output shows that it was left alone.
  fixture.WriteBytes("config\\zododuri\\zododuri.conf", "bogus = 1\n");
  ScopedEnv env;
  // The variable makes the file above the player's default settings file, in the place
  // DefaultSettingsPath looks. It has to be set before the program runs.
  env.Set("XDG_CONFIG_HOME", fixture.PathOf("config").string());
  const RunResult plain = fixture.Run("ENTER\n");
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.err, "");
  const fs::path named = fixture.PathOf("config\\zododuri\\zododuri.conf");
  const RunResult configured = fixture.Run("ENTER\n", {"--config", named.string()});
  EXPECT_EQ(configured.status, 0);
  EXPECT_EQ(configured.err, "zododuri: " + named.string() +
                                ":1: bogus: no such setting; the line is ignored "
                                "(zododuri --print-config lists them)\n");
  // The ignored line changes nothing in the game: both runs end with the same screen.
  EXPECT_EQ(configured.screen, plain.screen);
  // A named file that is not there is a warning too, and the game plays.
  const RunResult missing = fixture.Run("ENTER\n", {"--config", (fixture.dir / "none.conf").string()});
  EXPECT_EQ(missing.status, 0);
  EXPECT_NE(missing.err.find("cannot read the settings file"), std::string::npos) << missing.err;
}

TEST(PlayerFolders, TheDesktopsFoldersElseTheHomeFolders) {
  ScopedEnv env;
  // HOME is set as well, so that the results do not depend on the account that runs the test.
  env.Set("HOME", "/home/player").Set("XDG_CONFIG_HOME", "/cfg").Set("XDG_DATA_HOME", "/data");
  env.Set("XDG_PICTURES_DIR", "/pics");
  EXPECT_EQ(DefaultSettingsPath(), fs::path("/cfg/zododuri/zododuri.conf"));
  EXPECT_EQ(PlayerDataFolder(), fs::path("/data/zododuri"));
  EXPECT_EQ(ScreenshotFolder(), fs::path("/pics/zododuri"));
  // Unset, or not an absolute path: the home folder's.
  env.Set("XDG_CONFIG_HOME", "").Set("XDG_DATA_HOME", "relative/data").Set("XDG_PICTURES_DIR", "");
  EXPECT_EQ(DefaultSettingsPath(), fs::path("/home/player/.config/zododuri/zododuri.conf"));
  EXPECT_EQ(PlayerDataFolder(), fs::path("/home/player/.local/share/zododuri"));
  EXPECT_EQ(ScreenshotFolder(), fs::path("/home/player/.local/share/zododuri/screenshots"));
  // The desktop's own list of folders names the pictures folder.
  FixtureGame folders;
  // XDG_PICTURES_DIR is empty at this point, which is what sends the search on to this list. The
  // list is found in the configuration folder, and its $HOME becomes the value of the variable.
  folders.WriteBytes("user-dirs.dirs", "# made by xdg-user-dirs\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  env.Set("XDG_CONFIG_HOME", folders.PathOf("").string());
  EXPECT_EQ(ScreenshotFolder(), fs::path("/home/player/Bilder/zododuri"));
  // The home folder itself, from either place, means the desktop has no pictures folder.
  for (const char* home : {"/home/player", "/home/player/", "/home/player/."}) {
    // The list still names Bilder, yet the result is the data folder: a variable that names the
    // home folder ends the search and does not pass it on to the list. The three spellings show
    // that the paths are compared in a normal form.
    env.Set("XDG_PICTURES_DIR", home);
    EXPECT_EQ(ScreenshotFolder(), fs::path("/home/player/.local/share/zododuri/screenshots")) << home;
  }
  // The variable is emptied again so that the list is consulted, this time with an entry that is
  // the home folder itself.
  env.Set("XDG_PICTURES_DIR", "");
  folders.WriteBytes("user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\n");
  EXPECT_EQ(ScreenshotFolder(), fs::path("/home/player/.local/share/zododuri/screenshots"));
}

TEST(PlayerFolders, AGamesSaveFolderIsNamedReadablyAndUniquely) {
  ScopedEnv env;
  env.Set("XDG_DATA_HOME", "/data");
  // The blank in the folder's name becomes an underscore, and what follows the hyphen tells apart
  // games whose folders have the same name in different places.
  const fs::path a = PlayerSaveFolder("/usr/share/games/corked spring");
  // The slash at the end must not hide the folder's name: taken literally, the last part of this
  // path is empty.
  const fs::path b = PlayerSaveFolder("/opt/corked spring/");
  EXPECT_EQ(a.parent_path(), fs::path("/data/zododuri/saves"));
  EXPECT_TRUE(a.filename().string().starts_with("corked_spring-")) << a;
  EXPECT_TRUE(b.filename().string().starts_with("corked_spring-")) << b;
  EXPECT_NE(a, b);
  // Another spelling of the same folder must lead to the same saves, or a player who starts the
  // game with a different path would no longer find them.
  EXPECT_EQ(PlayerSaveFolder("/usr/share/games/corked spring/."), a);
  EXPECT_EQ(PlayerSaveFolder("/"), PlayerSaveFolder("/"));
  // The root folder has no name to borrow, so the fixed word "game" takes its place.
  EXPECT_TRUE(PlayerSaveFolder("/").filename().string().starts_with("game-"));
}

}  // namespace
