// Texts made from values: number texts for the screen, JSON strings for dumps and the tool.
#include "services/texts.h"

#include <cstdio>

// BASIC's STR$: a space where a minus sign would be.
std::string NumberText(std::int16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "% d", value);
  return text;
}

// Each stored byte as the character of that code; bytes above 127 (and controls) as \u00XX.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string OneLineText(const std::string& text) {
  std::string line;
  for (unsigned char c : text) {
    if (c == '\r') {
      line += "\\r";
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\t') {
      line += "\\t";
    } else if (c < 32 || c == 127) {
      static const char kHex[] = "0123456789abcdef";
      line += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    } else {
      line += static_cast<char>(c);
    }
  }
  return line;
}
