/*
 * Translates raw SDL events for the port's menu, without keeping any state. One function decides
 * whether an event opens the menu, another maps keys, pad buttons and mouse actions to menu
 * inputs, and the last turns a pointer position into a screen row. Events with no meaning for the
 * menu give nullopt or -1.
 */
#include "backends/sdl/sdl_menu.h"

bool OpensPortMenu(const SDL_Event& event, const Settings& settings) {
  // Key repeats are ignored, so holding F1 opens the menu once.
  if (event.type == SDL_KEYDOWN) return event.key.keysym.scancode == SDL_SCANCODE_F1 && !event.key.repeat;
  return event.type == SDL_CONTROLLERBUTTONDOWN && event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK &&
         settings.padButtons[SDL_CONTROLLER_BUTTON_BACK] == GameKey::None;
}

std::optional<MenuInput> MenuInputOf(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN) {
    switch (event.key.keysym.scancode) {
      case SDL_SCANCODE_UP:
      case SDL_SCANCODE_KP_8:
        return MenuInput::Up;
      case SDL_SCANCODE_DOWN:
      case SDL_SCANCODE_KP_2:
        return MenuInput::Down;
      case SDL_SCANCODE_LEFT:
      case SDL_SCANCODE_KP_4:
        return MenuInput::Left;
      case SDL_SCANCODE_RIGHT:
      case SDL_SCANCODE_KP_6:
        return MenuInput::Right;
      case SDL_SCANCODE_RETURN:
      case SDL_SCANCODE_KP_ENTER:
      case SDL_SCANCODE_SPACE:
        return MenuInput::Choose;
      case SDL_SCANCODE_ESCAPE:
      case SDL_SCANCODE_F1:
        // F1 also opens the menu, so a repeat from the key still held down must not close it
        // again. The arrows do accept repeats, which lets a held key run through the rows.
        return event.key.repeat ? std::nullopt : std::optional(MenuInput::Back);
      default:
        return std::nullopt;
    }
  }
  if (event.type == SDL_CONTROLLERBUTTONDOWN) {
    switch (event.cbutton.button) {
      case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return MenuInput::Up;
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return MenuInput::Down;
      case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return MenuInput::Left;
      case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return MenuInput::Right;
      case SDL_CONTROLLER_BUTTON_A:
        return MenuInput::Choose;
      case SDL_CONTROLLER_BUTTON_B:
      case SDL_CONTROLLER_BUTTON_BACK:
      case SDL_CONTROLLER_BUTTON_START:
        return MenuInput::Back;
      default:
        return std::nullopt;
    }
  }
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    if (event.button.button == SDL_BUTTON_LEFT) return MenuInput::Choose;
    if (event.button.button == SDL_BUTTON_RIGHT) return MenuInput::Back;
  }
  if (event.type == SDL_MOUSEWHEEL) return event.wheel.y > 0 ? MenuInput::Right : MenuInput::Left;
  return std::nullopt;
}

int PointerRow(const SDL_Event& event, int pictureY, int pictureH) {
  int y = 0;
  if (event.type == SDL_MOUSEMOTION) {
    y = event.motion.y;
  } else if (event.type == SDL_MOUSEBUTTONDOWN) {
    y = event.button.y;
  } else {
    return -1;
  }
  // Rows outside the picture, such as black bars above or below it, give -1; the height test also
  // guards the division.
  if (pictureH <= 0 || y < pictureY || y >= pictureY + pictureH) return -1;
  // With a picture 960 rows high from row 60, y = 540 gives 480 * 200 / 960 = 100, and the last
  // row, 1019, rounds down to 199.
  return (y - pictureY) * kScreenHeight / pictureH;
}
