// The stage's side of the ads: starting play, the ad buttons' video sequence and
// reward, and the per-frame timer step with its buttons, labels and buff marks.
#include "ads/AdMobManager.h"
#include "ads/AdRewards.h"
#include "stage/CsStageManager.h"

void CsStageManager::admob() {
  show(aloading, false);
  isloading = true;
  playing = true;
}

void CsStageManager::admobCount() {
  ads::admobCountStage({AdsButtons, AdsTexts, buffMarks, {}, {}, dButton, dtext}, world().deltaTime());
}

void CsStageManager::buffMark1() { ads::buffMark1(buffMarks); }
void CsStageManager::buffMark2() { ads::buffMark2(buffMarks); }

void CsStageManager::adMobPlay(int32_t i) {
  adsTpye = i;
  show(adsloading, true);
  startCoroutine(PlayAds(), "CsStageManager.PlayAds");
}

eng::Task CsStageManager::PlayAds() {
  return ads::PlayAds([this] { placementAds(); },
                      [this] { startCoroutine(PlayAdmob(), "CsStageManager.PlayAdmob"); });
}

void CsStageManager::placementAds() {
  ads::placementAds(*this, [this](plat::ShowResult r) { rewardedHandleShowResult(r); });
}

void CsStageManager::rewardedHandleShowResult(plat::ShowResult r) {
  show(adsloading, false);
  if (r == plat::ShowResult::Finished) ShowFinished();
}

eng::Task CsStageManager::PlayAdmob() {
  return ads::PlayAdmob(*this, [this] { ShowFinished(); }, [this] { _AdsFail(); });
}

void CsStageManager::_AdsFail() { show(adsloading, false); }

void CsStageManager::ShowFinished() { ads::ShowFinished(adsTpye); }
