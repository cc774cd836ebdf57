/*
 * Turns settings text into a Settings value and writes such text back. ParseSettings starts from
 * the defaults, cuts the text into lines and hands each key and value to ReadSetting, which picks
 * a reader by the key. A reader either overwrites one setting or leaves it and warns, so a bad
 * line costs only itself. The warnings of one text share one counter, which limits how many are
 * printed. The key name table and the number ranges beside it serve both directions, from name to
 * scan code and back, so that a written binding line reads back as the same keys.
 */
#include "platform/settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ostream>
#include <sstream>
#include <system_error>

#include "host/pc_keys.h"
#include "platform/input_file.h"
#include "services/files.h"
#include "services/text_path.h"
#include "services/texts.h"

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 are where char is signed.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Carriage return counts as a blank, so a file with Windows line ends reads the same. Text of
// blanks only returns early, since substr would throw on a start of npos.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// One row of the key table. A usage may stand under two names: both are understood when read, but
// KeyNameOfScanCode takes the first row that fits, so 40 is written as RETURN and 41 as ESCAPE.
// The order of such rows therefore matters.
struct KeyName {
  const char* name;
  int usage;  // USB HID usage of the key
};

// The names a binding may use, with their USB HID usages (SDL's scan codes are these numbers).
// Letters A-Z (4-29), digits 1-9 and 0 (30-39), F1-F12 (58-69) and the keypad digits are made
// by KeyUsage below.
constexpr KeyName kKeyNames[] = {
    {"RETURN", 40},       {"ENTER", 40},     {"ESCAPE", 41},    {"ESC", 41},        {"BACKSPACE", 42},
    {"TAB", 43},          {"SPACE", 44},     {"MINUS", 45},     {"EQUALS", 46},     {"LEFTBRACKET", 47},
    {"RIGHTBRACKET", 48}, {"BACKSLASH", 49}, {"SEMICOLON", 51}, {"APOSTROPHE", 52}, {"GRAVE", 53},
    {"COMMA", 54},        {"PERIOD", 55},    {"SLASH", 56},     {"CAPSLOCK", 57},   {"INSERT", 73},
    {"HOME", 74},         {"PAGEUP", 75},    {"DELETE", 76},    {"END", 77},        {"PAGEDOWN", 78},
    {"RIGHT", 79},        {"LEFT", 80},      {"DOWN", 81},      {"UP", 82},         {"KP_DIVIDE", 84},
    {"KP_MULTIPLY", 85},  {"KP_MINUS", 86},  {"KP_PLUS", 87},   {"KP_ENTER", 88},   {"KP_PERIOD", 99},
    {"LCTRL", 224},       {"LSHIFT", 225},   {"LALT", 226},     {"RCTRL", 228},     {"RSHIFT", 229},
    {"RALT", 230},
};

// The usages run 1 to 9 and then 0, so '1' gives 30, '9' gives 38 and '0' needs its own case, 39.
// The caller must have checked that it is a digit.
int DigitUsage(char digit) { return digit == '0' ? 39 : 30 + (digit - '1'); }

struct GameKeyName {
  const char* name;
  GameKey key;
};

// Names must be in lower case, because GameKeyOfName lowers only the text it looks up. None has no
// row, so the functions that use the table treat it apart. The default text lists its bind lines
// in this order.
constexpr GameKeyName kGameKeys[] = {
    {"up", GameKey::Up},         {"down", GameKey::Down},   {"left", GameKey::Left},
    {"right", GameKey::Right},   {"enter", GameKey::Enter}, {"space", GameKey::Space},
    {"escape", GameKey::Escape},
};

// An unknown name gives -1, a value outside the enumerators, because None is itself a valid answer
// for "none". A caller must test for it before storing the result.
GameKey GameKeyOfName(const std::string& name) {
  const std::string lower = Lower(name);
  if (lower == "none") return GameKey::None;
  for (const GameKeyName& k : kGameKeys) {
    if (lower == k.name) return k.key;
  }
  return static_cast<GameKey>(-1);
}

// The reverse of GameKeyOfName; whatever has no row in the table, None included, comes out as
// "none".
const char* NameOfGameKey(GameKey key) {
  for (const GameKeyName& k : kGameKeys) {
    if (k.key == key) return k.name;
  }
  return "none";
}

