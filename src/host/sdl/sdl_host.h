// The SDL2 window: the 320 x 200 frame scaled with 4:3 aspect correction, keys with their PC
// codes, and the PC speaker as a square wave. The only code that includes SDL.
#pragma once

#include <memory>
#include <string>

#include "host/host.h"

struct SdlOptions {
  int scale = 0;  // 0: pick a window size from the display
  bool fullscreen = false;
  bool mute = false;
};

// Opens the window (and the audio device, when there is one). Throws std::runtime_error when no
// window can be opened.
std::unique_ptr<Host> MakeSdlHost(const SdlOptions& options);

// Where the picture lies in a drawable area of `width` x `height` pixels. Each screen pixel is
// 1.2 times as tall as wide, so the picture is 4:3: 320n x 240n for the largest whole n that
// fits, centred; an area smaller than 320 x 240 gets the largest 4:3 picture that fits.
struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PictureRect&) const = default;
};
PictureRect PlacePicture(int width, int height);

// The frame with the message of a fatal failure drawn over its middle in text cells.
Frame FatalMessageFrame(const Frame& frame, const std::string& message);

// Test support: puts into SDL's event queue what the system sends when a key is pressed: the
// key-down of the key SDL names `sdlName` ("Up", "Return", "Keypad 8", "A"), then the text it
// types, if any. With `afterMs` > 0 it happens that much later, from SDL's timer thread.
struct SimulatedKey {
  std::string sdlName;
  std::string typed;  // UTF-8, as SDL's text input delivers it
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool numLock = false;
  bool repeat = false;  // a key-down of a held key
};
void SimulateKey(const SimulatedKey& key, int afterMs = 0);
// The window's close button, as the system reports it.
void SimulateWindowClose(int afterMs = 0);
