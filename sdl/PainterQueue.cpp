// The painting queue: jobs in request order, bands handed out under one lock and
// painted outside it, a job done when its last band is.
#include "sdl/PainterQueue.h"

#include <algorithm>

namespace front {

PaintQueue::PaintQueue(PixelLayout layout, int threads) : layout_(layout), lastSave_(Clock::now()) {
  for (int i = 0; i < threads; ++i) pool_.emplace_back([this] { serve(); });
}

PaintQueue::~PaintQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (auto& t : pool_) t.join();
  // what was painted since the last save is there for the next start
  if (cache_ && cache_->unsaved()) cache_->save();
}

void PaintQueue::setCache(std::shared_ptr<PictureCache> cache) {
  std::lock_guard<std::mutex> lock(mutex_);
  cache_ = std::move(cache);
}

// Width 256 gives 128 rows; width 8192 would give 4 and is raised to 8. The inner max keeps width
// 0 from dividing by zero.
int PaintQueue::bandRows(int width) noexcept { return std::max(8, 32768 / std::max(1, width)); }

PaintedPixels PaintedPixels::make(int width, int height, PixelLayout layout) {
  PaintedPixels px;
  px.width = std::max(0, width);
  px.height = std::max(0, height);
  // premultiplied pictures come as the software frame keeps them: a zero column and
  // row past the edges (written by the painters, so that no page of a large picture
  // is touched before a painter gets to it)
  const bool padded = layout == PixelLayout::PremultipliedArgb;
  px.stride = static_cast<size_t>(px.width) + (padded ? 1 : 0);
  // The words start uninitialised. A padded 100 by 50 picture takes 101 * 51 = 5151 of them.
  px.words.reset(new uint32_t[px.stride * (static_cast<size_t>(px.height) + (padded ? 1 : 0))]);
  return px;
}

RasterCoverage PaintQueue::paintPart(const eng::SpriteDesc& desc, PaintedPixels& px, int y0, int y1,
                                     PixelLayout layout) {
  uint32_t* rows = px.words.get() + static_cast<size_t>(y0) * px.stride;
  paintRows(desc, y0, y1, layout, reinterpret_cast<uint8_t*>(rows), px.stride * 4);
  if (layout == PixelLayout::PremultipliedArgb) {
    for (int y = y0; y < y1; ++y) rows[static_cast<size_t>(y - y0) * px.stride + static_cast<size_t>(px.width)] = 0;
    // Only the band that ends at the bottom edge writes the extra row, so no two threads write the
    // same words.
    if (y1 == px.height) std::fill_n(px.words.get() + static_cast<size_t>(px.height) * px.stride, px.stride, 0u);
  }
  return scanCoverage(rows, px.width, y0, y1, px.stride);
}

void PaintQueue::request(const std::string& key, eng::Sprite desc) {
  if (!desc) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (jobs_.count(key)) return;
    auto job = std::make_shared<Job>();
    job->key = key;
    job->size = paintSize(*desc);
    job->desc = std::move(desc);
    job->rows = bandRows(job->size.width);
    // a key made of a description's address names another picture in another run
    if (cache_ && !key.empty() && key[0] != '#') {
      job->hash = descHash(*job->desc);
      job->stored = cache_->find(key, job->hash);
      if (job->stored && (job->stored->width != job->size.width || job->stored->height != job->size.height))
        job->stored.reset();
      // read in one piece: a copy is quick next to painting
      if (job->stored) job->rows = std::max(1, job->size.height);
    }
    job->bands = (job->size.height + job->rows - 1) / job->rows;
    job->pixels = PaintedPixels::make(job->size.width, job->size.height, layout_);
    ++unfinished_;
    jobs_.emplace(key, job);
    open_.push_back(std::move(job));
  }
  work_.notify_one();
}

bool PaintQueue::queued(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.count(key) != 0;
}

void PaintQueue::paintBand(const std::shared_ptr<Job>& job, std::unique_lock<std::mutex>& lock) {
  const int band = job->started++;
  if (job->started == job->bands) open_.erase(std::find(open_.begin(), open_.end(), job));
  lock.unlock();
  const int y0 = band * job->rows, y1 = std::min(job->size.height, y0 + job->rows);
  RasterCoverage part;
  bool read = false;
  if (job->stored) {
    PaintedPixels& px = job->pixels;
    read = cache_->load(*job->stored, px.words.get(), px.stride);
    if (read && layout_ == PixelLayout::PremultipliedArgb) {
      // the zero column and row past the edges, as a painter leaves them
      for (int y = 0; y < px.height; ++y) px.words[static_cast<size_t>(y) * px.stride + static_cast<size_t>(px.width)] = 0;
      std::fill_n(px.words.get() + static_cast<size_t>(px.height) * px.stride, px.stride, 0u);
    }
    part = job->stored->coverage;
  }
  if (!read) part = paintPart(*job->desc, job->pixels, y0, y1, layout_);
  lock.lock();
  job->coverage.merge(part);
  if (++job->finished == job->bands) {
    --unfinished_;
    if (cache_ && !read && job->hash != 0) {
      // kept before it is handed over: take() moves the pixels away
      lock.unlock();
      const PaintedPixels& px = job->pixels;
      cache_->keep(job->key, job->hash, px.width, px.height, px.words.get(), px.stride, job->coverage);
      lock.lock();
    }
    job->delivered = true;
    done_.push_back(job);
    progress_.notify_all();
  }
}

void PaintQueue::saveWhenIdle(std::unique_lock<std::mutex>& lock) {
  // a few seconds apart, and not while the game starts: each save writes the whole
  // file again
  constexpr auto kSaveGap = std::chrono::seconds(3);
  if (!cache_ || unfinished_ != 0 || !open_.empty() || Clock::now() - lastSave_ < kSaveGap) return;
  const std::shared_ptr<PictureCache> cache = cache_;
  if (!cache->unsaved()) return;
  lastSave_ = Clock::now();
  lock.unlock();
  cache->save();
  lock.lock();
}

void PaintQueue::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return stop_ || !open_.empty(); });
    if (stop_) return;
    const std::shared_ptr<Job> job = open_.front();
    paintBand(job, lock);
    saveWhenIdle(lock);
  }
}

bool PaintQueue::hurry(const std::string& key, Clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto it = jobs_.find(key);
  if (it == jobs_.end()) return false;
  const std::shared_ptr<Job> job = it->second;
  if (job->started < job->bands) {
    // the threads take this one next
    open_.erase(std::find(open_.begin(), open_.end(), job));
    open_.push_front(job);
  }
  while (job->started < job->bands && Clock::now() < deadline) paintBand(job, lock);
  const auto painted = [&] { return job->delivered; };
  if (deadline == Clock::time_point::max())
    progress_.wait(lock, painted);
  else
    progress_.wait_until(lock, deadline, painted);
  return job->delivered;
}

void PaintQueue::finishAll() {
  std::vector<std::string> keys;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Keys are copied because hurry() locks mutex_ itself; one taken meanwhile just returns false.
    for (const auto& [key, job] : jobs_) keys.push_back(key);
  }
  for (const std::string& key : keys) hurry(key, Clock::time_point::max());
}

std::vector<PaintQueue::Painted> PaintQueue::take() {
  std::vector<std::shared_ptr<Job>> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done.swap(done_);
    for (const auto& job : done) jobs_.erase(job->key);
  }
  std::vector<Painted> out;
  out.reserve(done.size());
  for (auto& job : done) {
    job->pixels.coverage = job->coverage;
    out.push_back({job->key, std::move(job->desc), std::move(job->pixels)});
  }
  return out;
}

}  // namespace front