// A file of a few dozen lines: far more is no settings file, and it is not read into memory.
constexpr InputFileKind kSettingsFile{"settings file", 1u << 20};
// The warnings written for one file; those beyond are counted and summed up at the end, so that
// a file that is no settings file at all does not flood the terminal.
constexpr int kMostWarnings = 10;

// Counts the warnings of one text and sums up the surplus when it is destroyed: after 13 warnings
// it writes that 3 more were left out. It holds references, so the name and the stream must
// outlive it, and it is passed on by reference because a copy would write its own summary.
struct FileWarnings {
  const std::string& fileName;
  std::ostream& out;
  long long given = 0;
  ~FileWarnings() {
    if (given > kMostWarnings) {
      out << "zododuri: " << OneLineText(fileName) << ": " << given - kMostWarnings
          << " more warnings left out\n";
    }
  }
};

// One line's problems, written as the warnings the player reads. The file's own text may hold
// any bytes: it reaches the terminal as one line with its control characters escaped.
struct LineReader {
  FileWarnings& warnings;
  int line;
  void Warn(const std::string& key, const std::string& problem) const {
    // Counted before the test, so that the count goes on past the limit and the summary knows the
    // surplus.
    if (++warnings.given > kMostWarnings) return;
    warnings.out << "zododuri: " << OneLineText(warnings.fileName) << ":" << line << ": " << OneLineText(key)
                 << ": " << OneLineText(problem) << "\n";
  }
};

// Accepts the value only if the number is the whole of it: "12x" stops short of the end and fails,
// and from_chars takes neither a leading blank nor a plus sign. A number too big for int fails
// through ec. On failure `out` is untouched, which ReadNumber relies on.
bool ParseInt(const std::string& value, int low, int high, int& out) {
  int number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (ec != std::errc() || end != value.data() + value.size() || number < low || number > high) return false;
  out = number;
  return true;
}

// As with ParseInt, `out` keeps its value when the text is not understood, so ReadFlag can name
// the value that stays in force.
bool ParseBool(const std::string& value, bool& out) {
  const std::string lower = Lower(value);
  if (lower == "true" || lower == "yes" || lower == "on" || lower == "1") {
    out = true;
    return true;
  }
  if (lower == "false" || lower == "no" || lower == "off" || lower == "0") {
    out = false;
    return true;
  }
  return false;
}

