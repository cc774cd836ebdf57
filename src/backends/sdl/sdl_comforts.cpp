#include "backends/sdl/sdl_comforts.h"

#include "backends/sdl/sdl_bindings.h"
#include "backends/sdl/sdl_icon.h"
#include "backends/sdl/sdl_screenshot.h"
#include "platform/player_folders.h"

namespace {

// The pointer hides at a key and shows again when the mouse moves; the mouse's motion is only
// listened to while the pointer is hidden, so an idle mouse over the window costs nothing.
void HidePointer() {
  if (SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE) return;
  SDL_ShowCursor(SDL_DISABLE);
  SDL_EventState(SDL_MOUSEMOTION, SDL_ENABLE);
}

void ShowPointer() {
  SDL_ShowCursor(SDL_ENABLE);
  SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
}

bool HandleKeyDown(Comforts& c, const SDL_KeyboardEvent& down, const Frame& frame, KeyBuffer& keys) {
  HidePointer();
  c.dropText = false;
  if (down.keysym.scancode == SDL_SCANCODE_PRINTSCREEN) {
    if (!down.repeat) c.note = TakeScreenshot(frame, c.settings, c.screenshotFolder);
    return true;
  }
  const std::string bound = BoundKeyText(c.settings.bindings, down.keysym);
  if (bound.empty()) return false;
  keys.Push(bound);
  c.dropText = true;
  return true;
}

}  // namespace

void OpenComforts(Comforts& c, const SdlOptions& options, SDL_Window* window) {
  c.settings = options.settings;
  c.screenshotFolder = ScreenshotFolder();
  SDL_EventState(SDL_MOUSEMOTION, SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE ? SDL_ENABLE : SDL_IGNORE);
  SetWindowIcon(window);
  OpenGamepads(c.pads, c.settings, window);
}

void CloseComforts(Comforts& c) { CloseGamepads(c.pads); }

bool HandleComfortEvent(Comforts& c, const SDL_Event& event, const Frame& frame, KeyBuffer& keys) {
  switch (event.type) {
    case SDL_KEYDOWN:
      return HandleKeyDown(c, event.key, frame, keys);
    case SDL_TEXTINPUT:
      if (!c.dropText) return false;
      c.dropText = false;
      return true;
    case SDL_MOUSEMOTION:
      ShowPointer();
      return true;
    default:
      return HandleGamepadEvent(c.pads, event, keys);
  }
}
