// The window and its renderer: the indexed frame in the default palette's colours, placed and
// scaled as PlacePicture says.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "backends/sdl/sdl_author_view.h"
#include "backends/sdl/sdl_options.h"
#include "host/host.h"

// Where the picture lies in a drawable area of `width` x `height` pixels. Each screen pixel is
// 1.2 times as tall as wide, so the picture is 4:3: 320n x 240n for the largest whole n that
// fits, centred; an area smaller than 320 x 240 gets the largest 4:3 picture that fits.
struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PictureRect&) const = default;
};
// The picture's shape: `squarePixels` makes it 16:10 (320n x 200n); `sharp` gives every pixel
// the same whole block of screen pixels: for 4:3, 5k x 6k for the largest k that fits, else
// (under 1600 x 1200) square n x n; for square pixels n x n. An area too small for one screen
// pixel a pixel gets the smooth shape.
struct PictureShape {
  bool squarePixels = false;
  bool sharp = false;
};
PictureRect PlacePicture(int width, int height, PictureShape shape = {});

// The window's class on X (the desktop entry's StartupWMClass).
inline constexpr const char* kWindowClass = "zododuri";

struct Display {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* screen = nullptr;  // 320 x 200, the frame in colours
  // The frame enlarged by whole factors with hard pixel edges; drawn smoothed to the picture's
  // size, so rows of 1.2 times the width stay even without blurring the pixels.
  SDL_Texture* sharp = nullptr;
  int sharpWidth = 0, sharpHeight = 0;
  double refreshSeconds = 1.0 / 60;
  // Fullscreen made by hand, with no window manager to ask: a borderless window over the whole
  // display, and the place and size to go back to.
  bool handFullscreen = false;
  SDL_Rect windowed{};
  PictureShape shape;
  std::array<std::uint32_t, 256> colours{};  // ARGB8888 of each palette index
  // What the last present left: the frame in `screen` (and `sharp`), where the picture went in
  // a drawing area of that size. A present scales and draws only what changed since, unless
  // `stale` (a new size, exposure, lost textures); where the renderer does not keep its picture
  // between presents (every one but SDL's software renderer may lose it) it draws it whole.
  Frame shown{};
  PictureRect shownPlace;
  int shownWidth = 0, shownHeight = 0, shownStrip = 0;
  bool stale = true;
  bool keepsPicture = false;
};

// Throws std::runtime_error ("cannot open a window: ...") when no window can be opened. SDL's
// offscreen and dummy drivers, which show nothing, are used only when SDL_VIDEODRIVER asks.
void OpenDisplay(Display& display, const SdlOptions& options);
void CloseDisplay(Display& display);
// The textures are lost (a reset render device); made again before the next frame.
void RemakeTextures(Display& display);
// The window's picture is lost (exposed, resized, shown again): the next present draws it whole.
void RedrawWhole(Display& display);
bool DisplayVisible(const Display& display);
// Presents `frame`, converting and scaling only the part that differs from the last one. With
// an author's panel shown, the picture keeps to the area left of the panel's strip.
void PresentFrame(Display& display, const Frame& frame, const AuthorPanel* panel = nullptr);
void ToggleFullscreen(Display& display);
bool IsFullscreen(const Display& display);
