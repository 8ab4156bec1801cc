// The ad rewards the play-scene controllers share: the two-service video sequence
// (placement first, then the bridge's rewarded video, one second each), the reward
// of each ad type, and the per-frame timer steps of the field, the stage and the
// boss dungeon with their buttons, labels and buff marks.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "ads/AdServices.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"

struct userInfo;

namespace ads {

// How long each service may take to be ready.
inline constexpr float kServiceWaitSeconds = 1.0f;
// A buff runs five minutes; a stone video pays 100.
inline constexpr float kBuffSeconds = 300.0f;
inline constexpr int64_t kStoneReward = 100;
// Every lock of the record's timers.
inline constexpr float kLockSeconds = 60.0f;
inline constexpr int32_t kBossCount = 30;

// Ad types as the buttons pass them: 0 touch-press and pierce, 1 attack and gold,
// 2 stones.
enum AdType : int32_t { kAdTouchPierce = 0, kAdAttackGold = 1, kAdStones = 2 };

inline constexpr std::string_view kTouchPierceLabel = "터치프레스 + 관통\n(5분)";
inline constexpr std::string_view kAttackGoldLabel = "공격력7배 + 골드7배\n(5분)";
inline constexpr std::string_view kBossRoomLabel = "보스던전";
inline constexpr std::string_view kPlanetDungeonLabel = "행성던전";
inline constexpr std::string_view kInfiniteDungeonLabel = "무한던전";

// --- the video sequence ---

// PlayAds: asks the placement service for "rewardedVideo" at once and then once a
// frame while less than a second of frame time has passed; when it is ready runs
// `placementAds`, otherwise `startPlayAdmob`. Run it as a sequence of the
// controller: startCoroutine(ads::PlayAds(...), "PlayAds").
[[nodiscard]] eng::Task PlayAds(eng::World& w, std::function<void()> placementAds,
                                std::function<void()> startPlayAdmob);

// placementAds: shows the placement; `onResult` gets finished / skipped / failed on
// the frame thread, and only while `owner` (the controller) is alive.
void placementAds(eng::Component& owner, std::function<void(ShowResult)> onResult);

// PlayAdmob: waits up to a second for the bridge's rewarded video; when loaded,
// shows it with `showFinished` as the reward callback (run only while `owner` is
// alive), otherwise runs `adsFail`.
[[nodiscard]] eng::Task PlayAdmob(eng::Component& owner, std::function<void()> showFinished,
                                  std::function<void()> adsFail);

// ShowFinished: the reward of one finished video: type 0 sets Ads1TIme to 300,
// type 1 Ads2TIme to 300, type 2 adds 100 stones, any other nothing; the record is
// saved in every case.
void ShowFinished(eng::World& w, int32_t adsTpye);
// The same on a given record (no save).
void grantReward(userInfo& u, int32_t adsTpye) noexcept;

// --- the timer steps ---

// What a scene's timer step drives. Empty entries are skipped.
struct AdTimerUi {
  std::span<const eng::Ref<eng::Button>> AdsButtons;
  std::span<const eng::Ref<eng::Text>> AdsTexts;
  std::span<const eng::Ref<eng::GameObject>> buffMarks;
  // planet field: the boss-dungeon button and its label
  eng::Ref<eng::Button> bossRoom;
  eng::Ref<eng::Text> bossText;
  // the dungeon button and its label (planet dungeon in the field, the infinite
  // dungeon in the stage)
  eng::Ref<eng::Button> dButton;
  eng::Ref<eng::Text> dtext;
};

// buffMark1 shows buffMarks[0]; buffMark2 shows buffMarks[1] and [2].
void buffMark1(std::span<const eng::Ref<eng::GameObject>> buffMarks);
void buffMark2(std::span<const eng::Ref<eng::GameObject>> buffMarks);
// All three marks, as each scene shows them when it starts.
void showBuffMarks(std::span<const eng::Ref<eng::GameObject>> buffMarks);

// A buff button's countdown label: the seconds rounded, no grouping, then " 초".
[[nodiscard]] std::string buffLabel(float seconds);

// admobCount of the planet field, of the stage and of the boss dungeon: each running
// timer of the record loses `dt` (the frame time), the buttons and labels follow,
// and the record is saved once for each of bossTime, adTime, d1Time and d2Time that
// ran. Nothing happens without a live manager.
void admobCountField(eng::World& w, const AdTimerUi& ui, float dt);
void admobCountStage(eng::World& w, const AdTimerUi& ui, float dt);
void admobCountBoss(eng::World& w, std::span<const eng::Ref<eng::GameObject>> buffMarks, float dt);

}  // namespace ads
