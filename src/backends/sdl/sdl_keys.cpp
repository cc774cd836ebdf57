/*
 * Turns SDL keyboard events into the key texts and code page 437 bytes that the program reads. A
 * key-down is tried in turn against the named keys, the extended table, the keypad table when Num
 * Lock is off, and the Ctrl letters; an empty result leaves the key to text input. Typed text is
 * walked one UTF-8 character at a time, and what lies beyond ASCII goes through the system's
 * converter. No state outlives a call.
 */
#include "backends/sdl/sdl_keys.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <algorithm>
#include <cstring>

#include "host/pc_keys.h"

namespace {

struct ScanCode {
  SDL_Scancode sdl;
  int pc;
};

// The extended keys with their PC scan codes.
constexpr ScanCode kExtendedKeys[] = {
    {SDL_SCANCODE_UP, kScanUp},         {SDL_SCANCODE_DOWN, kScanDown},
    {SDL_SCANCODE_LEFT, kScanLeft},     {SDL_SCANCODE_RIGHT, kScanRight},
    {SDL_SCANCODE_HOME, kScanHome},     {SDL_SCANCODE_END, kScanEnd},
    {SDL_SCANCODE_PAGEUP, kScanPageUp}, {SDL_SCANCODE_PAGEDOWN, kScanPageDown},
    {SDL_SCANCODE_INSERT, kScanInsert}, {SDL_SCANCODE_DELETE, kScanDelete},
    {SDL_SCANCODE_F1, kScanF1},         {SDL_SCANCODE_F2, kScanF1 + 1},
    {SDL_SCANCODE_F3, kScanF1 + 2},     {SDL_SCANCODE_F4, kScanF1 + 3},
    {SDL_SCANCODE_F5, kScanF1 + 4},     {SDL_SCANCODE_F6, kScanF1 + 5},
    {SDL_SCANCODE_F7, kScanF1 + 6},     {SDL_SCANCODE_F8, kScanF1 + 7},
    {SDL_SCANCODE_F9, kScanF1 + 8},     {SDL_SCANCODE_F10, kScanF10},
    {SDL_SCANCODE_F11, kScanF11},       {SDL_SCANCODE_F12, kScanF12},
};

// With Num Lock off the keypad is the cursor block; with it on the digits come as text.
constexpr ScanCode kKeypadKeys[] = {
    {SDL_SCANCODE_KP_8, kScanUp},     {SDL_SCANCODE_KP_2, kScanDown},
    {SDL_SCANCODE_KP_4, kScanLeft},   {SDL_SCANCODE_KP_6, kScanRight},
    {SDL_SCANCODE_KP_7, kScanHome},   {SDL_SCANCODE_KP_1, kScanEnd},
    {SDL_SCANCODE_KP_9, kScanPageUp}, {SDL_SCANCODE_KP_3, kScanPageDown},
    {SDL_SCANCODE_KP_0, kScanInsert}, {SDL_SCANCODE_KP_PERIOD, kScanDelete},
};

// A linear search, with 0 for a key that is not in the table. Callers test the result as a
// condition, so no entry may carry the code 0.
template <std::size_t N>
int ScanCodeIn(const ScanCode (&table)[N], SDL_Scancode code) {
  for (const ScanCode& entry : table) {
    if (entry.sdl == code) return entry.pc;
  }
  return 0;
}

// The length of the UTF-8 sequence that starts with `lead`.
std::size_t SequenceLength(unsigned char lead) {
  // The high bits of the lead byte tell the length: 0xC3 & 0xE0 is 0xC0, so two bytes. A stray
  // continuation byte counts as one, which keeps the caller's loop moving.
  if (lead < 0x80) return 1;
  if ((lead & 0xe0) == 0xc0) return 2;
  if ((lead & 0xf0) == 0xe0) return 3;
  if ((lead & 0xf8) == 0xf0) return 4;
  return 1;
}

// The PC's code of one character given as UTF-8, or 0 when it has none: the system converts to
// the PC's code page (437), with iconv on POSIX systems and by itself on Windows.
#ifdef _WIN32
class PcCodePage {
 public:
  char Code(const char* sequence, std::size_t length) {
    // Two units, because a four-byte sequence becomes a surrogate pair in UTF-16.
    wchar_t wide[2];
    const int n =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, sequence, static_cast<int>(length), wide, 2);
    if (n <= 0) return 0;
    char out[4];
    BOOL defaulted = FALSE;
    // Without best-fit mapping a character that merely resembles one in the code page is refused;
    // `defaulted` then tells a substituted character from a real one.
    const int m =
        WideCharToMultiByte(437, WC_NO_BEST_FIT_CHARS, wide, n, out, sizeof out, nullptr, &defaulted);
    return m == 1 && !defaulted ? out[0] : 0;
  }
};
#else
// Owns an iconv descriptor, so it is not copyable: two copies would close the same one.
class PcCodePage {
 public:
  PcCodePage() = default;
  PcCodePage(const PcCodePage&) = delete;
  PcCodePage& operator=(const PcCodePage&) = delete;
  ~PcCodePage() {
    if (opened_) iconv_close(toPc_);
  }
  char Code(const char* sequence, std::size_t length) {
    // Opened at the first character that needs it, so plain ASCII text never does. After a failed
    // open the flag stays false, and the destructor has nothing to close.
    if (!opened_) {
      toPc_ = iconv_open("CP437", "UTF-8");
      if (toPc_ == reinterpret_cast<iconv_t>(-1)) return 0;
      opened_ = true;
    }
    // `length` must be at most 4, which SequenceLength guarantees.
    char in[4], out[4];
    std::memcpy(in, sequence, length);
    char* inAt = in;
    char* outAt = out;
    std::size_t inLeft = length, outLeft = sizeof out;
    if (iconv(toPc_, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)) return 0;
    return outAt - out == 1 ? out[0] : 0;
  }

