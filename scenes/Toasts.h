// Short notices of what the player just earned: an achievement reached, a relic, a new
// avatar and projectile, the stones of a video, a dimension shift. A watch looks at
// the record between frames and only reads it, so the rules, the record and when it
// is saved stay exactly as they are without it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Sprite.h"
#include "engine/Ui.h"
#include "engine/World.h"

struct userInfo;

namespace scenes {

// The planet kinds by name, kind 1 first.
inline constexpr std::array<const char*, 5> kPlanetKindNames{"암석 행성", "얼음 행성", "바다 행성", "가스 행성",
                                                             "수정 행성"};

// The title of achievement n (1..20), from the thresholds it is granted at
// ("보스 5마리 처치"); an n outside 1..20 reads as a boss achievement.
[[nodiscard]] std::string achievementTitle(int n, const std::array<int32_t, 19>& thresholds);

// What the watch compares from one frame to the next.
struct RecordMarks {
  std::array<int32_t, 20> achievements{};
  int32_t relic = 0;
  int32_t bossCount = 0;
  int64_t dim = 0;
  int64_t stone = 0;
  int32_t stageCount = 0;
  bool operator==(const RecordMarks&) const = default;
};
[[nodiscard]] RecordMarks marksOf(const userInfo& u);

enum class NoticeKind : uint8_t { Achievement, Relic, Avatar, Bullet, VideoStones, Dimension };

struct Notice {
  NoticeKind kind = NoticeKind::Achievement;
  // the achievement (1..20), relic (1..10), avatar or projectile (1..30) or dimension
  int64_t index = 0;
  std::string title;
  std::string detail;
};

// What the player earned between two looks at the record, in the order they are
// shown: achievements by number, then the relic, the avatar and projectile, the
// video's stones and the dimension. A step no play can make at once (a count that
// falls, or climbs by more than one, an achievement lost) is a record replaced from
// outside, a cloud load or a script's set: it earns nothing. `relicPower` holds the
// ten relics' percentages.
[[nodiscard]] std::vector<Notice> noticesBetween(const RecordMarks& was, const RecordMarks& now,
                                                 const std::array<int32_t, 19>& thresholds,
                                                 const std::array<int32_t, 10>& relicPower);

// How long a notice shows: it slides in, stays, and fades; the next waits for it.
inline constexpr float kToastIn = 0.25f;
inline constexpr float kToastHold = 2.4f;
inline constexpr float kToastOut = 0.35f;
inline constexpr float kToastSeconds = kToastIn + kToastHold + kToastOut;
// More than this many waiting: the oldest waiting ones make way.
inline constexpr size_t kToastQueue = 24;

// Where the notice sits in scene `scene`: under the counters along the top, or, in
// the boss dungeon, whose markers and time bar take the top, along the bottom
// between the avatar's rock and the fire button, and in the wardrobe, whose tabs
// are at the top, under its lists. Canvas units.
[[nodiscard]] eng::RectTransform::Box toastBox(std::string_view scene);

// Makes the notices, kept across scene loads (once per game, with the first scene).
// While one shows, "toastPanel" carries "toastIcon", "toastTitle" and "toastText";
// while none does, nothing of them is active.
eng::GameObject* installToasts(eng::World& w);

}  // namespace scenes
