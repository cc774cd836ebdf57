// Texts made from values: number texts for the screen, JSON strings for dumps and the tool.
#pragma once

#include <cstdint>
#include <string>

// A number as the game shows it: one blank in front when it is 0 or more.
std::string NumberText(std::int16_t value);
// A JSON string holding each byte as the character of that code; controls and bytes above 127
// as \u00XX.
std::string JsonString(const std::string& bytes);
