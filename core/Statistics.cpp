// The statistics page's figures and their file.
#include "core/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/UserInfo.h"
#include "engine/Format.h"

namespace statistics {
namespace {

struct Field {
  const char* key;
  std::int64_t PlayStatistics::*member;
};
constexpr Field kFields[] = {
    {"playedMs", &PlayStatistics::playedMs},         {"longestSessionMs", &PlayStatistics::longestSessionMs},
    {"fightsLost", &PlayStatistics::fightsLost},     {"rebirths", &PlayStatistics::rebirths},
    {"stonesEarned", &PlayStatistics::stonesEarned}, {"leatherEarned", &PlayStatistics::leatherEarned},
    {"highestHit", &PlayStatistics::highestHit},
};

}  // namespace

PlayStatistics read(const eng::KeyValueStore& store) {
  PlayStatistics s;
  for (const Field& f : kFields) {
    const auto text = store.getString(f.key);
    const auto value = text ? eng::parseInt64(*text) : std::nullopt;
    s.*f.member = value && *value > 0 ? *value : 0;
  }
  return s;
}

void write(eng::KeyValueStore& store, const PlayStatistics& stats) {
  for (const Field& f : kFields) store.setString(f.key, eng::formatInt(stats.*f.member));
  store.flush();
}

std::string durationText(std::int64_t ms) {
  const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
  const std::int64_t hours = seconds / 3600;
  const std::int64_t minutes = seconds / 60 % 60;
  const auto two = [](std::int64_t v) { return (v < 10 ? "0" : "") + eng::formatInt(v); };
  if (hours > 0) return eng::formatGrouped(hours) + "시간 " + two(minutes) + "분";
  if (minutes > 0) return eng::formatInt(minutes) + "분 " + two(seconds % 60) + "초";
  return eng::formatInt(seconds) + "초";
}

std::array<std::string, kLines> figures(const userInfo& u, const PlayStatistics& s) {
  const std::int64_t kinds[] = {u.tPlanet1, u.tPlanet2, u.tPlanet3, u.tPlanet4, u.tPlanet5};
  std::int64_t planets = 0;
  std::string byKind;
  for (std::int64_t k : kinds) {
    const std::int64_t n = std::max<std::int64_t>(k, 0);
    planets = planets > std::numeric_limits<std::int64_t>::max() - n ? std::numeric_limits<std::int64_t>::max()
                                                                     : planets + n;
    byKind += (byKind.empty() ? "" : " · ") + eng::formatGrouped(n);
  }
  return {
      durationText(s.playedMs),
      durationText(s.longestSessionMs),
      eng::formatGrouped(planets) + "개",
      byKind,
      eng::formatGrouped(std::max(u.bossCount, 0)) + "마리",
      eng::formatGrouped(s.fightsLost) + "번",
      eng::formatGrouped(s.rebirths) + "번",
      eng::formatGrouped(s.stonesEarned) + "개",
      eng::formatGrouped(s.leatherEarned) + "개",
      eng::formatGrouped(s.highestHit),
  };
}

}  // namespace statistics

namespace {
std::int64_t add(std::int64_t a, std::int64_t b) noexcept {
  if (b <= 0) return a;
  return a > std::numeric_limits<std::int64_t>::max() - b ? std::numeric_limits<std::int64_t>::max() : a + b;
}
}  // namespace

void StatisticsKeeper::attach(eng::KeyValueStore* store) {
  store_ = store;
  stats_ = store_ ? statistics::read(*store_) : PlayStatistics{};
  sessionMs_ = 0;
  pendingMs_ = 0.0;
  sinceWriteMs_ = 0;
}

void StatisticsKeeper::played(float seconds) {
  // a frame's time is outside input of a kind: a stalled clock or a huge step adds
  // nothing unreasonable
  if (!(seconds > 0.0f)) return;
  pendingMs_ += std::min(static_cast<double>(seconds), 3600.0) * 1000.0;
  const auto whole = static_cast<std::int64_t>(std::floor(pendingMs_));
  if (whole == 0) return;
  pendingMs_ -= static_cast<double>(whole);
  stats_.playedMs = add(stats_.playedMs, whole);
  sessionMs_ = add(sessionMs_, whole);
  stats_.longestSessionMs = std::max(stats_.longestSessionMs, sessionMs_);
  sinceWriteMs_ += whole;
  if (sinceWriteMs_ >= kWriteEveryMs) save();
}

void StatisticsKeeper::fightLost() noexcept { stats_.fightsLost = add(stats_.fightsLost, 1); }
void StatisticsKeeper::rebirth() noexcept { stats_.rebirths = add(stats_.rebirths, 1); }
void StatisticsKeeper::stonesPaid(std::int64_t n) noexcept { stats_.stonesEarned = add(stats_.stonesEarned, n); }
void StatisticsKeeper::leatherPaid(std::int64_t n) noexcept { stats_.leatherEarned = add(stats_.leatherEarned, n); }
void StatisticsKeeper::hit(std::int64_t damage) noexcept { stats_.highestHit = std::max(stats_.highestHit, damage); }

void StatisticsKeeper::detach() {
  save();
  store_ = nullptr;
}

void StatisticsKeeper::save() {
  sinceWriteMs_ = 0;
  if (store_) statistics::write(*store_, stats_);
}