 private:
  iconv_t toPc_{};
  bool opened_ = false;
};
#endif

}  // namespace

std::string KeyTextOfKeyDown(const SDL_Keysym& key) {
  const bool ctrl = key.mod & KMOD_CTRL;
  const bool alt = key.mod & KMOD_ALT;
  switch (key.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return kKeyEnter;
    case SDL_SCANCODE_ESCAPE:
      return kKeyEsc;
    case SDL_SCANCODE_BACKSPACE:
      return kKeyBackspace;
    case SDL_SCANCODE_TAB:
      return (key.mod & KMOD_SHIFT) ? ExtendedKey(kScanShiftTab) : kKeyTab;
    default:
      break;
  }
  if (const int scan = ScanCodeIn(kExtendedKeys, key.scancode)) return ExtendedKey(scan);
  if (!(key.mod & KMOD_NUM)) {
    if (const int scan = ScanCodeIn(kKeypadKeys, key.scancode)) return ExtendedKey(scan);
  }
  // Control with a letter types the control character; the system sends no text for it.
  if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z) {
    // Ctrl+A gives 1, Ctrl+C 3 and Ctrl+Z 26. Alt is excluded since AltGr can arrive as Ctrl with
    // Alt and does type text.
    return std::string(1, static_cast<char>(key.sym - SDLK_a + 1));
  }
  return "";
}

std::string TypedKeyCodes(const char* utf8) {
  std::string codes;
  PcCodePage pc;
  for (std::size_t i = 0, n = std::strlen(utf8); i < n;) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // The minimum keeps a sequence cut short by the end of the string from being read past it.
    const std::size_t length = std::min(SequenceLength(lead), n - i);
    // Control characters and 127 are dropped here. ASCII is copied as it is; é (C3 A9) becomes the
    // single byte 0x82.
    if (lead >= 32 && lead < 127) codes += static_cast<char>(lead);
    if (lead >= 0x80) {
      if (const char code = pc.Code(utf8 + i, length)) codes += code;
    }
    i += length;
  }
  return codes;
}

bool IsAltEnter(const SDL_Keysym& key) {
  return (key.mod & KMOD_ALT) &&
         (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER);
}
