// What the player chooses for the window.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/settings.h"

struct SdlOptions {
  SdlOptions(int scale_ = 0, bool fullscreen_ = false, bool mute_ = false)
      : scale(scale_), fullscreen(fullscreen_), mute(mute_) {}
  int scale = 0;  // 0: pick a window size from the display
  bool fullscreen = false;
  bool mute = false;
  // The rest of the player's settings: picture shape, loudness, extra keys, the gamepad,
  // screenshots (settings.h). Their defaults are the window as it always was.
  Settings settings;
  std::string title = "Zododuri";
  bool endOnRequest = false;  // SIGUSR1 closes the window (sdl_end_request.h)
  // The port's menu: the settings file it writes the player's changes to (empty: none), and the
  // save slot, which `chooseSlot` (when given) makes the game's.
  std::filesystem::path settingsFile;
  int slot = 1;
  std::function<void(int)> chooseSlot;
  std::function<std::string(int)> slotName;  // what a slot holds, for the menu
};
