// The stage's controller: it builds the scene's pools, shows the opening on the
// first visit or starts play, and every frame runs the counters, fire, the pet
// panel, the rebirth button, the ad timers and the pets' orbit; it keeps the panel
// stack, switches scenes behind a loading overlay, and runs the rebirth and the
// ending.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "combat/CsPanelController.h"
#include "combat/Tuning.h"
#include "engine/Coroutine.h"
#include "engine/Renderers.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "platform/VideoAds.h"

class CsStageMonster;

class CsStageManager : public CsPanelController {
 public:
  // --- scene wiring ---
  eng::Prefab effect;
  std::vector<eng::Ref<eng::GameObject>> bulletPoints;
  std::vector<eng::Ref<eng::GameObject>> spawnPoints;
  eng::Ref<eng::GameObject> effectform, bulletform;
  // Avatar and projectile templates, indexed by the worn avatar and skin.
  std::vector<eng::Prefab> players;
  std::vector<eng::Prefab> bullests;
  eng::Ref<eng::GameObject> hudform;

  // --- play state ---
  // The fight runs: the monster takes hits, regenerates and dies.
  bool playing = false;

  // --- head-up display, panels, the monster and the backdrop ---
  eng::Ref<eng::Text> goldText, skinText, stoneText, stageText;
  eng::Ref<CsStageMonster> csMonster;
  eng::Ref<eng::SpriteRenderer> BG;
  // [0] the normal backdrop, [1] once every stage is cleared.
  std::array<eng::Sprite, 2> Spr_Bg{};
  eng::Ref<eng::GameObject> openingObject;
  // Degrees a second the pets circle.
  float RoteSpeed = 40.0f;
  eng::Ref<eng::Button> dButton;
  eng::Ref<eng::Text> dtext;
  eng::Ref<eng::GameObject> Buffform;

  // --- pets (index 0, 1, 2 is pet 1, 2, 3) ---
  eng::Ref<eng::GameObject> PatPanel;
  std::array<eng::Ref<eng::Text>, 3> PatLvText{}, PatPriceText{}, PatAbilityText{};
  std::array<eng::Ref<eng::Image>, 3> PatImage{};
  std::array<eng::Sprite, 6> Pat1_spr{}, Pat2_spr{}, Pat3_spr{};
  std::array<eng::Ref<eng::Button>, 3> PatButton{};
  eng::Ref<eng::GameObject> Patform;
  std::array<eng::Ref<eng::SpriteRenderer>, 3> PatObject{};
  // A buy button is held, and seconds since that pet's last buy step.
  bool _pat1 = false;
  float _pat1Time = 0.0f;
  bool _pat2 = false;
  float _pat2Time = 0.0f;
  bool _pat3 = false;
  float _pat3Time = 0.0f;

  // --- rebirth and ending ---
  eng::Ref<eng::Text> ReinText;
  int64_t ReinGold = tuning::kRebirthGold;
  eng::Ref<eng::Button> ReinButton;
  // The question before a rebirth, with its message, and the word after it on what
  // the rebirth paid.
  eng::Ref<eng::GameObject> reinPanel;
  eng::Ref<eng::Text> reinQuestion;
  eng::Ref<eng::GameObject> reinPaidPanel;
  eng::Ref<eng::Text> reinPaidText;
  eng::Ref<eng::GameObject> endPan;
  eng::Ref<eng::GameObject> endingcredit;
  eng::Ref<eng::Button> endButton;

  // --- auras worn around the avatar, by aura number - 1 ---
  std::vector<eng::Ref<eng::GameObject>> auras;

  // Where the avatar stands, where the aura goes for avatar 30, the buff row's
  // places and the ending's sinking.
  static constexpr eng::Vec3 kAvatarPosition{-3.0f, -2.36f, 0.0f};
  static constexpr eng::Vec3 kWideAvatarAura{-2.1f, -1.22f, 0.0f};
  static constexpr eng::Vec3 kBuffRow{-240.0f, -40.0f, 0.0f};
  static constexpr eng::Vec3 kWideAvatarBuffRow{-200.0f, -40.0f, 0.0f};
  static constexpr int32_t kWideAvatar = 30;
  static constexpr float kSinkY = -6.5f;
  static constexpr float kSinkSeconds = 5.0f;
  static constexpr int kPoolSize = 50;
  // The stage's music among the manager's tracks.
  static constexpr int kMusicTrack = 2;

  CsStageManager();
  void awake() override;
  void start() override;
  void update() override;

  // --- start-up ---
  void playerSetting();
  void createItem();
  void SetupMonster();
  void opening();
  void openingEnd();

  // --- auras ---
  void putAura();

  // --- shooting and hit feedback ---
  void attack() override;
  // Kind 3 (the pets' opening strike) sits 50 above the health bar, outlined orange.
  void Hud_On(eng::Vec3 position, int64_t d, int32_t t) override;
  [[nodiscard]] static eng::Color strikeOutline() noexcept;

  // --- pets ---
  void PatOpen();
  void PatClose();
  void closePatPanel();
  void Pat1_pressDown();
  void Pat1_pressUP();
  void Pat2_pressDown();
  void Pat2_pressUP();
  void Pat3_pressDown();
  void Pat3_pressUP();
  void Pat1_Buy();
  void Pat2_Buy();
  void Pat3_Buy();
  void PatView();
  void PutSetup();

  // --- rebirth, ending, the way back to the field ---
  void Rein();
  // The rebirth button: asks first while the player's setting says so, else rebirths.
  void ReinAsk();
  void ReinSetup();
  void ReinTextSetup();
  void Ending();
  void GameEnd();
  void D1();

  // --- ads ---
  void admob() override;
  void admobCount();

  // The ladder was finished before this visit: the credits wait for the end button.
  [[nodiscard]] bool creditsOnArrival() const noexcept { return creditsOnArrival_; }

 private:
  // After a rebirth: the new stage says what it paid.
  void sayRebirthPaid();
  void bindOperations();
  void beginPlay();
  void showCredits();
  void petBuy(int pet);
  void petRepeat(int pet, bool held, float& timer, float dt);
  void orbit(float dt);
  eng::Task ReinloadScene(std::string str);
  eng::Task StageEnding();

  bool creditsOnArrival_ = false;
  // A rebirth or the end of the game is on its way out: a second press pays nothing.
  bool leaving_ = false;
  // What each pet's three texts were last written from (its level, the table's last
  // level and the row's values): they are the same texts while these stay the same.
  std::array<std::array<int64_t, 7>, 3> petShownFrom_{};
  std::array<bool, 3> petShown_{};
};
