// The worn avatar and projectile skin at the edge of their lists: the record's numbers
// are outside input, and every scene that reads them agrees on what a number just past
// the list means (the first entry), while the last entry is worn as it is.
#include <gtest/gtest.h>

#include <string>

#include "collection/CsAvataManager.h"
#include "combat/CsBullet.h"
#include "combat/CsPlayController.h"
#include "combat/CsPlayer.h"
#include "engine/Renderers.h"
#include "engine/Sprite.h"
#include "scenes/Art.h"
#include "tests/support/GameFixture.h"

namespace {

class WornEntryTest : public GameFixture {
 protected:
  // Enters `scene` with the given worn numbers and everything else that lets it play.
  void enter(const std::string& scene, int32_t avatar, int32_t skin) {
    enterScene(scene, [&](userInfo& u) {
      u.tutorial = 4;
      u.bossCount = 30;
      u._Planet = 1;
      u.wearAvater = avatar;
      u.wearBullet = skin;
    });
  }
  static std::string key(const eng::Sprite& s) { return s ? s->key : "<none>"; }
  // The picture of the avatar the play scene put on the field.
  std::string wornAvatar() {
    auto* c = world().findComponent<CsPlayController>();
    if (!c || !c->csPlayer) return "<none>";
    auto* r = c->csPlayer->gameObject()->getComponent<eng::SpriteRenderer>();
    return r ? key(r->sprite) : "<none>";
  }
  // The skin the play scene's projectile pool was filled with.
  int32_t poolSkin() {
    auto* c = world().findComponent<CsPlayController>();
    if (!c || c->bullets.empty() || !c->bullets.front()) return -1;
    auto* b = c->bullets.front()->getComponent<CsBullet>();
    return b ? b->index : -1;
  }
};

TEST_F(WornEntryTest, ANumberJustPastTheListWearsTheFirstEntryInEveryScene) {
  const struct {
    int32_t worn;
    int32_t avatar;
    int32_t skin;
  } cases[] = {
      {art::kAvatars - 1, art::kAvatars - 1, art::kBulletSkins - 1},  // the last entry
      {art::kAvatars, 0, 0},                                          // one past it
  };
  static_assert(art::kAvatars == art::kBulletSkins);
  for (const char* scene : {"Game", "Stage", "Boss"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(scene) + ", worn " + std::to_string(c.worn));
      enter(scene, c.worn, c.worn);
      ASSERT_EQ(world().sceneName(), scene);
      EXPECT_EQ(wornAvatar(), key(art::avatar(c.avatar, 0)));
      EXPECT_EQ(poolSkin(), c.skin);
    }
  }
  // the wardrobe's header shows what the play scenes wear
  for (const auto& c : cases) {
    SCOPED_TRACE("wardrobe, worn " + std::to_string(c.worn));
    enter("Avata", c.worn, c.worn);
    auto* w = world().findComponent<CsAvataManager>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(key(w->wornAvata->sprite), key(art::avatarPortrait(c.avatar)));
    EXPECT_EQ(key(w->wornBullet->sprite), key(art::bullet(c.skin)));
    // only a number inside the list marks its entry worn
    int marked = 0;
    for (const auto& it : w->csAvataItems) marked += it && it->text->text == "착용중" ? 1 : 0;
    EXPECT_EQ(marked, c.worn < art::kAvatars ? 1 : 0);
    EXPECT_EQ(CsAvataManager::wornEntry(c.worn, w->csAvataItems.size()), c.avatar);
    EXPECT_EQ(CsAvataManager::wornEntry(c.worn, w->csBulletItems.size()), c.skin);
  }
}

}  // namespace
