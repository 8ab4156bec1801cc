// Pictures painted from their descriptions away from the frame. Each is cut into
// bands of rows that any of the queue's threads paints, or the frame that needs the
// picture now (it helps with what is left, then waits up to its deadline), so a
// large picture is shared by several threads and a scene's pictures never hold a
// frame for long.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/Sprite.h"
#include "sdl/PainterTarget.h"
#include "sdl/PictureCache.h"
#include "sdl/Raster.h"

namespace front {

class PaintQueue {
 public:
  using Clock = std::chrono::steady_clock;

  struct Painted {
    std::string key;
    eng::Sprite desc;
    PaintedPixels pixels;  // in the queue's layout, its coverage scanned
  };

  // `threads` paint in the background; with none, a picture is painted only when
  // hurried, on the thread that hurries it.
  PaintQueue(PixelLayout layout, int threads);
  ~PaintQueue();
  PaintQueue(const PaintQueue&) = delete;
  PaintQueue& operator=(const PaintQueue&) = delete;

  // Pictures found in `cache` (painted from the same description) are read from it
  // instead of painted, and those painted are kept in it, saved whenever the queue
  // runs out of work (at most every few seconds) and when it ends. Set before the
  // first request.
  void setCache(std::shared_ptr<PictureCache> cache);
  // Queues `desc` under `key`; nothing when that key is queued and not taken yet.
  void request(const std::string& key, eng::Sprite desc);
  // True from request() until take() hands the picture over.
  [[nodiscard]] bool queued(const std::string& key) const;
  // Moves `key` to the front, paints what is left of it on this thread as well, and
  // waits until it is done or `deadline` passes. True when it is done.
  bool hurry(const std::string& key, Clock::time_point deadline);
  // Paints (helping) until everything queued is done.
  void finishAll();
  // Every picture painted and not taken yet.
  std::vector<Painted> take();
  [[nodiscard]] int threads() const noexcept { return static_cast<int>(pool_.size()); }
  [[nodiscard]] PixelLayout layout() const noexcept { return layout_; }
  // Rows a band holds for a picture `width` pixels wide (about 32 thousand pixels).
  [[nodiscard]] static int bandRows(int width) noexcept;
  // Paints the rows [y0, y1) of `desc` into `px` (made for its paintSize in
  // `layout`), with their padding; the coverage of those rows.
  static RasterCoverage paintPart(const eng::SpriteDesc& desc, PaintedPixels& px, int y0, int y1, PixelLayout layout);

 private:
  struct Job {
    std::string key;
    eng::Sprite desc;
    PaintSize size;
    int rows = 0, bands = 0;
    int started = 0, finished = 0;  // bands, under the mutex
    bool delivered = false;         // handed to take(), under the mutex
    PaintedPixels pixels;
    RasterCoverage coverage;  // of the bands finished, under the mutex
    uint64_t hash = 0;        // of the description, when there is a cache
    std::optional<PictureCacheEntry> stored;  // read from the cache in one band
  };
  void serve();
  // Saves the cache when the queue has nothing left to paint (the lock held on
  // entry and on return).
  void saveWhenIdle(std::unique_lock<std::mutex>& lock);
  // Paints the next band of `job` (the lock held on entry and on return).
  void paintBand(const std::shared_ptr<Job>& job, std::unique_lock<std::mutex>& lock);

  const PixelLayout layout_;
  mutable std::mutex mutex_;
  std::condition_variable work_, progress_;
  bool stop_ = false;
  std::deque<std::shared_ptr<Job>> open_;                       // bands left to start, in order
  std::unordered_map<std::string, std::shared_ptr<Job>> jobs_;  // queued and not taken
  std::vector<std::shared_ptr<Job>> done_;
  int unfinished_ = 0;  // jobs with bands not yet painted
  std::shared_ptr<PictureCache> cache_;
  Clock::time_point lastSave_{};
  std::vector<std::thread> pool_;
};

}  // namespace front
