// The stage's side of the ads: starting play and the per-frame timer step with its
// buttons, labels and buff marks.
#include "ads/AdMobManager.h"
#include "ads/AdRewards.h"
#include "stage/CsStageManager.h"

void CsStageManager::admob() {
  show(aloading, false);
  isloading = true;
  playing = true;
}

void CsStageManager::admobCount() {
  ads::admobCountStage(world(), {AdsButtons, AdsTexts, buffMarks, {}, {}, dButton, dtext}, world().deltaTime());
}
