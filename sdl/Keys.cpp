// The keys of the desktop game and the buttons they press.
#include "sdl/Keys.h"

#include <array>

#include "engine/Ui.h"

namespace front {
namespace {
// Mnemonic where the English word helps: Upgrade, Aura, aChievements, Wardrobe,
// Boss, Dungeon, Pet, Relics, sTory, Options (settings), diMension.
constexpr std::array<KeyButton, 12> kKeys{{
    {SDLK_u, "reinforceButton", "강화 (upgrades; again to close)", "reinforcePanel/closeButton"},
    {SDLK_a, "auraButton", "오라 (auras; again to close)", "auraPanel/closeButton"},
    {SDLK_c, "achievementButton", "업적 (achievements)"},
    {SDLK_w, "wardrobeButton", "옷장 (wardrobe)"},
    {SDLK_b, "bossRoom", "보스던전 (boss dungeon)"},
    {SDLK_d, "dButton", "행성던전 / 무한던전 (planet dungeon, and back to the field)"},
    {SDLK_p, "petButton", "펫 (pets, in the planet dungeon; again to close)", "PatPanel/closeButton"},
    {SDLK_r, "relicButton", "유물 (relics, in the planet dungeon)"},
    {SDLK_t, "storyButton", "이야기 (story)"},
    {SDLK_o, "settingButton", "설정 (settings)"},
    {SDLK_m, "dimensionButton", "차원이동 (dimension shift)"},
    {SDLK_F1, "helpButton", "도움말 (keys and panels; also ?; again to close)", "helpPanel/closeButton"},
}};
}  // namespace

std::span<const KeyButton> keyButtons() noexcept { return kKeys; }

const KeyButton* keyOf(SDL_Keycode key) noexcept {
  // "?" shares its key with "/" on most keyboards; either opens the help as F1 does
  if (key == SDLK_QUESTION || key == SDLK_SLASH) key = SDLK_F1;
  for (const KeyButton& k : kKeys)
    if (k.key == key) return &k;
  return nullptr;
}


eng::Button* reachableButton(eng::World& world, std::string_view name) {
  eng::GameObject* o = world.find(name);
  if (!o) return nullptr;
  auto* b = o->getComponent<eng::Button>();
  auto* rt = o->getComponent<eng::RectTransform>();
  if (!b || !rt || !b->isActiveAndEnabled()) return nullptr;
  const eng::RectTransform::Box box = rt->canvasBox();
  const eng::Vec2 middle{(box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f};
  // the button or a picture of its own is on top there
  for (eng::GameObject* hit = world.uiHit(middle); hit; hit = hit->parent()) {
    if (hit == o) return b;
    if (hit->getComponent<eng::Button>()) return nullptr;
  }
  return nullptr;
}

bool isFullscreenKey(const SDL_Keysym& key) noexcept {
  if (key.sym == SDLK_F11) return true;
  return (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0;
}

}  // namespace front