void ReadNumber(const LineReader& r, const std::string& key, const std::string& value, int low, int high,
                int& field) {
  // The value named in the warning is what the field holds now, the default or an earlier line's:
  // after "volume = 50", a line "volume = 200" warns that 50 is used.
  if (!ParseInt(value, low, high, field)) {
    r.Warn(key, "\"" + value + "\" is not a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high) + "; " + std::to_string(field) + " is used");
  }
}

void ReadFlag(const LineReader& r, const std::string& key, const std::string& value, bool& field) {
  if (!ParseBool(value, field)) {
    r.Warn(key, "\"" + value + "\" is neither true nor false; " + std::string(field ? "true" : "false") +
                    " is used");
  }
}

// Maps two words onto a bool. Both words must be given in lower case, as only the value is lowered
// before comparing.
void ReadChoice(const LineReader& r, const std::string& key, const std::string& value, const char* whenTrue,
                const char* whenFalse, bool& field) {
  const std::string lower = Lower(value);
  if (lower == whenTrue || lower == whenFalse) {
    field = lower == whenTrue;
    return;
  }
  r.Warn(key, "\"" + value + "\" is neither " + whenFalse + " nor " + whenTrue + "; " +
                  (field ? whenTrue : whenFalse) + " is used");
}

constexpr std::pair<const char*, UnfocusedHold> kHolds[] = {
    {"never", UnfocusedHold::Never}, {"timed", UnfocusedHold::Timed}, {"always", UnfocusedHold::Always}};

// A setting that is one of a few names ("never, timed, always").
template <typename Choice, std::size_t N>
void ReadNamed(const LineReader& r, const std::string& key, const std::string& value,
               const std::pair<const char*, Choice> (&names)[N], Choice& field) {
  for (const auto& [name, choice] : names) {
    if (Lower(value) == name) {
      field = choice;
      return;
    }
  }
  // Reached only when no name fitted: builds the list of names and finds the current choice's own
  // name. Each choice needs a row in the table, or the warning would name nothing as used.
  std::string list, used;
  for (const auto& [name, choice] : names) {
    list += (list.empty() ? "" : ", ") + std::string(name);
    if (choice == field) used = name;
  }
  r.Warn(key, "\"" + value + "\" is not one of " + list + "; " + used + " is used");
}

constexpr std::pair<const char*, VoiceChoice> kVoices[] = {
    {"auto", VoiceChoice::Auto}, {"service", VoiceChoice::Service}, {"builtin", VoiceChoice::BuiltIn}};

// "speech.repeat = F4": one key, or none.
void ReadSpeechKey(const LineReader& r, const std::string& key, const std::string& value, int& field) {
  // Tested before the lookup, because ScanCodeOfKeyName answers 0 for an unknown name, and "none"
  // would otherwise be warned about. In the field, 0 means no key.
  if (Lower(value) == "none" || value.empty()) {
    field = 0;
  } else if (const int scanCode = ScanCodeOfKeyName(value)) {
    field = scanCode;
  } else {
    r.Warn(key, "no key is named \"" + value + "\"; " +
                    (field ? KeyNameOfScanCode(field) : std::string("none")) + " is used");
  }
}

// "bind.up = W, KP_8": every known name is bound; an unknown one is left out with a warning.
void ReadBinding(const LineReader& r, const std::string& key, GameKey gameKey, const std::string& value,
                 Settings& settings) {
  // A line replaces what was bound to this game key before, so the last of several lines counts
  // and an empty value clears the list. Bindings of other game keys stay.
  std::erase_if(settings.bindings, [&](const KeyBinding& b) { return b.key == gameKey; });
  std::stringstream names(value);
  for (std::string name; std::getline(names, name, ',');) {
    name = Trim(name);
    // Empty items are passed over in silence, so "W,,KP_8" or a trailing comma binds just the
    // named keys.
    if (name.empty()) continue;
    if (const int scanCode = ScanCodeOfKeyName(name)) {
      settings.bindings.push_back({scanCode, gameKey});
    } else {
      r.Warn(key, "no key is named \"" + name + "\"; it is left out");
    }
  }
}

// `button` must be a valid index, as PadButtonOfName gives it. The value "none" is no error: it
// stores None, so the button stands for nothing.
void ReadPadButton(const LineReader& r, const std::string& key, int button, const std::string& value,
                   Settings& settings) {
  const GameKey gameKey = GameKeyOfName(value);
  if (gameKey == static_cast<GameKey>(-1)) {
    r.Warn(key, "\"" + value + "\" is not one of up, down, left, right, enter, space, escape, none; " +
                    NameOfGameKey(settings.padButtons[button]) + " is used");
    return;
  }
  settings.padButtons[button] = gameKey;
}

// The result is also the index into Settings::padButtons. The comparison is exact, so the name
// must already be in lower case; -1 means no such button.
int PadButtonOfName(const std::string& name) {
  const auto& names = PadButtonNames();
  for (int i = 0; i < kPadButtons; ++i) {
    if (name == names[i]) return i;
  }
  return -1;
}

// Keys are compared in lower case, but the readers get the key as the player wrote it, for their
// warnings. Each match returns at once; whatever gets through all the tests is reported as
// unknown.
void ReadSetting(const LineReader& r, const std::string& key, const std::string& value, Settings& s) {
  const std::string lower = Lower(key);
  if (lower == "scale") return ReadNumber(r, key, value, 0, 16, s.scale);
  if (lower == "fullscreen") return ReadFlag(r, key, value, s.fullscreen);
  if (lower == "mute") return ReadFlag(r, key, value, s.mute);
  if (lower == "volume") return ReadNumber(r, key, value, 0, 100, s.volume);
  if (lower == "aspect") return ReadChoice(r, key, value, "1:1", "4:3", s.squarePixels);
  if (lower == "scaling") return ReadChoice(r, key, value, "sharp", "smooth", s.sharpScaling);
  if (lower == "screenshot_scale") return ReadNumber(r, key, value, 1, 16, s.screenshotScale);
  if (lower == "pad.stick") return ReadChoice(r, key, value, "arrows", "none", s.padStick);
  if (lower == "unfocused") return ReadNamed(r, key, value, kHolds, s.unfocused);
  if (lower == "speech") return ReadFlag(r, key, value, s.speech);
  if (lower == "voice") return ReadNamed(r, key, value, kVoices, s.voice);
  if (lower == "speech.describe") return ReadSpeechKey(r, key, value, s.describeKey);
  if (lower == "speech.repeat") return ReadSpeechKey(r, key, value, s.repeatKey);
  if (lower.starts_with("bind.")) {
    const GameKey gameKey = GameKeyOfName(lower.substr(5));
    // "bind.none" is refused like an unknown game key: both fall through to the warning at the
    // end.
    if (gameKey != GameKey::None && gameKey != static_cast<GameKey>(-1)) {
      return ReadBinding(r, key, gameKey, value, s);
    }
  }
  if (lower.starts_with("pad.")) {
    if (const int button = PadButtonOfName(lower.substr(4)); button >= 0) {
      return ReadPadButton(r, key, button, value, s);
    }
  }
  r.Warn(key, "no such setting; the line is ignored (zododuri --print-config lists them)");
}

// Every key name a binding may use, as comment lines of the settings text.
std::string KeyNamesText() {
  std::string text, line = "# Names: A-Z, 0-9, F1-F12, KP_0-KP_9";
  for (const KeyName& k : kKeyNames) {
    const std::string name = std::string(", ") + k.name;
    // Wraps before a name that would take the line past 96 characters; the comma that closes a
    // full line comes on top of that.
    if (line.size() + name.size() > 96) {
      text += line + ",\n";
      // The new line starts with "#" so that it remains a comment when read back. The name is
      // appended from its second character, as its comma already ended the line before.
      line.assign(1, '#');
      line.append(name, 1);
    } else {
      line += name;
    }
  }
  return text + line + ".\n";
}

}  // namespace

