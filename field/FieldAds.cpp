// The planet field's side of the ads: starting play (directly or through the ad
// bridge's scene-change step) and the per-frame timer step with its buttons, labels
// and buff marks.
#include "ads/AdMobManager.h"
#include "ads/AdRewards.h"
#include "core/Manager.h"
#include "field/CsGameManager.h"

void CsGameManager::linkAdBridge() {
  Manager* m = Manager::of(world());
  if (!m) return;
  adMob = m->adMob;
  if (AdMobManager* bridge = adMob.get()) bridge->GM = this;
}

void CsGameManager::startPlayOrAd() {
  Manager* m = Manager::of(world());
  if (!m) return;
  AdMobManager* bridge = adMob.get();
  if (m->_d1 == 1 && m->user.adTime <= 0.0f) {
    if (bridge) {
      bridge->showInterstitialAd();
      return;
    }
    // without the bridge its completion step runs here, to the same effect
    show(adsloading, false);
    m->_d1 = 0;
    admob();
    m->user.adTime = ads::kLockSeconds;
    m->SaveUserInfo();
    return;
  }
  admob();
}

void CsGameManager::admob() {
  show(adsloading, false);
  isloading = true;
  invokeAfter(kSpawnSeconds, [this] { createPlanet(); }, "createPlanet");
}

void CsGameManager::admobCount() {
  ads::admobCountField(world(), {AdsButtons, AdsTexts, buffMarks, bossRoom, bossText, dButton, dtext}, world().deltaTime());
}
