// The video sequence over both services, the rewards by ad type and the per-frame
// timer steps of the three play scenes.
#include "ads/AdRewards.h"

#include <limits>

#include "ads/AdMobManager.h"
#include "core/Manager.h"
#include "engine/Audio.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/World.h"

namespace ads {

namespace {

template <class T>
T* at(std::span<const eng::Ref<T>> list, size_t i) {
  // An index past the end gives null just as an empty entry does, and the helpers below accept
  // null, so a scene may supply fewer buttons, labels or marks.
  return i < list.size() ? list[i].get() : nullptr;
}

void setText(eng::Text* t, std::string_view s) {
  // Compared first, so a label that reads the same as in the last frame is not assigned again.
  if (t && t->text != s) t->text = std::string(s);
}

void setInteractable(eng::Button* b, bool on) {
  if (b) b->interactable = on;
}

void show(eng::GameObject* o) {
  if (o && !o->activeSelf()) o->setActive(true);
}

// Steps 1 and 2 of the field's and the stage's timer step: one buff button.
void buffButton(float& timer, float dt, const AdTimerUi& ui, size_t index, std::string_view idle,
                void (*idleMarks)(std::span<const eng::Ref<eng::GameObject>>), std::initializer_list<size_t> marks) {
  if (timer > 0) {
    // the label shows the value before this frame's decrement
    setText(at(ui.AdsTexts, index), buffLabel(timer));
    setInteractable(at(ui.AdsButtons, index), false);
    // The last step may carry the timer slightly below zero: 0.010 less a frame of 0.016 leaves
    // -0.006, and the next frame takes the idle branch. No save happens here.
    timer -= dt;
    for (size_t m : marks) show(at(ui.buffMarks, m));
  } else {
    idleMarks(ui.buffMarks);
    setText(at(ui.AdsTexts, index), idle);
    setInteractable(at(ui.AdsButtons, index), true);
  }
}

// A timer that only counts and saves.
void countAndSave(float& timer, float dt, Manager& m) {
  // A timer at or below zero is neither lowered nor saved, so the record is not written every
  // frame for timers that have run out.
  if (timer > 0) {
    timer -= dt;
    m.SaveUserInfo();
  }
}

}  // namespace

// --- the video sequence ---

eng::Task PlayAds(eng::World& w, std::function<void()> placementAdsFn, std::function<void()> startPlayAdmob) {
  float t = 0.0f;
  for (;;) {
    if (placementReady(w, kRewardedPlacement)) {
      if (placementAdsFn) placementAdsFn();
      co_return;
    }
    if (t < kServiceWaitSeconds) {
      t += w.deltaTime();
      co_await eng::nextFrame();
      continue;
    }
    if (startPlayAdmob) startPlayAdmob();
    co_return;
  }
}

void placementAds(eng::Component& owner, std::function<void(ShowResult)> onResult) {
  eng::Ref<eng::Component> self(&owner);
  auto guarded = [self, fn = std::move(onResult)](ShowResult r) {
    if (!self) {
      eng::log("rewardedHandleShowResult dropped: its scene has ended");
      return;
    }
    if (fn) fn(r);
  };
  if (plat::PlacementVideoService* p = adServices(owner.world()).placement) {
    p->show(kRewardedPlacement, std::move(guarded));
    return;
  }
  // no service at all: the same answer a service gives when nothing is ready
  owner.world().posted().post([g = std::move(guarded)] { g(ShowResult::Failed); });
}

eng::Task PlayAdmob(eng::Component& owner, std::function<void()> showFinished, std::function<void()> adsFail) {
  // the first step runs inside startCoroutine, while the owner surely lives
  const eng::Ref<eng::Component> self(&owner);
  // the world outlives the sequences of its components
  eng::World& w = owner.world();
  float t = 0.0f;
  for (;;) {
    AdMobManager* bridge = AdMobManager::of(w);
    if (bridge && bridge->RewardedAdIsLoad()) {
      bridge->ShowRewardedAd([self, fn = std::move(showFinished)] {
        if (!self) {
          eng::log("ShowFinished dropped: its scene has ended");
          return;
        }
        if (fn) fn();
      });
      co_return;
    }
    if (t < kServiceWaitSeconds) {
      t += w.deltaTime();
      co_await eng::nextFrame();
      continue;
    }
    if (adsFail) adsFail();
    co_return;
  }
}

void grantReward(userInfo& u, int32_t adsTpye) noexcept {
  switch (adsTpye) {
    // A buff is set and not added to: a second video with 120 seconds left brings the timer back
    // to 300, not to 420.
    case kAdTouchPierce: u.Ads1TIme = kBuffSeconds; break;
    case kAdAttackGold: u.Ads2TIme = kBuffSeconds; break;
    case kAdStones:
      // a stored count near the top of the range stops there instead of wrapping
      u.stone = u.stone > std::numeric_limits<int64_t>::max() - kStoneReward ? std::numeric_limits<int64_t>::max()
                                                                             : u.stone + kStoneReward;
      break;
    default: break;
  }
}

void ShowFinished(eng::World& w, int32_t adsTpye) {
  Manager* m = Manager::of(w);
  if (!m) return;
  grantReward(m->user, adsTpye);
  if (adsTpye == kAdStones) m->stats.stonesPaid(kStoneReward);
  eng::playSound(m->world(), eng::Sfx::Reward);
  m->SaveUserInfo();
}

// --- the timer steps ---

void buffMark1(std::span<const eng::Ref<eng::GameObject>> buffMarks) { show(at(buffMarks, 0)); }

void buffMark2(std::span<const eng::Ref<eng::GameObject>> buffMarks) {
  show(at(buffMarks, 1));
  show(at(buffMarks, 2));
}

void showBuffMarks(std::span<const eng::Ref<eng::GameObject>> buffMarks) {
  buffMark1(buffMarks);
  buffMark2(buffMarks);
}

// With 299.6 seconds left the label reads "300 초".
std::string buffLabel(float seconds) { return eng::format0(seconds) + " 초"; }

void admobCountField(eng::World& w, const AdTimerUi& ui, float dt) {
  Manager* m = Manager::of(w);
  if (!m) return;
  userInfo& u = m->user;
  buffButton(u.Ads1TIme, dt, ui, 0, kTouchPierceLabel, buffMark1, {0});
  buffButton(u.Ads2TIme, dt, ui, 1, kAttackGoldLabel, buffMark2, {1, 2});
  if (u.bossTime > 0) {
    u.bossTime -= dt;
    setText(ui.bossText.get(), eng::formatN0(u.bossTime));
    setInteractable(ui.bossRoom.get(), false);
    m->SaveUserInfo();
  } else {
    // every boss beaten (or a stored count past the last boss): the room stays shut
    setInteractable(ui.bossRoom.get(), u.bossCount < kBossCount);
    setText(ui.bossText.get(), kBossRoomLabel);
  }
  countAndSave(u.adTime, dt, *m);
  countAndSave(u.d1Time, dt, *m);
  if (u.d2Time > 0) {
    u.d2Time -= dt;
    m->SaveUserInfo();
    setInteractable(ui.dButton.get(), false);
    setText(ui.dtext.get(), eng::formatN0(u.d2Time));
  } else {
    setInteractable(ui.dButton.get(), true);
    setText(ui.dtext.get(), kPlanetDungeonLabel);
  }
}

void admobCountStage(eng::World& w, const AdTimerUi& ui, float dt) {
  Manager* m = Manager::of(w);
  if (!m) return;
  userInfo& u = m->user;
  buffButton(u.Ads1TIme, dt, ui, 0, kTouchPierceLabel, buffMark1, {0});
  buffButton(u.Ads2TIme, dt, ui, 1, kAttackGoldLabel, buffMark2, {1, 2});
  countAndSave(u.bossTime, dt, *m);
  countAndSave(u.adTime, dt, *m);
  if (u.d1Time > 0) {
    u.d1Time -= dt;
    m->SaveUserInfo();
    setInteractable(ui.dButton.get(), false);
    setText(ui.dtext.get(), eng::formatN0(u.d1Time));
  } else {
    setInteractable(ui.dButton.get(), true);
    setText(ui.dtext.get(), kInfiniteDungeonLabel);
  }
  countAndSave(u.d2Time, dt, *m);
}

void admobCountBoss(eng::World& w, std::span<const eng::Ref<eng::GameObject>> buffMarks, float dt) {
  Manager* m = Manager::of(w);
  if (!m) return;
  userInfo& u = m->user;
  if (u.Ads1TIme > 0) {
    u.Ads1TIme -= dt;
    buffMark1(buffMarks);
  }
  if (u.Ads2TIme > 0) {
    u.Ads2TIme -= dt;
    buffMark2(buffMarks);
  }
  countAndSave(u.bossTime, dt, *m);
  countAndSave(u.adTime, dt, *m);
  countAndSave(u.d1Time, dt, *m);
  countAndSave(u.d2Time, dt, *m);
}

}  // namespace ads
