#include "host/sdl/sdl_keys.h"

#include <iconv.h>

#include <cstring>
#include <memory>

#include "host/sdl/sdl_host.h"

namespace {

std::string Extended(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

// The PC scan codes of the extended keys.
int ExtendedScanCode(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_UP:
      return 72;
    case SDL_SCANCODE_DOWN:
      return 80;
    case SDL_SCANCODE_LEFT:
      return 75;
    case SDL_SCANCODE_RIGHT:
      return 77;
    case SDL_SCANCODE_HOME:
      return 71;
    case SDL_SCANCODE_END:
      return 79;
    case SDL_SCANCODE_PAGEUP:
      return 73;
    case SDL_SCANCODE_PAGEDOWN:
      return 81;
    case SDL_SCANCODE_INSERT:
      return 82;
    case SDL_SCANCODE_DELETE:
      return 83;
    case SDL_SCANCODE_F11:
      return 133;
    case SDL_SCANCODE_F12:
      return 134;
    default:
      break;
  }
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10) return 59 + (code - SDL_SCANCODE_F1);
  return 0;
}

// With Num Lock off the keypad is the cursor block; with it on the digits come as text.
int KeypadScanCode(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_KP_8:
      return 72;
    case SDL_SCANCODE_KP_2:
      return 80;
    case SDL_SCANCODE_KP_4:
      return 75;
    case SDL_SCANCODE_KP_6:
      return 77;
    case SDL_SCANCODE_KP_7:
      return 71;
    case SDL_SCANCODE_KP_1:
      return 79;
    case SDL_SCANCODE_KP_9:
      return 73;
    case SDL_SCANCODE_KP_3:
      return 81;
    case SDL_SCANCODE_KP_0:
      return 82;
    case SDL_SCANCODE_KP_PERIOD:
      return 83;
    default:
      return 0;
  }
}

// The length of the UTF-8 sequence that starts with `lead`.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xe0) == 0xc0) return 2;
  if ((lead & 0xf0) == 0xe0) return 3;
  if ((lead & 0xf8) == 0xf0) return 4;
  return 1;
}

struct IconvCloser {
  void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

}  // namespace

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
      return (key.mod & KMOD_SHIFT) ? Extended(15) : "\t";
    default:
      break;
  }
  if (const int scan = ExtendedScanCode(key.scancode)) return Extended(scan);
  if (!(key.mod & KMOD_NUM)) {
    if (const int scan = KeypadScanCode(key.scancode)) return Extended(scan);
  }
  // Control with a letter types the control character; the system sends no text for it.
  if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z) {
    return std::string(1, static_cast<char>(key.sym - SDLK_a + 1));
  }
  return "";
}

std::string TypedKeyCodes(const char* utf8) {
  std::string codes;
  std::unique_ptr<void, IconvCloser> toCp437;
  for (std::size_t i = 0, n = std::strlen(utf8); i < n;) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = std::min(SequenceLength(lead), n - i);
    if (lead >= 32 && lead < 127) {
      codes += static_cast<char>(lead);
    } else if (lead >= 0x80) {
      if (!toCp437) {
        iconv_t handle = iconv_open("CP437", "UTF-8");
        if (handle == reinterpret_cast<iconv_t>(-1)) return codes;
        toCp437.reset(handle);
      }
      char in[4];
      std::memcpy(in, utf8 + i, length);
      char out[4];
      char* inAt = in;
      char* outAt = out;
      std::size_t inLeft = length, outLeft = sizeof out;
      if (iconv(static_cast<iconv_t>(toCp437.get()), &inAt, &inLeft, &outAt, &outLeft) !=
              static_cast<std::size_t>(-1) &&
          outAt - out == 1) {
        codes += out[0];
      }
    }
    i += length;
  }
  return codes;
}

bool IsAltEnter(const SDL_Keysym& key) {
  return (key.mod & KMOD_ALT) &&
         (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER);
}

namespace {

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
    const std::unique_ptr<SimulatedKey> key(static_cast<SimulatedKey*>(param));
    PushKey(*key);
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
