#include "backends/sdl/sdl_display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <string>

#include "backends/sdl/sdl_x11.h"
#include "platform/palette.h"

namespace {

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 240;  // 200 rows, each 1.2 pixels tall

std::runtime_error SdlError(const std::string& what) {
  return std::runtime_error(what + ": " + SDL_GetError());
}

int PictureHeight(PictureShape shape) { return shape.squarePixels ? kScreenHeight : kPictureHeight; }

// The largest whole multiple of the picture that fills at most nine tenths of the desktop.
int DefaultScale(PictureShape shape) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 2;
  const int n = std::min(usable.w * 9 / 10 / kPictureWidth, usable.h * 9 / 10 / PictureHeight(shape));
  return std::max(n, 1);
}

// The scale asked for, but no larger than the desktop holds: a window larger than the screen
// would open at negative coordinates with its picture out of sight.
int FittingScale(int asked, PictureShape shape) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return asked;
  const int fits = std::max(std::min(usable.w / kPictureWidth, usable.h / PictureHeight(shape)), 1);
  return std::min(asked, fits);
}

// Drivers that open no window anybody sees ("evdev" is the dummy one with the console's keys).
bool IsInvisibleDriver(const std::string& name) {
  return name == "offscreen" || name == "dummy" || name == "evdev";
}

// Starts SDL's video on the first driver that shows a window. SDL itself would fall back to its
// offscreen driver and run the game where nobody sees it.
void StartVideo() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked && *asked) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw SdlError("cannot open a window");
    return;
  }
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (IsInvisibleDriver(name)) continue;
    // Wayland's library complains on standard error when it has no place to look for a display.
    if (name == "wayland" && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("XDG_RUNTIME_DIR")) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, name.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
  const char* display = std::getenv("DISPLAY");
  throw std::runtime_error(std::string("cannot open a window: ") +
                           (display && *display ? "no display answers at DISPLAY=" + std::string(display)
                                                : "no display (DISPLAY is not set)") +
                           "; play in a desktop session, or run --headless");
}

void EnterFullscreen(Display& d) {
  if (WindowManagerDoesFullscreen(d.window)) {
    if (SDL_SetWindowFullscreen(d.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_Rect bounds;
  const int index = SDL_GetWindowDisplayIndex(d.window);
  if (index < 0 || SDL_GetDisplayBounds(index, &bounds) != 0) return;
  SDL_GetWindowPosition(d.window, &d.windowed.x, &d.windowed.y);
  SDL_GetWindowSize(d.window, &d.windowed.w, &d.windowed.h);
  SDL_SetWindowBordered(d.window, SDL_FALSE);
  SDL_SetWindowPosition(d.window, bounds.x, bounds.y);
  SDL_SetWindowSize(d.window, bounds.w, bounds.h);
  SDL_RaiseWindow(d.window);
  SDL_ShowCursor(SDL_DISABLE);
  d.handFullscreen = true;
}

void LeaveFullscreen(Display& d) {
  if (d.handFullscreen) {
    d.handFullscreen = false;
    SDL_SetWindowSize(d.window, d.windowed.w, d.windowed.h);
    SDL_SetWindowPosition(d.window, d.windowed.x, d.windowed.y);
    SDL_SetWindowBordered(d.window, SDL_TRUE);
    SDL_ShowCursor(SDL_ENABLE);
    return;
  }
  if (SDL_SetWindowFullscreen(d.window, 0) == 0) SDL_ShowCursor(SDL_ENABLE);
}

void MakeScreenTexture(Display& d) {
  d.screen = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               kScreenWidth, kScreenHeight);
  if (!d.screen) throw SdlError("cannot make the screen texture");
  SDL_SetTextureScaleMode(d.screen, SDL_ScaleModeNearest);
}

void DropSharp(Display& d) {
  if (d.sharp) SDL_DestroyTexture(d.sharp);
  d.sharp = nullptr;
  d.sharpWidth = d.sharpHeight = 0;
  d.stale = true;  // a new one starts empty
}

// The enlarged frame for a picture of `place`, or null when plain nearest scaling is exact or
// the renderer cannot draw into textures of that size.
SDL_Texture* SharpTexture(Display& d, const PictureRect& place) {
  const int w = kScreenWidth * ((place.w + kScreenWidth - 1) / kScreenWidth);
  const int h = kScreenHeight * ((place.h + kScreenHeight - 1) / kScreenHeight);
  if (w == place.w && h == place.h) return nullptr;
  if (d.sharp && d.sharpWidth == w && d.sharpHeight == h) return d.sharp;
  DropSharp(d);
  SDL_RendererInfo info;
  if (!SDL_RenderTargetSupported(d.renderer) || SDL_GetRendererInfo(d.renderer, &info) != 0) return nullptr;
  if ((info.max_texture_width && w > info.max_texture_width) ||
      (info.max_texture_height && h > info.max_texture_height)) {
    return nullptr;
  }
  d.sharp = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!d.sharp) return nullptr;
  SDL_SetTextureScaleMode(d.sharp, SDL_ScaleModeLinear);
  d.sharpWidth = w;
  d.sharpHeight = h;
  return d.sharp;
}

// A part of the 320 x 200 frame, in its pixels: columns [x0, x1), rows [y0, y1).
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
  // The box in a picture `w` x `h` pixels large, placed at (x, y): whole pixels where Widened.
  SDL_Rect In(int x, int y, int w, int h) const {
    const int left = x0 * w / kScreenWidth, top = y0 * h / kScreenHeight;
    return {x + left, y + top, x1 * w / kScreenWidth - left, y1 * h / kScreenHeight - top};
  }
};
constexpr Box kWholeFrame{0, 0, kScreenWidth, kScreenHeight};

