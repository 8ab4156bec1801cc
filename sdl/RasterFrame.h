// The game's own software renderer: pictures in premultiplied alpha, and a frame
// that records fills and picture draws (moved, scaled, turned, flipped, tinted,
// alpha-blended or additive) and then draws them in horizontal bands, each band on
// whichever worker takes it. Every pixel is drawn by one thread in the order of the
// draws, so the picture is the same for any number of threads. A pixel that a later
// draw makes fully opaque is not drawn by the draws before it: the picture is the
// same as drawing them all.
//
//   RasterFrame f;
//   f.begin(pixels, 1280, 720, pitch);          // 0x00RRGGBB words, not owned
//   f.clear(0x000000);
//   f.draw(image, image.bounds(), {10, 10, 64, 64}, {}, RasterBlend::Over);
//   f.end(&workers);                             // draws everything recorded
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace front {

class RasterWorkers;

// A rectangle of whole pixels or texels, half open.
struct RasterBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  [[nodiscard]] bool empty() const noexcept { return x0 >= x1 || y0 >= y1; }
  [[nodiscard]] RasterBox meet(const RasterBox& o) const noexcept;
  friend bool operator==(const RasterBox&, const RasterBox&) = default;
};

// A rectangle in fractional pixels: left, top, width, height.
struct RasterRect {
  float x = 0, y = 0, w = 0, h = 0;
};

// A colour to multiply a picture by, or to fill with: straight 8-bit RGBA.
struct RasterTint {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  [[nodiscard]] bool white() const noexcept { return (r & g & b & a) == 255; }
};

enum class RasterBlend : uint8_t {
  Over,  // alpha blending
  Add,   // light added to what is behind
};

// Which texels of a picture show: none fully transparent outside `content`, all
// fully opaque when `opaque`. Bands of rows are scanned apart and merged.
struct RasterCoverage {
  bool opaque = true;
  RasterBox content;  // empty: nothing shows
  void merge(const RasterCoverage& band) noexcept;
};
// Scans the rows [y0, y1) of 0xAARRGGBB words (`stride` words a row, `width` wide;
// alpha is the top byte, premultiplied or not).
[[nodiscard]] RasterCoverage scanCoverage(const uint32_t* rows, int width, int y0, int y1, size_t stride) noexcept;

// A picture: premultiplied 0xAARRGGBB texels, rows top to bottom, with one empty
// column and row past its right and bottom edges, so that a smooth fetch at the last
// texel stays inside the memory.
class RasterImage {
 public:
  RasterImage() = default;
  RasterImage(int width, int height);  // transparent; each side clamped to 0..16384
  // Takes texels laid out as this class keeps them (stride width + 1, height + 1
  // rows, the last column and row zero), with their coverage.
  static RasterImage adopt(std::unique_ptr<uint32_t[]> padded, int width, int height, const RasterCoverage& coverage);
  // From premultiplied words, `width` a row.
  static RasterImage fromPremultiplied(const uint32_t* argb, int width, int height);
  // From straight RGBA bytes (a Pixmap's layout).
  static RasterImage fromRgba(const uint8_t* rgba, int width, int height);
  // Replaces the texels with premultiplied words of the same size (a text's, which
  // changes often: its content is taken to be the whole picture, never opaque).
  void setPremultiplied(const uint32_t* argb);

