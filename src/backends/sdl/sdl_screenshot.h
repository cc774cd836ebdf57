// The screenshot key: the current 320 x 200 frame as a PNG in the player's screenshot folder,
// named by the date and time, the same file that a headless SHOT of that moment writes.
#pragma once

#include <filesystem>
#include <string>

#include "host/host.h"
#include "platform/settings.h"

// Writes the screenshot (and, with screenshotScale > 1, a copy that many times the size in the
// settings' aspect) into `folder`, made when needed; a failure is one line on standard error.
// Returns the note the window shows of it: the file's name, or that it was not saved.
std::string TakeScreenshot(const Frame& frame, const Settings& settings, const std::filesystem::path& folder);