const std::string& GameKeyText(GameKey key) {
  // Static because the function returns a reference, which must stay valid after the call.
  static const std::string kNone;
  switch (key) {
    case GameKey::Up:
      return kKeyUp;
    case GameKey::Down:
      return kKeyDown;
    case GameKey::Left:
      return kKeyLeft;
    case GameKey::Right:
      return kKeyRight;
    case GameKey::Enter:
      return kKeyEnter;
    case GameKey::Space:
      return kKeySpace;
    case GameKey::Escape:
      return kKeyEsc;
    case GameKey::None:
      break;
  }
  return kNone;
}

const std::array<const char*, kPadButtons>& PadButtonNames() {
  // clang-format off
  static const std::array<const char*, kPadButtons> kNames = {
      "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder",
      "rightshoulder", "dpup", "dpdown", "dpleft", "dpright"};
  // clang-format on
  return kNames;
}

// The member initialisers have already set each button to None, so those not listed here, such as
// "y" and "guide", do nothing. A name listed here must occur in PadButtonNames, since the result
// is used as an index without a check for -1.
Settings::Settings() {
  const std::pair<const char*, GameKey> defaults[] = {
      {"a", GameKey::Enter},      {"b", GameKey::Escape},      {"x", GameKey::Space},
      {"start", GameKey::Escape}, {"dpup", GameKey::Up},       {"dpdown", GameKey::Down},
      {"dpleft", GameKey::Left},  {"dpright", GameKey::Right},
  };
  for (const auto& [name, key] : defaults) padButtons[PadButtonOfName(name)] = key;
}

// Tries single letters and digits, then the keypad digits, then the function keys, then the table.
// "W" gives 4 + 22 = 26, "KP_8" gives 89 + 7 = 96 and "F4" gives 57 + 4 = 61. Case and surrounding
// blanks do not matter.
int ScanCodeOfKeyName(const std::string& name) {
  const std::string upper = Upper(Trim(name));
  if (upper.size() == 1 && upper[0] >= 'A' && upper[0] <= 'Z') return 4 + (upper[0] - 'A');
  if (upper.size() == 1 && upper[0] >= '0' && upper[0] <= '9') return DigitUsage(upper[0]);
  if (upper.size() == 4 && upper.starts_with("KP_") && upper[3] >= '0' && upper[3] <= '9') {
    return upper[3] == '0' ? 98 : 89 + (upper[3] - '1');
  }
  int f = 0;
  // A lone "F" was taken as a letter above. "F13" or "FX" fails in ParseInt, goes on to the table,
  // and ends as unknown.
  if (upper.size() >= 2 && upper[0] == 'F' && ParseInt(upper.substr(1), 1, 12, f)) return 57 + f;
  for (const KeyName& k : kKeyNames) {
    if (upper == k.name) return k.usage;
  }
  return 0;
}

