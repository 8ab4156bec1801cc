// What the play scenes (field, stage, boss), the wardrobe and the shared panels build
// alike: the avatar, projectile and hit-spark templates, and the labels, dialogs,
// notices, menu buttons, currency pills, buff marks and loading overlays.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Handle.h"
#include "engine/Ui.h"
#include "engine/World.h"

class CsFont;

namespace scenes::kit {

// The engine types every scene builder names, short.
using eng::Color;
using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

// Colours of the interface.
constexpr eng::Color kWhite{1, 1, 1, 1};
constexpr eng::Color kGoldText{1.0f, 0.86f, 0.4f, 1};
constexpr eng::Color kSoftText{0.78f, 0.84f, 1.0f, 1};
// Letters on the light (silver and gold) badges and banners.
constexpr eng::Color kInkText{0.1f, 0.12f, 0.22f, 1};
constexpr eng::Color kGreenText{0.6f, 1.0f, 0.55f, 1};
// The least size of a label a player must read: 12 CSS px on a small phone held
// sideways, where the 720 units of the screen's height are 390 px.
constexpr float kReadableText = 23;

// Collision layers: projectiles meet what they are shot at, never each other.
constexpr uint32_t kTargetLayer = 2;
constexpr uint32_t kBulletLayer = 4;

// World sorting orders every play scene keeps the same.
constexpr int kOrderBackdrop = -100;
constexpr int kOrderAvatar = 4;
constexpr int kOrderBulletGlow = 6;
constexpr int kOrderBulletCore = 7;

// The name of element i of a controller's list field: "field[i]".
[[nodiscard]] std::string idx(const std::string& field, size_t i);

// A turning picture (loading indicators).
class Spin : public eng::Component {
 public:
  float degreesPerSecond = -240;
  void update() override { gameObject()->localRotationZ += degreesPerSecond * world().deltaTime(); }
};

// --- templates ---

// A hit spark: its spark animation and CsEffect, hidden until pooled out.
[[nodiscard]] eng::Prefab effectTemplate(int sortingOrder);

// Avatar i, "avata": idle and attack animations and CsPlayer; placed at `at` when the
// scene puts it somewhere fixed.
[[nodiscard]] eng::Prefab avatarTemplate(int i, std::optional<eng::Vec3> at = std::nullopt,
                                         int sortingOrder = kOrderAvatar);

// How a projectile flies and what it hits.
struct BulletLook {
  float speed = 11.0f;
  int glowOrder = kOrderBulletGlow;
  int coreOrder = kOrderBulletCore;
  uint32_t layer = kBulletLayer;
  uint32_t mask = kTargetLayer;
};
// A projectile: a glow that flies and a core, its first child tagged "bullet", that
// spins and carries the collider the target reacts to.
[[nodiscard]] eng::Prefab bulletTemplate(int skin, BulletLook look = {});

// The hidden rings "auras[0..]" around `at`, one for each aura, listed in `out`.
void auraRings(eng::World& w, eng::Vec3 at, int sortingOrder, std::vector<eng::Ref<eng::GameObject>>& out,
               std::optional<eng::Vec3> scale = std::nullopt);

// Empty objects "field[i]" at the given places (muzzles, aim and spawn points),
// listed in `out`.
void places(eng::World& w, const std::string& field, std::span<const eng::Vec3> at,
            std::vector<eng::Ref<eng::GameObject>>& out);

// --- interface ---

eng::Text* label(eng::GameObject* parent, const std::string& name, const std::string& s, eng::Vec2 pos,
                 eng::Vec2 size, float font, eng::Color c = kWhite, eng::Align a = eng::Align::Center);

// Where a dialog's title sits: `top` below the box's upper edge, `inset` narrower
// than the box.
struct TitleLook {
  float top = 42;
  float inset = 120;
  float height = 50;
  float font = 32;
};
// A dialog: a full-screen dimmer that takes every touch behind it, a framed box with
// a title, hidden.
eng::GameObject* dialog(eng::GameObject* parent, const std::string& name, eng::Vec2 size, const std::string& title,
                        int style = 0, TitleLook look = {});

// A message dialog with one button, "확인", that calls the controller's closePanel.
eng::GameObject* notice(eng::GameObject* parent, eng::Component* controller, const std::string& name,
                        const std::string& title, const std::string& message);

// The three cloud outcome notices (saved, loaded, failed), "panelList[0..2]".
void cloudNotices(eng::GameObject* parent, eng::Component* controller,
                  std::vector<eng::Ref<eng::GameObject>>& panelList);

eng::Button* closeIcon(eng::GameObject* parent, const std::string& name, eng::Vec2 pos, eng::Binding b);

// A round menu button with a caption under it.
eng::Button* menuButton(eng::GameObject* parent, const std::string& name, eng::Vec2 pos, std::string_view icon,
                        const std::string& caption, eng::Binding b);

// A currency pill: icon and a number; returns the number's text, named `name`.
eng::Text* currency(eng::GameObject* parent, const std::string& name, eng::Vec2 pos, float w, std::string_view icon);

// What a picture page asks the player to do to go on: click in the window, touch on
// a touch screen, as the world's pointer says.
inline constexpr std::string_view kTouchHint = "화면을 터치하세요";
inline constexpr std::string_view kClickHint = "화면을 클릭하세요";
[[nodiscard]] std::string_view tapHint(eng::Pointer p) noexcept;
// Makes `t` the tap hint: it reads the world's pointer now and follows it while shown.
eng::Text* followPointer(eng::Text* t);
// The script and recording switch `service pointer mouse|touch`.
void registerPointerSwitch(eng::World& w);

// A picture page over the play scene, as the tutorial and the stage opening show
// them: `overlayCard` dims the scene all but fully, takes every touch and frames a
// card below the top bar; each `overlayPage` on it holds a 16:9 picture with the
// caption and the tap hint under it, all inside the frame.
eng::GameObject* overlayCard(eng::GameObject* parent, const std::string& name);
eng::GameObject* overlayPage(eng::GameObject* card, const std::string& name, eng::Sprite picture,
                             const std::string& caption, float captionFont = 26);

// The slide-in panels' dock: a panel at its local y 0 stands kDockLift above the
// screen's bottom edge, and rests out of sight at the controller's rest y.
inline constexpr float kDockLift = 8;
eng::GameObject* slideDock(eng::GameObject* canvas);

// A loading indicator: it dims the screen, takes every touch and shows its spinner and
// caption on a card of their own, so nothing under it shows through the words.
eng::GameObject* loadingOverlay(eng::GameObject* parent, const std::string& name, const std::string& caption,
                                eng::Color captionColor = kSoftText);

// The three hidden buff marks "buffMarks[0..2]" side by side from `first`: touch-press
// and pierce, attack x7, gold x7, with the same buff icons in every scene.
void buffMarks(eng::GameObject* parent, eng::Vec2 first, std::vector<eng::Ref<eng::GameObject>>& out);

// The two buff videos "AdsButtons[0..1]" on the bottom row from `x0`, and the stone
// video "AdsButtons[2]" at the top right (made before, listed after them).
eng::Button* stoneVideoButton(eng::GameObject* parent, eng::Component* controller);
void buffVideoButtons(eng::GameObject* parent, eng::Component* controller, float x0,
                      std::vector<eng::Ref<eng::Text>>& texts, std::vector<eng::Ref<eng::Button>>& buttons);

// The fire control: press starts hold fire, release stops it.
void fireButton(eng::GameObject* parent, eng::Component* controller);

// Floating numbers: ordinary and critical sizes, and how far from its hit a number
// may land each way on how many rows, so that held fire spreads them instead of
// stacking them.
constexpr float kNumberSize = 28;
constexpr float kCriticalNumberSize = 38;
constexpr eng::Vec2 kNumberSpread{70, 88};
constexpr int kNumberRows = 5;
constexpr float kNumberWidth = 420;

// The sixty hidden floating numbers under `form`; `link` ties each to the controller.
void floatingNumbers(eng::GameObject* form, const std::function<void(CsFont&)>& link);

}  // namespace scenes::kit
