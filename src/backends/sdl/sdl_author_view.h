// The author's view in the window (host.h's AuthorView): F2 shows or hides a panel of its lines,
// drawn in the host's own letters in a strip at the window's right, beside the picture, which
// keeps to the rest of the window while it is shown. The game never sees the key or the panel.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "host/host.h"

struct AuthorPanel {
  AuthorView view;  // none: F2 is the game's key as ever
  bool shown = false;
  SDL_Texture* texture = nullptr;  // the lines as last gathered, one texture pixel a letter's pixel
  int width = 0, height = 0;
};

// The panel's lines as pixels: white letters on dark blue, 8 x 8 each, a margin of 4 around;
// `width` x `height` palette indices, row by row.
struct PanelPixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};
PanelPixels DrawPanelLines(const std::vector<std::string>& lines);

// True when the key-down is the panel's own key (F2, while there is a view), which the panel
// takes: a press shows or hides it, a held key's repeats do nothing.
bool TogglePanel(AuthorPanel& panel, const SDL_KeyboardEvent& key);
// Gathers the lines again and makes the texture from them (palette colours as `colours`).
void RefreshPanel(AuthorPanel& panel, SDL_Renderer* renderer, const std::uint32_t* colours);
void DropPanel(AuthorPanel& panel);
// The strip the shown panel takes at the right of a drawing area `width` x `height` (0 when
// hidden): the letters enlarged by a whole factor, at most half the width.
int PanelScale(const AuthorPanel& panel, int width, int height);
int PanelStrip(const AuthorPanel& panel, int width, int height);
// Draws the shown panel into its strip, from the top; a strip too narrow for it cuts it.
void DrawPanel(const AuthorPanel& panel, SDL_Renderer* renderer, int width, int height);
