// Rate limits, per server process: a bucket per key (an address or a token) that
// fills at `perMinute` requests a minute up to a minute's worth. Several servers
// behind one balancer each keep their own; the limit a player meets is then at most
// that many times the one set.
#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace srv {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  // 0: no limit.
  explicit RateLimit(int perMinute) : perMinute_(perMinute) {}
  // 0 when `key` may go on now; otherwise the whole seconds until it may.
  [[nodiscard]] int take(const std::string& key, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens = 0;
    Clock::time_point at;
  };
  int perMinute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  Clock::time_point lastSweep_{};
};

}  // namespace srv
