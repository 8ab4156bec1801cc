// The wardrobe "Avata": two horizontally scrolling lists on two tabs, the avatars and
// the projectile skins. Entry k unlocks once k bosses are beaten (entry 0 always);
// choosing an unlocked entry wears it and saves at once; the way back returns to the
// play scene that opened the wardrobe.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/Ui.h"

struct userInfo;
class CsAvataManager;

// What an avatar entry and a projectile entry share: the choose button with its two
// pictures and its label, the entry's picture and its number.
class CsWardrobeItem : public eng::Component {
 public:
  eng::Ref<CsAvataManager> csAvata;
  // The avatar's or skin's number: the entry's place in its list, set at start.
  int32_t index = 0;
  eng::Ref<eng::Button> button;
  eng::Ref<eng::Image> image;
  // Button pictures: 0 for "선택", 1 for "착용중".
  std::array<eng::Sprite, 2> sprites{};
  eng::Ref<eng::Text> text;
  // The entry's card and its pictures: 0 for any entry, 1 for the worn one. Optional.
  eng::Ref<eng::Image> card;
  std::array<eng::Sprite, 2> cardSprites{};

  // Locked entries show a black silhouette and no button; the worn one says "착용중"
  // on its gold card. A worn number outside the list leaves every entry unworn.
  void Setting();
  // Wears this entry, saves, and refreshes every entry of its list.
  void Selected();

  // Locked while fewer than `index` bosses are beaten; entry 0 never is.
  [[nodiscard]] bool locked(const userInfo& u) const noexcept;

 protected:
  CsWardrobeItem();
  // The record's worn number of this entry's kind.
  [[nodiscard]] virtual int32_t& wornIn(userInfo& u) const = 0;
  // The entries of this kind in the controller's list.
  [[nodiscard]] virtual size_t listSize() const = 0;
  virtual void refreshList() = 0;
};

class CsAvataItem final : public CsWardrobeItem {
 protected:
  int32_t& wornIn(userInfo& u) const override;
  size_t listSize() const override;
  void refreshList() override;
};

class CsBulletItem final : public CsWardrobeItem {
 public:
  // The entry's caption: which boss unlocks it.
  eng::Ref<eng::Text> maintext;

 protected:
  int32_t& wornIn(userInfo& u) const override;
  size_t listSize() const override;
  void refreshList() override;
};

class CsAvataManager : public eng::Component {
 public:
  // Their children are the entries, in list order.
  eng::Ref<eng::GameObject> avataform;
  std::vector<eng::Ref<CsAvataItem>> csAvataItems;
  eng::Ref<eng::GameObject> bulletform;
  std::vector<eng::Ref<CsBulletItem>> csBulletItems;
  // The picture of projectile skin k at index k.
  std::vector<eng::Sprite> bulletSprites;
  eng::Ref<eng::ScrollRect> ascrollRect;
  eng::Ref<eng::ScrollRect> bscrollRect;
  // The tabs, 0 avatars and 1 projectiles, and their pictures: 0 the selected tab,
  // 1 the other.
  std::array<eng::Ref<eng::Button>, 2> buttons{};
  std::array<eng::Sprite, 2> sprites{};
  float inchToCm = 2.54f;
  float dragThresholdCM = 0.5f;
  eng::Ref<eng::EventSystem> eventSystem;
  eng::Ref<eng::GameObject> loading;
  // The header's pictures of what is worn now: the avatar's portrait (from
  // `avataPortraits`) and the skin (from `bulletSprites`). Optional.
  eng::Ref<eng::Image> wornAvata;
  std::vector<eng::Sprite> avataPortraits;
  eng::Ref<eng::Image> wornBullet;

  CsAvataManager();
  void start() override;
  // The back key leaves the wardrobe the way its back button does.
  void update() override;

  void avataAll();
  void bulletAll();
  void aOpen();
  void bOpen();
  void LoadScene();

  // The worn number as the play scenes read it: one outside the list means entry 0.
  [[nodiscard]] static int32_t wornEntry(int32_t worn, size_t entries) noexcept;
  // The scene the way back opens: the manager's return scene when it is a scene
  // this game has, the planet field otherwise.
  [[nodiscard]] std::string returnScene() const;

 private:
  void SetDragThreshold();
  void refreshWorn();
  void showTab(int open);
  eng::Task leave();
  bool leaving_ = false;
};
