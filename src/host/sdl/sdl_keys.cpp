/*
 * Turns SDL key events into the strings the game reads as keys, and pushes simulated events into
 * the same SDL queue. Keys that type no text are answered from the key-down: a control character,
 * or a NUL followed by a PC scan code. Printable characters come later as SDL text input and are
 * converted from UTF-8 to CP437 bytes. The two paths complement each other, so a key-down whose
 * text is still to come must yield an empty string, or the key would count twice.
 */
#include "host/sdl/sdl_keys.h"

#include <iconv.h>

#include <cstring>
#include <memory>

#include "host/sdl/sdl_host.h"

namespace {

// The count constructor is needed because a "\0" literal would make an empty string. Up, code 72,
// becomes the two bytes 0 and 72.
std::string Extended(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

struct ScanCode {
  SDL_Scancode sdl;
  int pc;
};

// The extended keys with their PC scan codes.
constexpr ScanCode kExtendedKeys[] = {
    {SDL_SCANCODE_UP, 72},     {SDL_SCANCODE_DOWN, 80},     {SDL_SCANCODE_LEFT, 75},
    {SDL_SCANCODE_RIGHT, 77},  {SDL_SCANCODE_HOME, 71},     {SDL_SCANCODE_END, 79},
    {SDL_SCANCODE_PAGEUP, 73}, {SDL_SCANCODE_PAGEDOWN, 81}, {SDL_SCANCODE_INSERT, 82},
    {SDL_SCANCODE_DELETE, 83}, {SDL_SCANCODE_F1, 59},       {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},     {SDL_SCANCODE_F4, 62},       {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},     {SDL_SCANCODE_F7, 65},       {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},     {SDL_SCANCODE_F10, 68},      {SDL_SCANCODE_F11, 133},
    {SDL_SCANCODE_F12, 134},
};

// With Num Lock off the keypad is the cursor block; with it on the digits come as text.
constexpr ScanCode kKeypadKeys[] = {
    {SDL_SCANCODE_KP_8, 72}, {SDL_SCANCODE_KP_2, 80},      {SDL_SCANCODE_KP_4, 75}, {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_1, 79},      {SDL_SCANCODE_KP_9, 73}, {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82}, {SDL_SCANCODE_KP_PERIOD, 83},
};

// Returns 0 for a key that is not in the table, which works as "not found" because no table entry
// has the code 0.
template <std::size_t N>
int PcScanCode(const ScanCode (&table)[N], SDL_Scancode code) {
  for (const ScanCode& entry : table) {
    if (entry.sdl == code) return entry.pc;
  }
  return 0;
}

// The length of the UTF-8 sequence that starts with `lead`.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xe0) == 0xc0) return 2;
  if ((lead & 0xf0) == 0xe0) return 3;
  if ((lead & 0xf8) == 0xf0) return 4;
  // A stray continuation byte or invalid lead counts as one byte, so the caller's loop still moves
  // forward.
  return 1;
}

struct IconvCloser {
  void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

// The PC's code of one character given as UTF-8, or 0 when it has none.
char Cp437Code(iconv_t toCp437, const char* sequence, std::size_t length) {
  // Four bytes hold the longest sequence SequenceLength reports; a larger `length` would overrun
  // `in`.
  char in[4], out[4];
  std::memcpy(in, sequence, length);
  char* inAt = in;
  char* outAt = out;
  std::size_t inLeft = length, outLeft = sizeof out;
  // iconv fails on a character CP437 lacks and on a sequence that is cut short; both come back as
  // 0.
  if (iconv(toCp437, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)) return 0;
  return outAt - out == 1 ? out[0] : 0;
}

}  // namespace

// Tests run from fixed keys to extended keys, then the keypad, then Control with a letter. An
// empty result means that the key-down itself types nothing.
std::string KeyTextOfKeyDown(const SDL_Keysym& key) {
  const bool ctrl = key.mod & KMOD_CTRL;
  const bool alt = key.mod & KMOD_ALT;
  switch (key.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return "\r";
    case SDL_SCANCODE_ESCAPE:
      return "\x1b";
    case SDL_SCANCODE_BACKSPACE:
      return "\b";
    case SDL_SCANCODE_TAB:
      // Shift+Tab has no character of its own, so it is sent as an extended key with scan code 15.
      return (key.mod & KMOD_SHIFT) ? Extended(15) : "\t";
    default:
      break;
  }
  if (const int scan = PcScanCode(kExtendedKeys, key.scancode)) return Extended(scan);
  // With Num Lock on, the keypad falls through to the empty result, since its digits arrive as
  // text.
  if (!(key.mod & KMOD_NUM)) {
    if (const int scan = PcScanCode(kKeypadKeys, key.scancode)) return Extended(scan);
  }
  // Control with a letter types the control character; the system sends no text for it.
  if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z) {
    // Ctrl+A gives 1, Ctrl+C gives 3 and Ctrl+Z gives 26. Using `sym` rather than the scan code
    // follows the keyboard layout.
    return std::string(1, static_cast<char>(key.sym - SDLK_a + 1));
  }
  return "";
}