  [[nodiscard]] int width() const noexcept { return w_; }
  [[nodiscard]] int height() const noexcept { return h_; }
  [[nodiscard]] int stride() const noexcept { return w_ + 1; }
  [[nodiscard]] RasterBox bounds() const noexcept { return {0, 0, w_, h_}; }
  [[nodiscard]] uint32_t* row(int y) noexcept { return px_.get() + static_cast<size_t>(y) * static_cast<size_t>(stride()); }
  [[nodiscard]] const uint32_t* row(int y) const noexcept {
    return px_.get() + static_cast<size_t>(y) * static_cast<size_t>(stride());
  }
  [[nodiscard]] uint32_t at(int x, int y) const noexcept { return row(y)[x]; }
  // Every texel fully opaque: drawn without blending.
  [[nodiscard]] bool opaque() const noexcept { return opaque_; }
  // The smallest box holding every texel that is not fully transparent (empty when
  // none is): draws skip the empty margins.
  [[nodiscard]] RasterBox content() const noexcept { return content_; }
  // A box of fully opaque texels (empty when there is none worth keeping): what a
  // draw samples from inside it hides whatever lies behind, so the frame does not
  // draw there what it would cover.
  [[nodiscard]] RasterBox opaqueCore() const noexcept { return core_; }
  [[nodiscard]] size_t bytes() const noexcept {
    return static_cast<size_t>(w_ + 1) * static_cast<size_t>(h_ + 1) * sizeof(uint32_t);
  }
  // Recomputes opaque() and content() after the texels were written through row().
  void analyse();

 private:
  int w_ = 0, h_ = 0;
  std::unique_ptr<uint32_t[]> px_;
  void findCore();
  bool opaque_ = false;
  RasterBox content_;
  RasterBox core_;
};

// What a draw of the texels `src` of `image` over `dst` gives on a transparent frame
// (sampled bilinearly when smooth, else the nearest texel), as a picture whose texel
// (0, 0) is the pixel at the frame's origin; dst lies within the first pixel's
// reach (0 <= x, y < 1). Drawn at its own size with its top left on the pixel where
// such a draw's top left pixel is, it gives the draw's own pixels: a picture shown scaled at one size and place is
// sampled once.
// Sampled in bands over `workers` (the caller alone when null), which must be idle.
[[nodiscard]] RasterImage rasterResample(const RasterImage& image, const RasterBox& src, const RasterRect& dst,
                                         bool smooth, RasterWorkers* workers = nullptr);

// The bilinear blend of the premultiplied texels p[0], p[1], p[stride] and
// p[stride + 1] by the fractions fx and fy (0..255 of 256): the one the frame uses
// (with SIMD where the compiler offers it) and the portable one, which builds
// without SIMD (the browser) use.
[[nodiscard]] uint32_t rasterBilinear(const uint32_t* p, size_t stride, uint32_t fx, uint32_t fy) noexcept;
[[nodiscard]] uint32_t rasterBilinearPortable(const uint32_t* p, size_t stride, uint32_t fx, uint32_t fy) noexcept;

// Threads that run the bands of a frame (and other work split into pieces). The
// caller takes pieces too, so one thread means the caller alone.
class RasterWorkers {
 public:
  explicit RasterWorkers(int threads);
  ~RasterWorkers();
  RasterWorkers(const RasterWorkers&) = delete;
  RasterWorkers& operator=(const RasterWorkers&) = delete;

  [[nodiscard]] int threads() const noexcept { return static_cast<int>(pool_.size()) + 1; }
  // Runs job(0) .. job(count - 1), each once, on the workers and the caller, and
  // returns when all are done. Not reentrant.
  void run(int count, const std::function<void(int)>& job);

 private:
  // One run: its pieces, handed out by `next`; done and active under the mutex.
  struct Batch {
    const std::function<void(int)>* job = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    int done = 0;
    int active = 0;  // threads working on it
  };
  void serve();
  void work(Batch& batch);

  std::vector<std::thread> pool_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  uint64_t generation_ = 0;
  bool stop_ = false;
  // the run in progress; a worker joins it only under the mutex, and the run does
  // not end before every thread that joined has left
  Batch* batch_ = nullptr;
};

class RasterFrame {
 public:
  // Starts a frame into `pixels` (`width` x `height` words of 0x00RRGGBB, `pitch`
  // bytes a row; the top byte of a word drawn over is not kept). Forgets what was
  // recorded.
  void begin(uint32_t* pixels, int width, int height, int pitchBytes);
  // Draws everything recorded since begin(), in bands over `workers` (the caller
  // alone when null).
  void end(RasterWorkers* workers);

