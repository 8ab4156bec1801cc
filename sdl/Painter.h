// Draws an engine world on a PainterTarget: sprites through the camera, then the
// canvases with their images, panels, bars and texts. Pictures are painted from
// their descriptions once per key, in the background when the painter has painting
// threads; a frame waits for a picture it needs only until its deadline.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/World.h"
#include "sdl/Fonts.h"
#include "sdl/Letterbox.h"
#include "sdl/PainterQueue.h"
#include "sdl/PainterTarget.h"
#include "sdl/Raster.h"
#include "sdl/TextCache.h"

namespace front {

struct PainterOptions {
  // Threads that paint pictures in the background; 0 paints a picture on the
  // drawing thread when it is first needed (the frame always waits for it).
  int paintThreads = 0;
  // A queue already painting (started before the target existed); used instead of
  // a new one when its layout is the target's.
  std::shared_ptr<PaintQueue> queue;
  // Memory the sprites' pictures may take before those not drawn for a while are
  // let go (and painted again should they come back).
  size_t pictureBudget = size_t{128} << 20;
};

// The cache key of a sprite's picture: its key, or its address when it has none.
[[nodiscard]] std::string pictureKey(const eng::SpriteDesc& desc);
// Calls `f` with every sprite the world's renderers, images and animations hold,
// shown or not (a sprite held several times comes several times).
void forEachSprite(const eng::World& world, const std::function<void(const eng::Sprite&)>& f);

class Painter {
 public:
  using Clock = PaintQueue::Clock;
  // Draws on `target` (not owned).
  Painter(PainterTarget& target, Fonts& fonts, PainterOptions options = {});
  // Draws with an SDL renderer (not owned), the GPU's or a software one on a surface.
  Painter(SDL_Renderer* renderer, Fonts& fonts, PainterOptions options = {});
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Draws `world` into the viewport (nothing outside it): world sprites sorted by
  // sorting order then creation order, then the canvases by their sorting order,
  // each depth first in child order. Neither clears nor presents.
  void draw(const eng::World& world, const Viewport& viewport);
  // Ends a frame for the caches (frees texts not drawn for a while).
  void endFrame();
  // Until when the next draws may wait for pictures being painted and lay texts
  // out (the frame's budget); a picture not ready by then is left out of that
  // frame, and a text not laid out keeps its old picture (or none). Without one,
  // draws wait for everything.
  void setDeadline(Clock::time_point deadline) noexcept { deadline_ = deadline; }

  // The picture of a sprite, painted on first use and then kept by its key; null
  // while it is being painted for a later frame, or when it cannot be made.
  const Picture* picture(const eng::Sprite& sprite);
  // Queues every sprite that the world's renderers, images and animations hold and
  // that has no picture yet, so a scene's pictures are painted before they are
  // first shown (in the background when there are painting threads, else at once).
  void preload(const eng::World& world);
  // Waits until every queued picture is painted and ready to draw.
  void finishPainting();

  [[nodiscard]] PainterTarget& target() noexcept { return *target_; }
  [[nodiscard]] TextCache& texts() noexcept { return texts_; }
  // Pictures the last draw left out because they were still being painted, and
  // texts it showed as they were before (or not at all) for want of time.
  [[nodiscard]] int leftOut() const noexcept { return leftOut_; }
  // Pictures and texts the last draw could not show at all: a picture still being
  // painted (or not yet made a picture of the target), a text never laid out. A
  // text shown as it was before counts among leftOut() only. A frame with none is
  // whole: it shows everything its scene shows once painting is done.
  [[nodiscard]] int missing() const noexcept { return missing_; }
  // What each draw tried to show, in drawing order, kept in `log` (cleared as a draw
  // begins) while one is set: the object of each sprite, image or text drawn, and
  // whether it showed. For a look at what a frame showed; null stops it.
  struct Drawn {
    const eng::GameObject* object = nullptr;
    bool text = false;   // its text, else its picture
    bool shown = false;  // false: left out of the frame (see missing())
  };
  void setDrawnLog(std::vector<Drawn>* log) noexcept { drawnLog_ = log; }
  // How long draws waited so far for pictures being painted.
  [[nodiscard]] Clock::duration waited() const noexcept { return waited_; }
  // How many sprite descriptions were painted into pictures so far.
  [[nodiscard]] int spritesPainted() const noexcept { return spritesPainted_; }
  // The memory the painted pictures, corner discs and texts take, in bytes.
  [[nodiscard]] size_t bytes() const noexcept;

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
  void clearClip();
  const Picture* disc(int radius);
  // Takes what the queue finished; adopt() makes the picture of a key from it.
  void collectPainted();
  [[nodiscard]] bool timeLeft() const { return deadline_ == Clock::time_point::max() || Clock::now() < deadline_; }
  bool adopt(const std::string& key, const Picture*& out);
  // The picture of an object's sprite, noted in the log and counted when missing.
  const Picture* pictureOf(const eng::GameObject* o, const eng::Sprite& sprite);
  void note(const eng::GameObject* o, bool text, bool shown);

  std::unique_ptr<PainterTarget> ownTarget_;  // made for an SDL renderer
  PainterTarget* target_;
  std::shared_ptr<PaintQueue> queue_;
  TextCache texts_;
  Viewport vp_;
  SDL_Rect currentClip_{0, 0, 0, 0};
  bool clipSet_ = false;
  Clock::time_point deadline_ = Clock::time_point::max();
  struct Kept {
    std::unique_ptr<Picture> picture;  // null when it cannot be made, so it is not painted every frame
    uint64_t lastDrawn = 0;
  };
  void keepWithinBudget();
  std::unordered_map<std::string, Kept> sprites_;
  size_t pictureBudget_;
  uint64_t frame_ = 0;
  std::unordered_map<int, std::unique_ptr<Picture>> discs_;
  std::unordered_map<std::string, PaintQueue::Painted> painted_;  // painted, not drawn yet
  int spritesPainted_ = 0;
  Clock::duration waited_{};
  int leftOut_ = 0;
  int missing_ = 0;
  std::vector<Drawn>* drawnLog_ = nullptr;
};

}  // namespace front