// Must mirror the ranges in ScanCodeOfKeyName, because BindingLine writes these names for
// ReadBinding to read. For example 38 gives "9", 39 gives "0", 61 gives "F4" and 96 gives "KP_8".
std::string KeyNameOfScanCode(int scanCode) {
  if (scanCode >= 4 && scanCode <= 29) return std::string(1, static_cast<char>('A' + scanCode - 4));
  if (scanCode >= 30 && scanCode <= 39)
    return std::string(1, scanCode == 39 ? '0' : static_cast<char>('1' + scanCode - 30));
  // Appended, not "F" + number: g++ 12 at -O3 warns of the latter (-Wrestrict).
  const auto numbered = [](const char* head, int n) { return std::string(head).append(std::to_string(n)); };
  if (scanCode >= 58 && scanCode <= 69) return numbered("F", scanCode - 57);
  if (scanCode >= 89 && scanCode <= 97) return numbered("KP_", scanCode - 88);
  if (scanCode == 98) return "KP_0";
  for (const KeyName& k : kKeyNames) {
    if (k.usage == scanCode) return k.name;
  }
  return "";
}

// With no key bound the result ends after the equals sign, which ReadBinding takes as clearing the
// list. A scan code without a name adds no name, so that binding is not carried into the file.
std::string BindingLine(const std::vector<KeyBinding>& bindings, GameKey key) {
  std::string names;
  for (const KeyBinding& b : bindings) {
    if (b.key == key) names += (names.empty() ? "" : ", ") + KeyNameOfScanCode(b.scanCode);
  }
  return std::string("bind.") + NameOfGameKey(key) + " = " + names;
}

std::string WriteSettingLine(const std::filesystem::path& path, const std::string& line) {
  // Reduces a line to its key, trimmed and in lower case, so "Volume=50" in the file is matched by
  // a new "volume = 80".
  const auto keyOf = [](const std::string& text) { return Lower(Trim(text.substr(0, text.find('=')))); };
  std::error_code ec;
  // Read by the settings file's own rules (a regular file, bounded): a file there that cannot be
  // read is left as it is rather than replaced by the one line.
  std::string text, out;
  if (std::filesystem::exists(path, ec)) {
    if (const std::string error = ReadInputFile(TextOfPath(path), kSettingsFile, text); !error.empty())
      return error;
  }
  std::istringstream in(text);
  bool replaced = false;
  for (std::string old; std::getline(in, old);) {
    // The comment is cut off only for the test, so "# scale = 2" is never taken for the setting
    // and stays as it is. A line that is replaced loses the comment at its end.
    const std::string setting = Trim(old.substr(0, old.find('#')));
    if (!replaced && setting.find('=') != std::string::npos && keyOf(setting) == keyOf(line)) {
      out += line + "\n";
      replaced = true;
    } else {
      // getline drops the line end, so it is put back here; a last line that had none gains one.
      out += old + "\n";
    }
  }
  if (!replaced) out += line + "\n";
  // This overload reports through `ec` instead of throwing, which matters for a bare file name,
  // whose parent path is empty. The outcome is not looked at here: what the caller hears of is the
  // result of the write below.
  std::filesystem::create_directories(path.parent_path(), ec);
  // Written beside its name and put in its place whole, as a saved game is, on every system (a
  // plain rename cannot replace a file on Windows).
  if (!ReplaceHostFile(path, out, false)) return "cannot write " + TextOfPath(path);
  return "";
}

