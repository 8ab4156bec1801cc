// The window's icon: the game's emblem on a tile (the picture the desktop entry
// installs as well), painted by the window's own sprite painter.
#pragma once
#include <SDL.h>

// Gives `window` the icon; does nothing when it cannot be painted.
void setWindowIcon(SDL_Window* window);
