// The player's statistics page: what a run of play adds up to, beside the record and
// never in it (the record and its cloud copy stay as they are). Kept in a store file
// of its own; the planets destroyed by kind and the bosses beaten are the record's own
// counters and are read from it.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/KeyValueStore.h"

struct PlayStatistics {
  std::int64_t playedMs = 0;          // every session, paused frames included
  std::int64_t longestSessionMs = 0;  // the longest launch-to-quit
  std::int64_t fightsLost = 0;        // boss fights that ran out of time
  std::int64_t rebirths = 0;
  std::int64_t stonesEarned = 0;   // every stone paid, spent or not
  std::int64_t leatherEarned = 0;  // every piece of leather paid
  std::int64_t highestHit = 0;     // the largest damage number a hit showed
  friend bool operator==(const PlayStatistics&, const PlayStatistics&) = default;
};

namespace statistics {

// Its file in the data folder, beside the record's.
inline constexpr const char* kFileName = "stats.dat";

// What the store holds; a missing, negative or unreadable figure reads as 0, so a
// damaged file costs that figure and nothing else.
[[nodiscard]] PlayStatistics read(const eng::KeyValueStore& store);
// Writes every figure and flushes (the store's writer keeps a whole generation).
void write(eng::KeyValueStore& store, const PlayStatistics& stats);

}  // namespace statistics

struct userInfo;

namespace statistics {

// A time played as the page shows it: "3시간 05분", "12분 30초", "0초".
[[nodiscard]] std::string durationText(std::int64_t ms);

// The page's lines, label and figure, in the order shown.
inline constexpr std::size_t kLines = 10;
inline constexpr std::array<const char*, kLines> kLabels = {
    "플레이 시간", "가장 긴 플레이", "부순 행성", "행성 종류별", "쓰러뜨린 보스",
    "진 보스전",   "환생",           "얻은 강화석", "얻은 가죽",  "가장 큰 한 방",
};
// The figure of each line, beside kLabels.
[[nodiscard]] std::array<std::string, kLines> figures(const userInfo& record, const PlayStatistics& stats);

}  // namespace statistics

// The running game's figures: added to as play happens, written every few seconds of
// play and as the game leaves (the record saves about once a second: writing the
// figures with it would double the disk's work for what five seconds keep as well).
class StatisticsKeeper {
 public:
  static constexpr std::int64_t kWriteEveryMs = 5000;

  // Takes what `store` holds (nullptr: a game that keeps no statistics, such as the
  // simulator, still counts but writes nothing).
  void attach(eng::KeyValueStore* store);
  [[nodiscard]] const PlayStatistics& figures() const noexcept { return stats_; }
  [[nodiscard]] std::int64_t sessionMs() const noexcept { return sessionMs_; }

  // A frame of `seconds` played; writes when kWriteEveryMs have passed since the last.
  void played(float seconds);
  void fightLost() noexcept;
  void rebirth() noexcept;
  void stonesPaid(std::int64_t n) noexcept;
  void leatherPaid(std::int64_t n) noexcept;
  void hit(std::int64_t damage) noexcept;
  // Writes now.
  void save();
  // The game is leaving: the session's last seconds are written, and nothing after.
  void detach();

 private:
  eng::KeyValueStore* store_ = nullptr;
  PlayStatistics stats_;
  std::int64_t sessionMs_ = 0;
  double pendingMs_ = 0.0;  // fractions of a millisecond carried between frames
  std::int64_t sinceWriteMs_ = 0;
};