// The smallest box that holds every pixel where `frame` differs from `before`.
Box ChangedBox(const Frame& before, const Frame& frame) {
  Box box{kScreenWidth, kScreenHeight, 0, 0};
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* was = before.data() + y * kScreenWidth;
    const std::uint8_t* is = frame.data() + y * kScreenWidth;
    if (std::memcmp(was, is, kScreenWidth) == 0) continue;
    int left = 0, right = kScreenWidth;
    while (was[left] == is[left]) ++left;
    while (was[right - 1] == is[right - 1]) --right;
    box = {std::min(box.x0, left), std::min(box.y0, y), std::max(box.x1, right), y + 1};
  }
  return box;
}

// `from` frame pixels go to `to` picture pixels: they fall on whole picture pixels only at
// multiples of this many.
int WholeStep(int from, int to) { return from / std::gcd(from, to); }

// The box grown to where the frame's pixels fall on whole pixels of a picture `w` x `h`, so that
// the renderer scales it exactly as it would scale it in the whole frame. Smoothing never reads
// across those edges: the enlarged frame is at least as large as the picture it is drawn to.
Box Widened(Box box, int w, int h) {
  const int across = WholeStep(kScreenWidth, w), down = WholeStep(kScreenHeight, h);
  box.x0 = box.x0 / across * across;
  box.y0 = box.y0 / down * down;
  box.x1 = std::min(kScreenWidth, (box.x1 + across - 1) / across * across);
  box.y1 = std::min(kScreenHeight, (box.y1 + down - 1) / down * down);
  return box;
}

void FillScreenTexture(Display& d, const Frame& frame, const Box& box) {
  const SDL_Rect part = box.In(0, 0, kScreenWidth, kScreenHeight);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(d.screen, &part, &pixels, &pitch) != 0) return;
  for (int y = box.y0; y < box.y1; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + (y - box.y0) * pitch);
    const std::uint8_t* source = frame.data() + y * kScreenWidth;
    for (int x = box.x0; x < box.x1; ++x) row[x - box.x0] = d.colours[source[x]];
  }
  SDL_UnlockTexture(d.screen);
}

// The sharp shape: each picture pixel a block of a x b screen pixels, the same for all. For 4:3
// the block is 5k x 6k, exactly 1.2 times as tall as wide, for the largest k that fits; where
// not even 5 x 6 fits (an area under 1600 x 1200) it is square, n x n for the largest n, the
// nearest shape that keeps every pixel alike (a block of 3 x 4 or 4 x 5 would stretch the rows
// by a third or a quarter instead of a fifth). Square pixels are n x n always.
PictureRect PlaceSharp(int width, int height, PictureShape shape) {
  const auto fits = [&](int a, int b) { return kScreenWidth * a <= width && kScreenHeight * b <= height; };
  int a = 0, b = 0;
  if (!shape.squarePixels) {
    for (int k = 1; fits(5 * k, 6 * k); ++k) a = 5 * k, b = 6 * k;
  }
  if (a == 0) {
    for (int n = 1; fits(n, n); ++n) a = b = n;
  }
  PictureRect r;
  r.w = kScreenWidth * a;
  r.h = kScreenHeight * b;
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

}  // namespace

