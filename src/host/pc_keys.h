// The one key vocabulary: the PC keyboard's key texts and scan codes, as the game reads them
// from PollKey. A key text is "" for no key, one character for an ordinary key (13 Enter, 27 Esc,
// 32 space, 8 Backspace, 9 Tab), or two characters, code 0 and the scan code, for an extended key.
// Every host turns its own key events into these texts; nothing above the host sees another kind.
#pragma once

#include <string>

// The PC scan codes of the extended keys.
enum PcScanCode : int {
  kScanShiftTab = 15,
  kScanF1 = 59,  // F1..F10 are 59..68
  kScanF10 = 68,
  kScanHome = 71,
  kScanUp = 72,
  kScanPageUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPageDown = 81,
  kScanInsert = 82,
  kScanDelete = 83,
  kScanF11 = 133,
  kScanF12 = 134,
};

// The key text of an extended key: code 0, then the scan code.
inline std::string ExtendedKey(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

inline const std::string kKeyUp = ExtendedKey(kScanUp);
inline const std::string kKeyDown = ExtendedKey(kScanDown);
inline const std::string kKeyLeft = ExtendedKey(kScanLeft);
inline const std::string kKeyRight = ExtendedKey(kScanRight);
inline const std::string kKeyEnter = "\r";
inline const std::string kKeyEsc = "\x1b";
inline const std::string kKeySpace = " ";
inline const std::string kKeyBackspace = "\b";
inline const std::string kKeyTab = "\t";
