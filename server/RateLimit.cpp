#include "server/RateLimit.h"

#include <algorithm>
#include <cmath>

namespace srv {

int RateLimit::take(const std::string& key, Clock::time_point now) {
  if (perMinute_ <= 0) return 0;
  const double capacity = perMinute_;
  const double perSecond = perMinute_ / 60.0;
  std::lock_guard lock(mutex_);
  // full buckets say nothing: they go once a minute, so the map holds only the keys
  // of the last minute
  if (now - lastSweep_ > std::chrono::minutes(1)) {
    std::erase_if(buckets_, [&](const auto& kv) {
      return std::chrono::duration<double>(now - kv.second.at).count() * perSecond + kv.second.tokens >= capacity;
    });
    lastSweep_ = now;
  }
  auto [it, fresh] = buckets_.try_emplace(key, Bucket{capacity, now});
  Bucket& b = it->second;
  if (!fresh) {
    const double elapsed = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(capacity, b.tokens + std::max(0.0, elapsed) * perSecond);
    b.at = now;
  }
  if (b.tokens >= 1.0) {
    b.tokens -= 1.0;
    return 0;
  }
  return std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / perSecond)));
}

}  // namespace srv