// Walks the text one UTF-8 sequence at a time; characters without a CP437 code are dropped and the
// rest keep their order.
std::string TypedKeyCodes(const char* utf8) {
  std::string codes;
  std::unique_ptr<void, IconvCloser> toCp437;
  for (std::size_t i = 0, n = std::strlen(utf8); i < n;) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // The clamp keeps a sequence cut off by the end of the string from being read past it: a
    // three-byte lead with one byte left gets length 1.
    const std::size_t length = std::min(SequenceLength(lead), n - i);
    if (lead >= 32 && lead < 127) codes += static_cast<char>(lead);
    if (lead >= 0x80) {
      // The converter is opened at the first character beyond ASCII and reused for the rest of the
      // string, so plain text never needs iconv.
      if (!toCp437) {
        const iconv_t handle = iconv_open("CP437", "UTF-8");
        // Without a converter, the codes gathered so far are still returned.
        if (handle == reinterpret_cast<iconv_t>(-1)) return codes;
        toCp437.reset(handle);
      }
      if (const char code = Cp437Code(static_cast<iconv_t>(toCp437.get()), utf8 + i, length)) codes += code;
    }
    i += length;
  }
  return codes;
}

// KeyTextOfKeyDown gives "\r" for Enter whether or not Alt is held, so only this test tells the
// two apart.
bool IsAltEnter(const SDL_Keysym& key) {
  return (key.mod & KMOD_ALT) &&
         (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER);
}

namespace {

// Queues key-down, typed text and key-up in that order.
void PushKey(const SimulatedKey& key) {
  SDL_Event down{};
  down.type = SDL_KEYDOWN;
  down.key.state = SDL_PRESSED;
  down.key.repeat = key.repeat ? 1 : 0;
  down.key.keysym.scancode = SDL_GetScancodeFromName(key.sdlName.c_str());
  down.key.keysym.sym = SDL_GetKeyFromName(key.sdlName.c_str());
  Uint16 mod = KMOD_NONE;
  if (key.ctrl) mod |= KMOD_LCTRL;
  if (key.alt) mod |= KMOD_LALT;
  if (key.shift) mod |= KMOD_LSHIFT;
  if (key.numLock) mod |= KMOD_NUM;
  down.key.keysym.mod = mod;
  SDL_PushEvent(&down);
  if (!key.typed.empty()) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The event was zeroed, so leaving the last byte alone keeps the text terminated; longer text
    // is cut.
    std::strncpy(text.text.text, key.typed.c_str(), sizeof text.text.text - 1);
    SDL_PushEvent(&text);
  }
  SDL_Event up = down;
  up.type = SDL_KEYUP;
  up.key.state = SDL_RELEASED;
  up.key.repeat = 0;
  SDL_PushEvent(&up);
}

void PushClose() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

}  // namespace

void SimulateKey(const SimulatedKey& key, int afterMs) {
  if (afterMs <= 0) {
    PushKey(key);
    return;
  }
  const auto later = [](Uint32, void* param) -> Uint32 {
    // The timer callback owns the heap copy made below and frees it on return; the caller's key
    // may be gone by then.
    const std::unique_ptr<SimulatedKey> key(static_cast<SimulatedKey*>(param));
    PushKey(*key);
    // Returning 0 stops SDL from repeating the timer.
    return 0;
  };
  SDL_AddTimer(static_cast<Uint32>(afterMs), later, new SimulatedKey(key));
}

void SimulateWindowClose(int afterMs) {
  if (afterMs <= 0) {
    PushClose();
    return;
  }
  const auto later = [](Uint32, void*) -> Uint32 {
    PushClose();
    return 0;
  };
  SDL_AddTimer(static_cast<Uint32>(afterMs), later, nullptr);
}
