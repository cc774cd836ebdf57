// What the player chooses for the window.
#pragma once

struct SdlOptions {
  int scale = 0;  // 0: pick a window size from the display
  bool fullscreen = false;
  bool mute = false;
};
