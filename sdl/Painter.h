// Draws an engine world with an SDL renderer: sprites through the camera, then the
// canvases with their images, panels, bars and texts. Works on any SDL_Renderer,
// including a software renderer on a plain surface (no window needed).
#pragma once
#include <string>
#include <unordered_map>

#include <SDL.h>

#include "engine/World.h"
#include "sdl/Fonts.h"
#include "sdl/Letterbox.h"
#include "sdl/Raster.h"
#include "sdl/TextCache.h"

namespace front {

class Painter {
 public:
  Painter(SDL_Renderer* renderer, Fonts& fonts);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Draws `world` into the viewport (nothing outside it): world sprites sorted by
  // sorting order then creation order, then the canvases by their sorting order,
  // each depth first in child order. Neither clears nor presents.
  void draw(const eng::World& world, const Viewport& viewport);
  // Ends a frame for the caches (frees texts not drawn for a while).
  void endFrame() { texts_.endFrame(); }

  // The texture of a sprite, painted on first use and then kept by its key.
  SDL_Texture* texture(const eng::SpriteDesc& desc);
  // Paints every sprite that the world's renderers, images and animations hold and
  // that has no texture yet (on a few threads), so a scene's pictures are ready
  // before they are first shown instead of stalling that frame.
  void preload(const eng::World& world);

  [[nodiscard]] TextCache& texts() noexcept { return texts_; }
  // How many sprite descriptions were painted into textures so far.
  [[nodiscard]] int spritesPainted() const noexcept { return spritesPainted_; }

 private:
  struct Affine {
    float a = 1, bx = 0, by = 0;  // p' = a p + b: the shrink of a pressed button
    [[nodiscard]] float x(float v) const noexcept { return a * v + bx; }
    [[nodiscard]] float y(float v) const noexcept { return a * v + by; }
  };
  struct Context {
    SDL_Rect clip{0, 0, 0, 0};
    Affine affine;
    eng::Color mul{1, 1, 1, 1};
    float desaturate = 0;
  };
  struct FRect {
    float x0, y0, x1, y1;  // output pixels, y down
  };

  void drawWorld(const eng::World& world);
  void drawNode(const eng::GameObject* o, const Context& ctx);
  void drawImage(const eng::GameObject* o, const eng::Image& img, eng::Color tint, const Context& ctx);
  void drawSlider(const eng::GameObject* o, const eng::Slider& s, const Context& ctx);
  void drawText(const eng::GameObject* o, const eng::Text& t, const Context& ctx);
  void drawPanel(const FRect& r, float radius, eng::Color c);
  [[nodiscard]] FRect toPixels(const eng::RectTransform::Box& b, const Affine& a) const noexcept;
  void setClip(const SDL_Rect& r);
  SDL_Texture* disc(int radius);
  SDL_Texture* adopt(const std::string& key, const eng::SpriteDesc& desc, const Pixmap& pm);

  SDL_Renderer* renderer_;
  TextCache texts_;
  Viewport vp_;
  SDL_Rect currentClip_{0, 0, 0, 0};
  bool clipSet_ = false;
  std::unordered_map<std::string, SDL_Texture*> sprites_;
  std::unordered_map<int, SDL_Texture*> discs_;
  int spritesPainted_ = 0;
};

}  // namespace front
