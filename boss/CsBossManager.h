// The boss dungeon's controller: it builds the scene's pools, picks the next boss
// not yet beaten, runs the 30-second fight (automatic and hold fire, the time bar,
// the boss dungeon's timer step) and handles the failure, the clear sequence with
// its sinking boss and the way back to the planet field.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ads/AdController.h"
#include "combat/CsPlayController.h"
#include "engine/Coroutine.h"
#include "engine/Sprite.h"
#include "engine/Ui.h"
#include "engine/World.h"

class AdMobManager;
class CsBoss;

class CsBossManager : public CsPlayController, public ads::BossAdController {
 public:
  // --- scene wiring ---
  eng::Prefab effect;
  std::vector<eng::Ref<eng::GameObject>> bulletPoints;
  std::vector<eng::Ref<eng::GameObject>> bossPoints;
  eng::Ref<eng::GameObject> effectform, bulletform;
  // Its children are the markers of the beaten bosses, one per boss, in boss order.
  eng::Ref<eng::GameObject> topform;
  eng::Ref<eng::Slider> sliderTime;
  // Avatar and projectile templates, indexed by the worn avatar and skin.
  std::vector<eng::Prefab> players;
  std::vector<eng::Prefab> bullests;
  // The bosses by number, all inactive until one is picked.
  std::vector<eng::Ref<eng::GameObject>> BossList;
  eng::Ref<eng::GameObject> hudform;
  eng::Ref<eng::GameObject> effectgroup;
  std::vector<eng::Ref<eng::GameObject>> auras;
  std::vector<eng::Ref<eng::GameObject>> buffMarks;
  eng::Ref<eng::Button> homebutton;
  // The clear panel's two pictures of each boss, and the images that show them.
  std::vector<eng::Sprite> pSprites, bSprites;
  eng::Ref<eng::Image> p, b;
  eng::Ref<eng::GameObject> CelarPanel;
  eng::Ref<eng::GameObject> failPanel;
  eng::Ref<eng::GameObject> loading;
  // Shown instead of a fight when the record names no boss left to fight.
  eng::Ref<eng::GameObject> allClearPanel;
  eng::Ref<AdMobManager> adMob;
  // Where the avatar stands.
  eng::Vec3 playerPosition{-5.8f, -2.36f, 0};

  // --- pools and play state ---
  std::vector<eng::Ref<eng::GameObject>> topBoss;
  eng::Ref<CsBoss> csBoss;
  // The fight is on: the timer, fire and hits work only while it is true.
  bool playing = true;
  float BossTime = 30.0f;
  float defaultTime = 30.0f;
  // The boss of this fight (-1 when there is none left to fight).
  int32_t bossNumber = -1;

  CsBossManager();
  void start() override;
  void update() override;

  void createItem();
  void playerSetting();
  void BossSetting();
  void BuffMarkSetting();
  void putAura();
  void pressButton() override;
  void attack() override;
  void BossClear();
  void BossFail();
  void LoadScene();
  // The way back to the planet field (the ad bridge runs it after the dungeon's ad).
  void Ad() override;
  void admobCount();

 private:
  eng::Task BossDown();
  eng::Task loadScene();
};
