// The icon of the game's window.
#include "app/WindowIcon.h"

#include "scenes/Art.h"
#include "sdl/Raster.h"

// Paints the game's emblem and gives it to SDL as the window's icon; a null window or a failed
// surface changes nothing.
void setWindowIcon(SDL_Window* window) {
  if (!window) return;
  front::Pixmap icon = front::paintSprite(*art::appIcon());
  // The surface borrows the pixmap's pixels, so icon must outlive it.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) return;
  SDL_SetWindowIcon(window, s);
  SDL_FreeSurface(s);
}
