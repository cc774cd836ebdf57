// Texts made from values: number texts for the screen, JSON strings for dumps and the tool.
#pragma once

#include <cstdint>
#include <string>

// A number as the game shows it: one blank in front when it is 0 or more.
std::string NumberText(std::int16_t value);
// The text as one line: line ends, tabs and the other control characters (which names from the
// data may hold) written as escapes, so that a failure's message or a trace stays one line.
std::string OneLineText(const std::string& text);
// A JSON string holding each byte as the character of that code; controls and bytes above 127
// as \u00XX.
std::string JsonString(const std::string& bytes);
