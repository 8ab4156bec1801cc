// What the three play-scene controllers share: the pools of projectiles, hit effects
// and floating numbers, the fire control with automatic and hold fire, the shot from
// a muzzle, and the hit feedback that targets call. A controller derives from it,
// fills the pools at its start and runs the fire steps in its per-frame loop.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/Ui.h"
#include "engine/World.h"

class CsPlayer;
class CsBullet;
class CsEffect;
class CsFont;

// How many links of a pool (or of any list of links) still reach an object.
template <class T>
[[nodiscard]] int64_t liveCount(const std::vector<eng::Ref<T>>& pool) noexcept {
  int64_t n = 0;
  for (auto& r : pool) n += r ? 1 : 0;
  return n;
}

// Which of the pooled objects' three links (csGame, csBoss, csStage) a controller fills.
enum class PlayRole { Game, Boss, Stage };

class CsPlayController : public eng::Component {
 public:
  // Free objects; the first free one is the front, a returning one goes to the back.
  std::vector<eng::Ref<eng::GameObject>> bullets;
  std::vector<eng::Ref<eng::GameObject>> effects;
  std::vector<eng::Ref<eng::Text>> hud_texts;

  eng::Ref<CsPlayer> csPlayer;
  // Placement of floating numbers: the rectangle of the number being placed, the
  // rectangle the numbers live in, and the camera of the interface (null: the
  // interface covers the screen and the world camera gives the screen points).
  eng::Ref<eng::RectTransform> myRectTrans;
  eng::Ref<eng::GameObject> parentRectTrans;
  const eng::Camera* uiCamera = nullptr;
  // How far from its point a floating number may land, each way (canvas units), and
  // on how many rows across that height: the scene spreads numbers so that a stream
  // of hits does not pile them up. A number never takes the row of the one before.
  eng::Vec2 hudSpread{0, 0};
  int hudRows = 1;
  // Where the numbers may be drawn, in the local space of `parentRectTrans`: a number
  // is moved, as little as it takes, until all of its text lies inside, so that none
  // is cut by the window's edge or drawn over the head-up display. Unset: anywhere.
  std::optional<eng::RectTransform::Box> hudArea;
  // Fixed places for the numbers (their centres, in the same space), none of them
  // overlapping another: a number takes the free place nearest its hit and is left
  // out when every place holds one, so that a stream of hits never piles numbers on
  // each other or on what they hit. Empty: numbers are shown over their hits.
  std::vector<eng::Vec2> hudSlots;

  // Hold fire is on; seconds since the last shot; seconds of holding since then.
  bool press = false;
  float autoTime = 0.0f;
  float pressTime = 0.0f;
  static constexpr float kHoldRepeat = 0.05f;  // seconds between shots while fire is held

  explicit CsPlayController(PlayRole role);
  [[nodiscard]] PlayRole role() const noexcept { return role_; }

  // --- pools, built when the scene starts ---
  // Every child of `hudform` with a text, in child order, becomes a free number.
  void takeHudTexts(eng::GameObject* hudform);
  // `n` clones of the hit effect under `parent`, each linked to this controller.
  void buildEffects(const eng::Prefab& effect, eng::GameObject* parent, int n);
  // `n` clones of a projectile template under `parent`: linked, skin `index`, inactive.
  void buildBullets(const eng::Prefab& bullet, eng::GameObject* parent, int n, int32_t index);
  // Sets the link of this controller's role on a pooled object.
  void link(CsBullet& b);
  void link(CsEffect& e);
  void link(CsFont& f);

  // --- returns (the pooled objects call these) ---
  void returnBullet(eng::GameObject* b);
  void returnEffect(eng::GameObject* e);
  void returnText(eng::Text* t);

  // --- shooting ---
  // The fire control: a press counts, runs achievement checks 4 and 14 and starts
  // hold fire; a release stops it.
  virtual void pressButton();
  virtual void upButtone();
  // One shot; each scene aims in its own way.
  virtual void attack() = 0;
  // Automatic fire: 3 s after the last shot of any kind.
  void autoFireStep(float dt);
  // Hold fire: one shot per 0.05 s of holding; time of a short press carries over.
  void holdFireStep(float dt);
  // Takes the first free projectile, places it and sends it off; null when none is
  // free (the shot is skipped).
  eng::GameObject* launchBullet(eng::Vec3 worldPos, float worldRotZ);

  // --- hit feedback ---
  // A pooled hit effect at a world position; nothing shows when none is free.
  void effectActiveIn(eng::Vec3 position);
  // A floating number `d` over a world position (moved within `hudSpread` by draws
  // of the world's presentation stream), outlined by the hit marker `t`, larger for
  // a critical hit; nothing shows when no text is free.
  virtual void Hud_On(eng::Vec3 position, int64_t d, int32_t t);
  // Outline colours: 1 red, 2 violet, anything else blue.
  [[nodiscard]] static eng::Color hudOutline(int32_t t) noexcept;
  // Markers 1 and 2 are critical hits.
  [[nodiscard]] static bool isCriticalMarker(int32_t t) noexcept { return t == 1 || t == 2; }
  // Places a floating number's rectangle over a world position (stays at (0, 0) when
  // the conversion fails).
  void placeOverWorld(eng::GameObject* textObject, eng::Vec3 position) const;
  // The part of its rectangle's local space that a number's text covers when drawn,
  // its rectangle centred at `centre`: digits and commas of the text's size with its
  // outline, a little more than any font draws them, where its alignment puts them.
  [[nodiscard]] static eng::RectTransform::Box numberBox(const eng::Text& t, eng::Vec2 centre);
  // The place of `hudSlots` that the shown number `t` holds, or -1.
  [[nodiscard]] int slotOf(const eng::Text* t) const noexcept;

  void onApplicationPause(bool paused) override;

  // A scene object of this controller's scene by name (inactive ones included).
  [[nodiscard]] eng::GameObject* sceneObject(std::string_view name) const;

 protected:
  // Binds an operation without argument to a member of the controller `C`.
  template <class C>
  void on(const char* name, void (C::*fn)()) {
    C* self = static_cast<C*>(this);
    bindOp(name, [self, fn](std::string_view) { (self->*fn)(); });
  }
  // An object of the scene wiring is there and shown / shows or hides it if it is there.
  [[nodiscard]] static bool isShown(const eng::Ref<eng::GameObject>& o) noexcept;
  static void show(const eng::Ref<eng::GameObject>& o, bool on);
  // Where the next floating number lands from its point, drawn from the world's
  // presentation stream.
  [[nodiscard]] eng::Vec2 numberOffset();
  // An index read from the record, or 0 when it lies outside a list of `size` entries.
  [[nodiscard]] static size_t indexOr0(int64_t i, size_t size) noexcept;
  // Hud_On's work: the number shown over its hit, laid out by `hudSlots` or
  // `hudArea` unless the caller puts it somewhere itself; the text shown, or null
  // when none is free (or no place is).
  eng::Text* showNumber(eng::Vec3 position, int64_t d, int32_t t, bool laidOut);
  // A number gives back its place of `hudSlots`.
  void releaseSlot(const eng::Text* t) noexcept;

 private:
  // Puts a number's rectangle where it is shown: in a free place of `hudSlots` (false
  // when none is free), or moved from its hit by the spread and kept inside `hudArea`.
  bool placeNumber(eng::Text& t);
  PlayRole role_;
  int lastRow_ = -1;
  // Which number holds each place of `hudSlots` (null: free).
  std::vector<eng::Ref<eng::Text>> slotHolders_;
};
