// The frame thread's queue of posted work.
#include "engine/MainThread.h"

#include <cassert>

#include "engine/World.h"

namespace eng {

void MainThreadQueue::post(std::function<void()> fn) {
  assert(fn && "posted work that is empty");
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(fn));
}

void MainThreadQueue::drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // Swapping under the lock and running outside it lets a callback post again; with the lock
    // held, that post would try to lock the same non-recursive mutex.
    batch.swap(pending_);
  }
  for (auto& fn : batch) fn();
}

bool MainThreadQueue::empty() const {
  std::lock_guard lock(mutex_);
  return pending_.empty();
}

MainThreadQueue& mainThread() { return World::current().posted(); }

}  // namespace eng