Settings ParseSettings(const std::string& text, const std::string& fileName, std::ostream& warnings) {
  Settings settings;
  // Lives until the function returns, so its summary comes after the warnings of the last line.
  FileWarnings fileWarnings{fileName, warnings};
  std::stringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    // Counted before blank and comment lines are skipped, so that the number in a warning is the
    // line's place in the file.
    ++number;
    // The cut is made at the first "#" wherever it stands, so no value can contain one; there is
    // no quoting.
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const LineReader reader{fileWarnings, number};
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
      reader.Warn(line, "not a \"key = value\" line; it is ignored");
      continue;
    }
    // Split at the first equals sign: "scale = 2 # big" arrives as "scale" and "2", and any
    // further equals sign belongs to the value. Lines take effect in order, so a later one for the
    // same setting wins.
    ReadSetting(reader, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), settings);
  }
  return settings;
}

Settings ReadSettingsFile(const std::filesystem::path& path, bool missingIsQuiet, std::ostream& warnings) {
  std::error_code ec;
  // Without `missingIsQuiet` this check is skipped and the path goes straight to ReadInputFile,
  // whose error text becomes the warning.
  if (missingIsQuiet && !std::filesystem::exists(path, ec)) return Settings{};
  std::string text;
  if (const std::string error = ReadInputFile(TextOfPath(path), kSettingsFile, text); !error.empty()) {
    warnings << "zododuri: " << error << "; the defaults are used\n";
    return Settings{};
  }
  return ParseSettings(text, TextOfPath(path), warnings);
}

// The values in the literal text are written by hand and must be kept in step with the
// initialisers of Settings; only the gamepad's button lines are made from a default Settings. The
// text has to pass ParseSettings, so each explanation needs its "#".
std::string DefaultSettingsText() {
  const Settings s;
  std::string text =
      "# Zododuri's settings: save as ~/.config/zododuri/zododuri.conf (or name the file with --config).\n"
      "# One \"key = value\" a line; \"#\" starts a comment. The command line overrides the file.\n\n"
      "# The window's size: N times 320 x 240; 0 picks the largest that fits the desktop.\n"
      "scale = 0\n"
      "# Start in fullscreen (Alt+Enter switches).\n"
      "fullscreen = false\n"
      "# No sound at all.\n"
      "mute = false\n"
      "# The speaker's loudness, 0 to 100.\n"
      "volume = 100\n"
      "# 4:3 shows each pixel 1.2 times as tall as wide, as a monitor of the time did; 1:1 square.\n"
      "aspect = 4:3\n"
      "# smooth: a whole multiple, then one smooth scale to fit; sharp: whole multiples only.\n"
      "scaling = smooth\n"
      "# Print Screen saves the screen as a PNG; above 1, also a copy this many times the size.\n"
      "screenshot_scale = 1\n"
      "# While another window has the focus the game holds: never; timed (its delays, tunes and\n"
      "# pages that turn by themselves wait for the window, its waits for a key go on); always.\n"
      "unfocused = timed\n\n"
      "# Speech: the game's texts, menus and messages spoken as they are shown (--speak).\n"
      "speech = off\n"
      "# The voice: auto (the desktop's speech service, with the player's own voice and rate, when\n"
      "# it answers, else the built-in one), service, or builtin (mixed into the game's sound).\n"
      "voice = auto\n"
      "# With speech on, these keys are the window's, never the game's (none: no key): where the\n"
      "# hero is, and the last line again.\n"
      "speech.describe = F3\n"
      "speech.repeat = F4\n\n"
      "# Extra keys for the game's keys, besides their own; e.g. bind.up = W, KP_8.\n";
  text += KeyNamesText();
  // Left empty, which reads back as no extra keys, the same as the default.
  for (const GameKeyName& k : kGameKeys) text += std::string("bind.") + k.name + " =\n";
  text +=
      "\n# The gamepad: what each button stands for (up, down, left, right, enter, space, escape, none).\n"
      "# A held direction repeats as a held key does.\n";
  const auto& names = PadButtonNames();
  // One line for each button, those that do nothing included, such as "pad.b = escape" and "pad.y
  // = none", so the player sees all the names there are.
  for (int i = 0; i < kPadButtons; ++i) {
    text += std::string("pad.") + names[i] + " = " + NameOfGameKey(s.padButtons[i]) + "\n";
  }
  text += "# The left stick: arrows, or none.\npad.stick = arrows\n";
  return text;
}
