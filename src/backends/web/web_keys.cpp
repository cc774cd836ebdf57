#include "backends/web/web_keys.h"

#include <iconv.h>

#include <cstring>

#include "host/pc_keys.h"

namespace {

struct NamedKey {
  const char* name;
  int pc;
};

// The extended keys with their PC scan codes. The keypad without Num Lock reports these names
// too, and with it the digits, as the PC's keypad does.
constexpr NamedKey kExtendedKeys[] = {
    {"ArrowUp", kScanUp},    {"ArrowDown", kScanDown}, {"ArrowLeft", kScanLeft}, {"ArrowRight", kScanRight},
    {"Home", kScanHome},     {"End", kScanEnd},        {"PageUp", kScanPageUp},  {"PageDown", kScanPageDown},
    {"Insert", kScanInsert}, {"Delete", kScanDelete},  {"F1", kScanF1},          {"F2", kScanF1 + 1},
    {"F3", kScanF1 + 2},     {"F4", kScanF1 + 3},      {"F5", kScanF1 + 4},      {"F6", kScanF1 + 5},
    {"F7", kScanF1 + 6},     {"F8", kScanF1 + 7},      {"F9", kScanF1 + 8},      {"F10", kScanF10},
    {"F11", kScanF11},       {"F12", kScanF12},
};

// The PC's code of one character given as UTF-8, or 0 when it has none.
char PcCode(const std::string& utf8) {
  if (utf8.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(utf8[0]);
    return c >= 32 && c < 127 ? static_cast<char>(c) : 0;
  }
  const iconv_t toPc = iconv_open("CP437", "UTF-8");
  if (toPc == reinterpret_cast<iconv_t>(-1)) return 0;
  std::string in = utf8;
  char out[4];
  char* inAt = in.data();
  char* outAt = out;
  std::size_t inLeft = in.size(), outLeft = sizeof out;
  const bool converted = iconv(toPc, &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(toPc);
  return converted && inLeft == 0 && outAt - out == 1 ? out[0] : 0;
}

// True when `key` is one character (the DOM names every other key with a word).
bool OneCharacter(const std::string& key) {
  if (key.empty()) return false;
  const unsigned char lead = static_cast<unsigned char>(key[0]);
  const std::size_t length = lead < 0x80 ? 1 : (lead & 0xe0) == 0xc0 ? 2 : (lead & 0xf0) == 0xe0 ? 3 : 4;
  return key.size() == length;
}

}  // namespace

std::string KeyTextOfDomKey(const DomKeyDown& down) {
  const std::string& key = down.key;
  // The browser's own keys: Tab and Shift+Tab move between the page's buttons, and Control, Alt
  // or the system key with another make the browser's shortcuts (Ctrl+L, Ctrl+W, Alt+Left). The
  // game reads none of them. AltGr (Control with Alt) types text.
  if (key == "Tab" || down.meta || down.ctrl != down.alt) return "";
  const bool altGr = down.ctrl && down.alt;
  if (!altGr) {
    if (key == "Enter") return kKeyEnter;
    if (key == "Escape") return kKeyEsc;
    if (key == "Backspace") return kKeyBackspace;
    for (const NamedKey& named : kExtendedKeys) {
      if (key == named.name) return ExtendedKey(named.pc);
    }
  }
  if (!OneCharacter(key)) return "";
  if (const char code = PcCode(key)) return std::string(1, code);
  return "";
}

bool IsAltEnter(const DomKeyDown& down) { return down.alt && down.key == "Enter"; }

std::optional<MenuInput> MenuInputOfDomKey(const DomKeyDown& down, bool repeat) {
  const std::string& key = down.key;
  if (key == "ArrowUp") return MenuInput::Up;
  if (key == "ArrowDown") return MenuInput::Down;
  if (key == "ArrowLeft") return MenuInput::Left;
  if (key == "ArrowRight") return MenuInput::Right;
  if (key == "Enter" || key == " ") return MenuInput::Choose;
  if ((key == "Escape" || key == "F1") && !repeat) return MenuInput::Back;
  return std::nullopt;
}
