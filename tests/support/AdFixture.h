// A running game with a stand-in play-scene controller wired to the ad bridge and
// the ad buttons the way a scene controller wires them.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ads/AdController.h"
#include "ads/AdMobManager.h"
#include "ads/AdRewards.h"
#include "ads/AdServices.h"
#include "engine/World.h"
#include "tests/support/GameFixture.h"

namespace adtest {

// What the stand-in was asked to do; it outlives the stand-in's scene.
struct Calls {
  int admob = 0;
  int ad = 0;
  int showFinished = 0;
  int fails = 0;
  std::vector<ads::ShowResult> results;
};

// Stands in for any of the three controllers: it offers every call the bridge makes.
class StandIn : public eng::Component, public ads::AdController, public ads::BossAdController {
 public:
  eng::Ref<eng::GameObject> adsloading;
  std::shared_ptr<Calls> calls = std::make_shared<Calls>();
  int32_t adsTpye = 0;

  void setAdLoading(bool on) override {
    if (auto* o = adsloading.get()) o->setActive(on);
  }
  void admob() override { ++calls->admob; }
  void Ad() override { ++calls->ad; }

  void adMobPlay(int32_t i) {
    adsTpye = i;
    if (auto* o = adsloading.get()) o->setActive(true);
    startCoroutine(PlayAds(), "PlayAds");
  }
  eng::Task PlayAds() {
    return ads::PlayAds(world(), [this] { placementAds(); }, [this] { startCoroutine(PlayAdmob(), "PlayAdmob"); });
  }
  void placementAds() {
    ads::placementAds(*this, [this](ads::ShowResult r) { rewardedHandleShowResult(r); });
  }
  void rewardedHandleShowResult(ads::ShowResult r) {
    calls->results.push_back(r);
    if (auto* o = adsloading.get()) o->setActive(false);
    if (r == ads::ShowResult::Finished) ShowFinished();
  }
  eng::Task PlayAdmob() {
    return ads::PlayAdmob(*this, [this] { ShowFinished(); }, [this] { _AdsFail(); });
  }
  void _AdsFail() {
    ++calls->fails;
    if (auto* o = adsloading.get()) o->setActive(false);
  }
  void ShowFinished() {
    ++calls->showFinished;
    ads::ShowFinished(world(), adsTpye);
  }
};

class AdFixture : public GameFixture {
 protected:
  // Enters a scene holding one stand-in and its hidden loading overlay.
  StandIn* enterStandIn(const std::function<void(userInfo&)>& prepare = {}) {
    world().registerScene("AdTest", [](eng::World& w) {
      auto* c = w.createObject("controller")->addComponent<StandIn>();
      eng::GameObject* l = w.createObject("adsloading");
      l->setActive(false);
      c->adsloading = l;
    });
    enterScene("AdTest", prepare);
    return standIn();
  }
  StandIn* standIn() { return world().findComponent<StandIn>(); }
  // Leaves for a fresh copy of the scene: the old stand-in is gone.
  void sceneChange() {
    world().loadScene("AdTest");
    frames(1);
  }
  AdMobManager& bridge() { return *AdMobManager::live(); }
  plat::LocalVideoAds& net() { return *ads::adServices(world()).local; }
  bool loadingShown(StandIn* s) { return s->adsloading && s->adsloading->activeSelf(); }
  userInfo& user() { return manager().user; }
};

}  // namespace adtest