  // Later draws stay inside `clip` (and the frame).
  void setClip(const RasterBox& clip) noexcept;
  void clearClip() noexcept;
  // The whole frame (not only the clip) to one colour, 0x00RRGGBB.
  void clear(uint32_t rgb);
  void fill(const RasterBox& area, RasterTint colour, RasterBlend blend = RasterBlend::Over);
  // The texels `src` of `image` stretched over `dst`, multiplied by `tint`. Smooth
  // pictures are filtered bilinearly, others take the nearest texel. A draw at the
  // picture's own size lands on whole pixels (its left and top rounded), unfiltered.
  void draw(const RasterImage& image, const RasterBox& src, const RasterRect& dst, RasterTint tint, RasterBlend blend,
            bool smooth = true);
  // The same, flipped as asked and turned by `degrees` (counter-clockwise on the
  // screen) about the point `pivot` (in pixels, relative to dst's top left).
  void drawTurned(const RasterImage& image, const RasterBox& src, const RasterRect& dst, float pivotX, float pivotY,
                  float degrees, bool flipX, bool flipY, RasterTint tint, RasterBlend blend, bool smooth = true);

  [[nodiscard]] int width() const noexcept { return w_; }
  [[nodiscard]] int height() const noexcept { return h_; }
  // Draws recorded since begin().
  [[nodiscard]] size_t recorded() const noexcept { return ops_.size(); }
  // What the frame since begin() draws: pictures copied texel for pixel, pictures
  // sampled (scaled or turned), and the pixels those samples may land on (clipped):
  // the costly part of a frame. Kept after end() until the next begin().
  struct Counts {
    size_t copied = 0, sampled = 0;
    uint64_t sampledPixels = 0;
  };
  [[nodiscard]] const Counts& counts() const noexcept { return counts_; }

  // One recorded draw (public for the drawing routines).
  struct Op {
    enum class Kind : uint8_t { Clear, Fill, Copy, Map };
    Kind kind = Kind::Fill;
    RasterBlend blend = RasterBlend::Over;
    bool smooth = true;
    bool tinted = false;     // mul differs from 256 in a channel
    bool source = false;     // the result replaces the pixel (opaque, untinted, over)
    RasterBox area;          // the pixels it may touch (clip and bounds met)
    uint32_t colour = 0;     // Clear, Fill: premultiplied 0xAARRGGBB
    uint16_t mul[4] = {256, 256, 256, 256};  // r, g, b, a multipliers of the texels
    const RasterImage* image = nullptr;
    int dx = 0, dy = 0;      // Copy: texel (x - dx, y - dy) lands on pixel (x, y)
    RasterBox src;           // Map: the texels drawn
    // Map: texel coordinate (texel i spans [i, i + 1)) under the centre of pixel
    // (x, y): u = u0 + (x + 0.5) dux + (y + 0.5) duy, v likewise.
    double u0 = 0, dux = 0, duy = 0, v0 = 0, dvx = 0, dvy = 0;
    int left = 0;  // Map: the draw's left pixel, before any clip
    // the rows where the draw may sample its picture's opaque texels (Copy, Map)
    int coreTop = 0, coreBottom = 0;
  };

 private:
  void record(Op op, const RasterBox& bounds);
  void map(const RasterImage& image, const RasterBox& src, double u0, double dux, double duy, double v0, double dvx,
           double dvy, const RasterBox& bounds, RasterTint tint, RasterBlend blend, bool smooth);
  void runBand(int y0, int y1) const;
  void drawRows(int y0, int y1) const;

  uint32_t* px_ = nullptr;
  int w_ = 0, h_ = 0;
  size_t pitch_ = 0;  // in words
  RasterBox clip_;
  std::vector<Op> ops_;
  Counts counts_;
};

}  // namespace front
