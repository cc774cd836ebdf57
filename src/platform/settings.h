// The player's settings: what the window, the speaker, the extra keys and the gamepad do, read
// from a plain `key = value` file with `#` comments. A bad line is a warning, never a failure:
// the setting keeps its default and the game plays on. Nothing here changes what the game
// observes; bound keys and gamepad buttons stand for the game's own PC keys.
#pragma once

#include <array>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

// The game's keys that can have extra keys and gamepad buttons.
enum class GameKey { None, Up, Down, Left, Right, Enter, Space, Escape };
// The PC key text the game reads for it ("" for None).
const std::string& GameKeyText(GameKey key);

// An extra key for one of the game's keys. `scanCode` is the key's USB HID usage, which is also
// SDL's scan code of the key.
struct KeyBinding {
  int scanCode = 0;
  GameKey key = GameKey::None;
  bool operator==(const KeyBinding&) const = default;
};

// The gamepad's buttons, in the order of SDL's game-controller buttons (A = 0 ... D-pad right).
inline constexpr int kPadButtons = 15;
// The setting's name of each button ("a", "start", "dpup", ...), as SDL names them.
const std::array<const char*, kPadButtons>& PadButtonNames();

// What the window holds while another window has the focus: nothing; the timed waits (a delay,
// a tune, a page that turns by itself), which would otherwise run on unseen; or the whole game,
// its clock included.
enum class UnfocusedHold { Never, Timed, Always };

// Which voice speaks the game's texts: the desktop's speech service when it answers, else the
// built-in one (auto); the service only (falling back to the built-in voice with a warning when
// it does not answer); the built-in voice only.
enum class VoiceChoice { Auto, Service, BuiltIn };

struct Settings {
  int scale = 0;  // 0: the largest whole multiple that fits the desktop
  bool fullscreen = false;
  bool mute = false;
  int volume = 100;           // the speaker's loudness, 0 to 100
  bool squarePixels = false;  // aspect 1:1; else each pixel 1.2 times as tall as wide (4:3)
  bool sharpScaling = false;  // whole multiples only, black borders; else one smooth scale to fit
  int screenshotScale = 1;    // > 1: also a copy this many times the size
  std::vector<KeyBinding> bindings;
  std::array<GameKey, kPadButtons> padButtons{};
  bool padStick = true;  // the left stick is the arrows
  UnfocusedHold unfocused = UnfocusedHold::Timed;
  // Speech: the game's texts spoken as they are shown; off, the window is as it always was.
  bool speech = false;
  VoiceChoice voice = VoiceChoice::Auto;
  // The window's speech keys (scan codes, 0: none), taken from the game only while speech is on:
  // the description of where the hero is, and the last line again.
  int describeKey = 60;  // F3
  int repeatKey = 61;    // F4
  Settings();
  bool operator==(const Settings&) const = default;
};

// Reads settings text. Every bad line writes one warning to `warnings`, naming `fileName`, the
// line and the key; that setting keeps its default.
Settings ParseSettings(const std::string& text, const std::string& fileName, std::ostream& warnings);
// Reads the file; a file that cannot be read is a warning, and the defaults hold. With
// `missingIsQuiet`, a file that does not exist is no warning (the usual place, never written).
Settings ReadSettingsFile(const std::filesystem::path& path, bool missingIsQuiet, std::ostream& warnings);
// Every setting with its default and a one-line comment, ready to be saved as the file.
std::string DefaultSettingsText();
// The scan code (USB HID usage) of a key's name in the file ("W", "KP_8", "Up"), 0 when unknown.
int ScanCodeOfKeyName(const std::string& name);
// The file's name of a scan code ("W", "KP_8", "UP"), "" for a key that has none.
std::string KeyNameOfScanCode(int scanCode);
// The settings line of a game key's extra keys: "bind.up = W, KP_8".
std::string BindingLine(const std::vector<KeyBinding>& bindings, GameKey key);
// Writes `line` ("key = value") into the settings file in place of the line that sets the same
// key, or at its end, keeping every other line; the file and its folder are made when missing.
// Returns "" or what went wrong.
std::string WriteSettingLine(const std::filesystem::path& path, const std::string& line);
