// The planet field's controller: it builds the scene's pools, runs the tutorial or
// starts play, and every frame runs fire, the head-up texts, the upgrade panel, the
// dimension button and the ad timers; it keeps the panel stack, slides the upgrade
// and aura panels, spawns planets and switches scenes behind a loading indicator.
#pragma once
#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "combat/CsPanelController.h"
#include "engine/Coroutine.h"
#include "engine/Renderers.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "field/FieldRules.h"
#include "platform/VideoAds.h"

class CsAchievementItem;
class CsPlanet;

class CsGameManager : public CsPanelController {
 public:
  // --- scene wiring ---
  eng::Prefab effect;
  // Entry k - 1 is the template of planet kind k, and of its explosion.
  std::array<eng::Prefab, 5> planets{};
  std::array<eng::Prefab, 5> explosions{};
  std::vector<eng::Ref<eng::GameObject>> bulletPoints;
  std::vector<eng::Ref<eng::GameObject>> spawnPoints;
  std::vector<eng::Ref<eng::GameObject>> recallPoints;
  eng::Ref<eng::GameObject> explosionform, effectform, bulletform;
  eng::Ref<eng::GameObject> planet_1, planet_2, planet_3, planet_4, planet_5;
  // Avatar and projectile templates, indexed by the worn avatar and skin.
  std::vector<eng::Prefab> players;
  std::vector<eng::Prefab> bullests;
  eng::Ref<eng::GameObject> hudform;

  // --- pools (the free objects; built at start, never grown) ---
  std::vector<eng::Ref<eng::GameObject>> explosions_1, explosions_2, explosions_3, explosions_4, explosions_5;
  std::vector<eng::Ref<eng::GameObject>> planets_1, planets_2, planets_3, planets_4, planets_5;

  // --- head-up display and panels ---
  eng::Ref<eng::Text> goldText, skinText, stoneText, dimText;
  eng::Ref<eng::Text> bossText;
  eng::Ref<eng::Button> bossRoom;
  eng::Ref<eng::Button> dButton;
  eng::Ref<eng::Text> dtext;
  std::vector<eng::Ref<CsAchievementItem>> items;
  eng::Ref<eng::GameObject> achievementPanel;
  eng::Ref<eng::Image> avata;
  std::vector<eng::Sprite> avataSprites;
  eng::Ref<eng::GameObject> tutorial;
  std::vector<eng::Ref<eng::GameObject>> tutorials;
  eng::Ref<eng::GameObject> reinforcePanel;
  std::vector<eng::Ref<eng::Text>> reinforceTexts;
  std::vector<eng::Ref<eng::Button>> _reinforceButtons;
  bool _rein1 = false, _rein2 = false, _rein3 = false;
  float _rein1Time = 0.0f, _rein2Time = 0.0f, _rein3Time = 0.0f;
  eng::Ref<eng::Button> _dim;
  eng::Ref<eng::Text> _dimText;
  eng::Ref<eng::GameObject> PlanetPanel;
  // The home planet that shakes, its burn pictures and its shake.
  eng::Ref<eng::GameObject> planetSprite;
  std::vector<eng::Ref<eng::SpriteRenderer>> spr;
  eng::Vec3 originPosition{-6.95f, -4.6f, 0};
  float shake_decay = 0.002f;
  float shake_intensity = 0.0f;
  float shake_default = 0.08f;
  bool _boolFire = false;
  eng::Ref<eng::GameObject> auraPanel;
  std::vector<eng::Ref<eng::GameObject>> auras;

  static constexpr float kSpawnSeconds = 0.5f;

  CsGameManager();
  void start() override;
  void update() override;

  // --- start-up ---
  void createItem();
  void playerSetting();

  // --- tutorial, panels, scenes ---
  void touchTutorial();
  void reinforceOpen();
  void reinforceClose();
  void closereinforcePanel();
  void AuraOpen();
  void AuraClose();
  void closeauraPanel();
  void itemsSetting();

  // --- shooting and the home planet ---
  void attack() override;
  void Shake();
  void _fire();

  // --- planets ---
  void createPlanet();
  void explosion(eng::Vec3 position, int32_t n);
  // The pool of free planets (explosions) of kind 1..5; null for any other kind.
  [[nodiscard]] std::vector<eng::Ref<eng::GameObject>>* planetPool(int kind);
  [[nodiscard]] std::vector<eng::Ref<eng::GameObject>>* explosionPool(int kind);

  // --- reinforcement panel ---
  void reinforceText();
  void reinforce_inc();
  void reinforce_pro();
  void reinforce_per();
  void reinforce_incPressDown();
  void reinforce_incPressUp();
  void reinforce_proPressDown();
  void reinforce_proPressUp();
  void reinforce_perPressDown();
  void reinforce_perPressUp();

  // --- dimension shift and planet dungeon ---
  void dimention();
  void dimSetting();
  void PlanetScene();
  void dimLine();
  void dimButtonState();

  // --- auras ---
  void putAura();

  // --- ads ---
  void admob() override;
  void admobCount();

 protected:
  // The dimension panel shows its price first; the panel opened last draws over the others.
  void panelOpening(eng::GameObject* panel) override;
  // Over a slide-in panel the back key does nothing either.
  [[nodiscard]] bool backKeyBlocked() const override;

 private:
  void bindOperations();
  // The ad bridge link, and its scene-change step or play at once.
  void linkAdBridge();
  void startPlayOrAd();
  void holdToRepeat(float dt);
  eng::Task burn();

  // What the upgrade panel's nine texts were last written from: they are the same
  // text while these stay the same, and the frame need not format them again.
  std::optional<field::ReinforceInputs> reinforceShownFrom_;  // what the panel's texts were made of
  // The same for the head-up numbers (gold, leather, stones) and the dimension line,
  // and the dimension button's picture, found once.
  std::array<std::optional<int64_t>, 4> hudShown_{};
  bool hudShort_ = false;
  eng::Ref<eng::Image> dimImage_;
};
