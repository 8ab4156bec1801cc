// Work handed to the frame thread: services complete on other threads or later,
// and their callbacks run here, at the start of the next frame.
#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainThreadQueue {
 public:
  // Safe from any thread.
  void post(std::function<void()> fn);
  // Runs what was posted before this call; work posted while draining waits for
  // the next drain, so a completion always arrives at least one frame later.
  void drain();
  [[nodiscard]] bool empty() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

// The queue of the running world (World::current().posted()). Frame thread only:
// a service that completes on another thread posts to the queue it was given.
MainThreadQueue& mainThread();

}  // namespace eng