PictureRect PlacePicture(int width, int height, PictureShape shape) {
  if (shape.sharp) {
    if (const PictureRect sharp = PlaceSharp(width, height, shape); sharp.w > 0) return sharp;
  }
  const int pictureHeight = PictureHeight(shape);
  PictureRect r;
  const int n = std::min(width / kPictureWidth, height / pictureHeight);
  if (n >= 1) {
    r.w = kPictureWidth * n;
    r.h = pictureHeight * n;
  } else if (width * pictureHeight >= height * kPictureWidth) {
    r.h = std::max(height, 0);
    r.w = r.h * kPictureWidth / pictureHeight;
  } else {
    r.w = std::max(width, 0);
    r.h = r.w * pictureHeight / kPictureWidth;
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

void OpenDisplay(Display& d, const SdlOptions& options) {
  // Alt+Tab away from a fullscreen game should not minimise it.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // One 320 x 200 picture scaled a few times a second needs no graphics driver: SDL's own
  // renderer starts in half the time and a fifth of the memory of an OpenGL stack. The
  // environment (SDL_RENDER_DRIVER, SDL_FRAMEBUFFER_ACCELERATION) can still choose another.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The window's class, by which the desktop matches it to its entry (StartupWMClass, and the
  // entry's own name on Wayland) rather than to the program's file name. SDL reads them from
  // the environment only, where a value set by the player still wins.
#ifndef _WIN32  // X11 and Wayland only; Windows knows the program by its file
  setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "org.zododuri.Zododuri", 0);
#endif
  StartVideo();
  d.shape = PictureShape{options.settings.squarePixels, options.settings.sharpScaling};
  const int n = options.scale > 0 ? FittingScale(options.scale, d.shape) : DefaultScale(d.shape);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  d.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kPictureWidth * n, PictureHeight(d.shape) * n, flags);
  if (!d.window) throw SdlError("cannot open a window");
  // Made fullscreen once the window exists, when it can be told whether a window manager will
  // do it.
  if (options.fullscreen) EnterFullscreen(d);
  d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!d.renderer) d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
  if (!d.renderer) throw SdlError("cannot draw in the window");
  MakeScreenTexture(d);
  SDL_RendererInfo info;
  // SDL's software renderer draws into the window's own surface, which keeps what was drawn.
  d.keepsPicture = SDL_GetRendererInfo(d.renderer, &info) == 0 && std::string(info.name) == "software";
  const auto& palette = DefaultPalette();
  for (int i = 0; i < 256; ++i) {
    d.colours[i] = 0xff000000u | (palette[i].r << 16) | (palette[i].g << 8) | palette[i].b;
  }
  SDL_DisplayMode mode;
  const int index = SDL_GetWindowDisplayIndex(d.window);
  if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0) {
    d.refreshSeconds = 1.0 / mode.refresh_rate;
  }
}

void CloseDisplay(Display& d) {
  DropSharp(d);
  if (d.screen) SDL_DestroyTexture(d.screen);
  if (d.renderer) SDL_DestroyRenderer(d.renderer);
  if (d.window) SDL_DestroyWindow(d.window);
  d.screen = nullptr;
  d.renderer = nullptr;
  d.window = nullptr;
}

void RemakeTextures(Display& d) {
  DropSharp(d);
  d.stale = true;
  if (d.screen) SDL_DestroyTexture(d.screen);
  d.screen = nullptr;
  MakeScreenTexture(d);
}

bool DisplayVisible(const Display& d) {
  return !(SDL_GetWindowFlags(d.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

void RedrawWhole(Display& d) { d.stale = true; }

void PresentFrame(Display& d, const Frame& frame, const AuthorPanel* panel) {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(d.renderer, &width, &height) != 0) return;
  const int strip = panel ? PanelStrip(*panel, width, height) : 0;
  const PictureRect place = PlacePicture(width - strip, height, d.shape);
  SDL_Texture* sharp = SharpTexture(d, place);
  if (place != d.shownPlace || width != d.shownWidth || height != d.shownHeight || strip != d.shownStrip)
    d.stale = true;
  const Box box = d.stale ? kWholeFrame : Widened(ChangedBox(d.shown, frame), place.w, place.h);
  if (box.Empty()) return;
  FillScreenTexture(d, frame, box);
  d.shown = frame;
  SDL_Texture* picture = d.screen;
  int pictureWidth = kScreenWidth, pictureHeight = kScreenHeight;
  if (sharp && SDL_SetRenderTarget(d.renderer, sharp) == 0) {
    const SDL_Rect from = box.In(0, 0, kScreenWidth, kScreenHeight);
    const SDL_Rect to = box.In(0, 0, d.sharpWidth, d.sharpHeight);
    SDL_RenderCopy(d.renderer, d.screen, &from, &to);
    SDL_SetRenderTarget(d.renderer, nullptr);
    picture = sharp;
    pictureWidth = d.sharpWidth;
    pictureHeight = d.sharpHeight;
  }
  const bool whole = d.stale || !d.keepsPicture;
  const Box drawn = whole ? kWholeFrame : box;
  if (whole) {
    SDL_SetRenderDrawColor(d.renderer, 0, 0, 0, 255);
    SDL_RenderClear(d.renderer);
  }
  const SDL_Rect from = drawn.In(0, 0, pictureWidth, pictureHeight);
  const SDL_Rect to = drawn.In(place.x, place.y, place.w, place.h);
  SDL_RenderCopy(d.renderer, picture, &from, &to);
  if (whole && strip > 0) DrawPanel(*panel, d.renderer, width, height);
  SDL_RenderPresent(d.renderer);
  d.shownPlace = place;
  d.shownWidth = width;
  d.shownHeight = height;
  d.shownStrip = strip;
  d.stale = sharp && picture != sharp;  // the enlarged frame missed this change
}

bool IsFullscreen(const Display& d) {
  return d.handFullscreen || (SDL_GetWindowFlags(d.window) & SDL_WINDOW_FULLSCREEN);
}

void ToggleFullscreen(Display& d) {
  if (IsFullscreen(d)) {
    LeaveFullscreen(d);
  } else {
    EnterFullscreen(d);
  }
}
