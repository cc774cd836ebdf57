#include "backends/sdl/sdl_bindings.h"

#include "backends/sdl/sdl_keys.h"

std::string BoundKeyText(const std::vector<KeyBinding>& bindings, const SDL_Keysym& key) {
  // Alt+Enter is the window's own, whatever Enter is bound to.
  if (IsAltEnter(key)) return "";
  for (const KeyBinding& binding : bindings) {
    if (binding.scanCode == static_cast<int>(key.scancode)) return GameKeyText(binding.key);
  }
  return "";
}
