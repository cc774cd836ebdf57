/*
 * Turns key texts, DOS paths and file contents into the one-line pieces a record is made of, and
 * key names back into key texts.
 */
#include "replay/record_format.h"

#include <zlib.h>

#include <cstdio>

#include "backends/headless/input_script.h"
#include "host/pc_keys.h"

std::string RecordHeader() {
  return "zododuri-record " + std::to_string(kRecordFormat) + " engine " + kEngineVersion;
}

std::string RecordKeyName(const std::string& keyText) {
  if (keyText.empty()) return "none";
  static const char* const kNamed[] = {"ENTER", "SPACE", "ESC", "BACKSPACE", "TAB", "UP", "DOWN",
                                       "LEFT",  "RIGHT", "F1",  "F2",        "F3",  "F4", "F5",
                                       "F6",    "F7",    "F8",  "F9",        "F10"};
  // Names go before the byte forms below and are matched through KeyTextFromName, which also does
  // the reading back, so a name written here returns the same key text.
  for (const char* name : kNamed) {
    if (KeyTextFromName(name) == keyText) return name;
  }
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(keyText[i]); };
  if (keyText.size() == 1) {
    if (byte(0) >= 33 && byte(0) <= 126) return keyText;
    // Other single bytes go out in decimal: 200 gives "CHAR 200".
    return "CHAR " + std::to_string(byte(0));
  }
  // The only other key texts are code 0 and a scan code.
  return "EXT " + std::to_string(byte(1));
}

std::optional<std::string> KeyFromRecordName(const std::string& name) {
  if (name == "none") return std::string();
  return KeyTextFromName(name);
}

std::string RecordPathText(const std::string& dosPath) {
  std::string text;
  for (std::size_t i = 0; i < dosPath.size(); ++i) {
    const unsigned char c = dosPath[i];
    // A literal backslash before x would look like an escape, so it is escaped itself: A\x1
    // becomes A\x5cx1, while DATA\X.DAT stays as it is.
    const bool escapedSlash = c == '\\' && i + 1 < dosPath.size() && dosPath[i + 1] == 'x';
    if (c < 32 || c > 126 || escapedSlash) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      text += hex;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

std::string FileFingerprint(const std::vector<std::uint8_t>& bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most 4 GiB a call; data files are far smaller, but stay correct.
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = std::min<std::size_t>(bytes.size() - at, 1u << 30);
    crc = crc32(crc, bytes.data() + at, static_cast<uInt>(n));
    at += n;
  }
  char hex[9];
  // uLong can be 64 bits wide; the mask holds the text to eight digits, which fill hex with the
  // terminator. An empty file gives "0 00000000".
  std::snprintf(hex, sizeof hex, "%08lx", crc & 0xffffffffUL);
  return std::to_string(bytes.size()) + " " + hex;
}
