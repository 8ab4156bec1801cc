// The aura panel of the planet field: one row per aura with its progress towards
// unlocking (lifetime kills of the planet kind) and, once unlocked, its wear button.
// While shown it rewrites all five rows every frame.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "combat/Tuning.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"

class CsGameManager;
struct userInfo;

class CsAuraPanel : public eng::Component {
 public:
  static constexpr int kAuras = tuning::kAuras;

  eng::Ref<CsGameManager> csGame;
  // Every array below is indexed by aura number - 1.
  // Planets of the aura's kind needed to unlock it.
  std::array<int32_t, kAuras> planetCount = tuning::kAuraKills;
  std::vector<eng::Ref<eng::Slider>> sliders;
  std::vector<eng::Ref<eng::Text>> texts;
  // Labels of the wear buttons.
  std::vector<eng::Ref<eng::Text>> puttexts;
  // The wear buttons.
  std::vector<eng::Ref<eng::GameObject>> slidersButton;
  // Shown while the aura is locked, and once it is unlocked.
  std::vector<eng::Ref<eng::GameObject>> oneLineText;
  std::vector<eng::Ref<eng::GameObject>> twoLineText;
  std::vector<eng::Ref<eng::GameObject>> threeLineText;
  // The auras' pictures on the panel.
  std::vector<eng::Ref<eng::Image>> sprites;

  CsAuraPanel();
  void onEnable() override;
  void update() override;

  void auar1();
  void auar2();
  void auar3();
  void auar4();
  void auar5();
  // Refreshes row k (aura number 1..5).
  void auar(int k);
  // Wears aura p (1..5) and shows it on the home planet.
  void putAura(int p);

  // Lifetime kills of planet kind k (1..5); 0 for any other kind.
  [[nodiscard]] static int64_t kills(const userInfo& u, int k) noexcept;
  // Whether aura k (1..5) is unlocked for this record.
  [[nodiscard]] bool unlocked(const userInfo& u, int k) const noexcept;

 private:
  void refreshAll();
};
