// The wardrobe: locks by bosses beaten, wearing and saving, the tabs and their
// horizontally scrolling lists, and the way back to the scene that opened it.
#include <gtest/gtest.h>

#include <string>

#include "collection/CsAvataManager.h"
#include "core/Services.h"
#include "engine/Ui.h"
#include "field/CsGameManager.h"
#include "scenes/Art.h"
#include "tests/support/GameFixture.h"

namespace {

// The tests enter the wardrobe scene with a prepared user record and act through its entries, tabs
// and back button. Entry number n of either list opens once n bosses are beaten, and entry 0 is
// open from the start. Choosing an open entry writes its index to the record, saves it and
// relabels that list, so the tests compare the live record, the stored one and the number of
// saves. Leaving goes to the scene named in the manager, or to the field when that name does not
// fit.
class WardrobeTest : public GameFixture {
 protected:
  // The assertion ends this helper alone, not the test that called it.
  void open(const std::function<void(userInfo&)>& prepare = {}) {
    enterScene("Avata", prepare);
    ASSERT_NE(w(), nullptr);
  }
  // Looked up anew at each call, so no pointer is kept across a change of scene.
  CsAvataManager* w() { return world().findComponent<CsAvataManager>(); }
  CsAvataItem* avatar(size_t i) { return w()->csAvataItems.at(i).get(); }
  CsBulletItem* skin(size_t i) { return w()->csBulletItems.at(i).get(); }
  // A locked entry shows its picture in opaque black, so all four channels are compared.
  static bool black(const CsWardrobeItem& it) {
    const eng::Color c = it.image->color;
    return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 1;
  }
  static bool hasButton(const CsWardrobeItem& it) { return it.button->gameObject()->activeSelf(); }
  // The picture sits on the button's own object. In an entry's sprites, 1 is the worn picture and
  // 0 the one for an entry that can be chosen.
  static const eng::Sprite& buttonPicture(const CsWardrobeItem& it) {
    return it.button->gameObject()->getComponent<eng::Image>()->sprite;
  }
  // Scrolling moves this object, so its local x tells how far a list has been scrolled.
  eng::GameObject* content(eng::ScrollRect* s) { return s->content.get(); }
};

TEST_F(WardrobeTest, ListsEveryAvatarAndSkinInSceneOrder) {
  open();
  ASSERT_EQ(w()->csAvataItems.size(), static_cast<size_t>(art::kAvatars));
  ASSERT_EQ(w()->csBulletItems.size(), static_cast<size_t>(art::kBulletSkins));
  for (size_t i = 0; i < w()->csAvataItems.size(); ++i) {
    // The index is what gets saved as worn and what is set against the bosses beaten, so it must
    // equal the place in the list.
    EXPECT_EQ(avatar(i)->index, static_cast<int32_t>(i));
    EXPECT_EQ(avatar(i)->gameObject()->name, "csAvataItems[" + std::to_string(i) + "]");
  }
  for (size_t i = 0; i < w()->csBulletItems.size(); ++i) EXPECT_EQ(skin(i)->index, static_cast<int32_t>(i));
}

TEST_F(WardrobeTest, WithNoBossBeatenOnlyTheFirstEntriesHaveAButton) {
  open();
  // The casts to the shared base type let an avatar and a skin stand in one list.
  for (CsWardrobeItem* it : {static_cast<CsWardrobeItem*>(avatar(0)), static_cast<CsWardrobeItem*>(skin(0))}) {
    EXPECT_TRUE(hasButton(*it));
    EXPECT_FALSE(black(*it));
    EXPECT_EQ(it->text->text, "착용중");
    EXPECT_EQ(buttonPicture(*it), it->sprites[1]);
  }
  for (size_t i = 1; i < w()->csAvataItems.size(); ++i) {
    EXPECT_FALSE(hasButton(*avatar(i))) << i;
    EXPECT_TRUE(black(*avatar(i))) << i;
    EXPECT_FALSE(hasButton(*skin(i))) << i;
    EXPECT_TRUE(black(*skin(i))) << i;
  }
}

// One boss opens index 1 and leaves index 2 shut. The caption of a skin does not depend on its
// lock: skin 30 names its boss while still locked.
TEST_F(WardrobeTest, TheFirstBossUnlocksEntryOneAndSkinCaptionsNameTheirBoss) {
  open([](userInfo& u) { u.bossCount = 1; });
  EXPECT_TRUE(hasButton(*avatar(1)));
  EXPECT_FALSE(black(*avatar(1)));
  EXPECT_EQ(avatar(1)->text->text, "선택");
  EXPECT_EQ(buttonPicture(*avatar(1)), avatar(1)->sprites[0]);
  EXPECT_FALSE(hasButton(*avatar(2)));
  EXPECT_TRUE(hasButton(*skin(1)));
  EXPECT_EQ(skin(1)->maintext->text, "1단계 보스 클리어시 획득");
  EXPECT_EQ(skin(30)->maintext->text, "30단계 보스 클리어시 획득");
  // entry 0 keeps what the scene gave it; the others show their skin at its own size
  EXPECT_EQ(skin(0)->maintext->text, "기본 탄환");
  EXPECT_EQ(skin(0)->image->sprite, art::bullet(0));
  EXPECT_EQ(skin(7)->image->sprite, art::bullet(7));
  const auto* rt = skin(7)->image->gameObject()->getComponent<eng::RectTransform>();
  EXPECT_EQ(rt->size.x, static_cast<float>(art::bullet(7)->width));
  EXPECT_EQ(rt->size.y, static_cast<float>(art::bullet(7)->height));
}

TEST_F(WardrobeTest, WearingAnAvatarSavesAndRelabelsOnlyItsOwnList) {
  open([](userInfo& u) { u.bossCount = 5; });
  // Saves are counted from here, since entering the scene may have saved already.
  const uint64_t saves = manager().saves();
  avatar(3)->button->click();
  EXPECT_EQ(manager().user.wearAvater, 3);
  EXPECT_EQ(stored().wearAvater, 3);
  EXPECT_EQ(manager().saves(), saves + 1);
  EXPECT_EQ(avatar(3)->text->text, "착용중");
  EXPECT_EQ(buttonPicture(*avatar(3)), avatar(3)->sprites[1]);
  EXPECT_EQ(avatar(0)->text->text, "선택");
  EXPECT_EQ(buttonPicture(*avatar(0)), avatar(0)->sprites[0]);
  // The skins keep their own worn entry: choosing an avatar must leave both the number and the
  // label of skin 0 alone.
  EXPECT_EQ(manager().user.wearBullet, 0);
  EXPECT_EQ(skin(0)->text->text, "착용중");
  EXPECT_EQ(w()->wornAvata->sprite, art::avatarPortrait(3));
  // the worn one again: no save, no change
  avatar(3)->Selected();
  EXPECT_EQ(manager().saves(), saves + 1);
  // The skin list is hidden at first, so its tab is opened before one of its buttons is clicked.
  w()->bOpen();
  skin(5)->button->click();
  EXPECT_EQ(stored().wearBullet, 5);
  // Saving the skin must not put back an older avatar number.
  EXPECT_EQ(stored().wearAvater, 3);
  EXPECT_EQ(skin(5)->text->text, "착용중");
  EXPECT_EQ(skin(0)->text->text, "선택");
  EXPECT_EQ(w()->wornBullet->sprite, art::bullet(5));
}

// The gold card marks the worn entry of each list, wherever it is, and moves with
// the choice.
TEST_F(WardrobeTest, TheWornEntrysCardIsTheGoldOne) {
  open([](userInfo& u) {
    u.bossCount = 5;
    u.wearAvater = 3;
    u.wearBullet = 2;
  });
  auto card = [](const CsWardrobeItem* it) { return it->card->sprite; };
  // If both card pictures were the same, the comparisons below would hold whatever card was shown.
  ASSERT_NE(avatar(3)->cardSprites[1], avatar(3)->cardSprites[0]);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(card(avatar(i)), avatar(i)->cardSprites[i == 3 ? 1 : 0]) << "avatar " << i;
    EXPECT_EQ(card(skin(i)), skin(i)->cardSprites[i == 2 ? 1 : 0]) << "skin " << i;
  }
  avatar(1)->button->click();
  EXPECT_EQ(card(avatar(1)), avatar(1)->cardSprites[1]);
  EXPECT_EQ(card(avatar(3)), avatar(3)->cardSprites[0]);
  // The avatar choice moves the gold card in its own list; the skin list keeps its card on entry
  // 2.
  EXPECT_EQ(card(skin(2)), skin(2)->cardSprites[1]);
}

// With two bosses beaten, avatar 3 is the first locked one. Calling the method directly or by name
// goes round the missing button, so the method has to check the lock itself.
TEST_F(WardrobeTest, ALockedEntryCannotBeWornByAnyRoute) {
  open([](userInfo& u) { u.bossCount = 2; });
  const uint64_t saves = manager().saves();
  avatar(3)->Selected();
  avatar(3)->invoke("Selected");
  skin(30)->Selected();
  EXPECT_EQ(manager().user.wearAvater, 0);
  EXPECT_EQ(manager().user.wearBullet, 0);
  EXPECT_EQ(manager().saves(), saves);
}

TEST_F(WardrobeTest, ARecordOutsideTheListsShowsNoEntryWornAndThePlayScenesWearTheFirst) {
  // no entry has the worn number, so none says it is worn; the header shows what the
  // play scenes wear for it, entry 0; a bad boss count still leaves entry 0 open
  open([](userInfo& u) {
    // Three bad values at once: above the list, below it, and a boss count that would shut even
    // entry 0 if compared as it stands.
    u.wearAvater = 99;
    u.wearBullet = -4;
    u.bossCount = -1;
  });
  for (const CsWardrobeItem* it : {static_cast<CsWardrobeItem*>(avatar(0)), static_cast<CsWardrobeItem*>(skin(0))}) {
    EXPECT_EQ(it->text->text, "선택");
    EXPECT_EQ(buttonPicture(*it), it->sprites[0]);
    EXPECT_EQ(it->card->sprite, it->cardSprites[0]);
  }
  EXPECT_TRUE(hasButton(*avatar(0)));
  EXPECT_FALSE(hasButton(*avatar(1)));
  EXPECT_EQ(w()->wornAvata->sprite, art::avatarPortrait(0));
  EXPECT_EQ(w()->wornBullet->sprite, art::bullet(0));
  // An index past the end falls back to entry 0, the same choice the header shows.
  EXPECT_EQ(CsAvataManager::wornEntry(99, w()->csAvataItems.size()), 0);
  // choosing entry 0 writes the number the scenes already use, and marks it worn
  avatar(0)->Selected();
  // The record held 99, so entry 0 did not count as worn already and choosing it was saved.
  EXPECT_EQ(stored().wearAvater, 0);
  EXPECT_EQ(avatar(0)->text->text, "착용중");
}

TEST_F(WardrobeTest, TheDragThresholdFollowsTheScreenDensity) {
  open();
  // 0.5 / 2.54 x 160 is about 31.5, and the whole number kept is 31.
  EXPECT_EQ(w()->eventSystem->pixelDragThreshold, 31);  // 0.5 cm at 160 dpi
}

// --- tabs and lists ---

TEST_F(WardrobeTest, TabsShowTheirListFromItsLeftEnd) {
  open();
  eng::ScrollRect* a = w()->ascrollRect.get();
  eng::ScrollRect* b = w()->bscrollRect.get();
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_FALSE(b->gameObject()->activeSelf());
  // Both lists start at this x, so it serves as the left end for either one.
  const float left = content(a)->localPosition.x;
  a->scrollBy(900);
  EXPECT_EQ(content(a)->localPosition.x, left - 900);
  w()->buttons[1]->click();
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_TRUE(b->gameObject()->activeSelf());
  EXPECT_EQ(content(b)->localPosition.x, left);
  // For the tabs, picture 0 marks the open one and picture 1 the closed one, the reverse of the
  // buttons in the entries.
  EXPECT_EQ(w()->buttons[1]->gameObject()->getComponent<eng::Image>()->sprite, w()->sprites[0]);
  EXPECT_EQ(w()->buttons[0]->gameObject()->getComponent<eng::Image>()->sprite, w()->sprites[1]);
  // Scrolled away on purpose: when this list is opened again below, it must be back at its left
  // end.
  b->scrollBy(500);
  w()->buttons[0]->click();
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_EQ(content(a)->localPosition.x, left);
  EXPECT_EQ(w()->buttons[0]->gameObject()->getComponent<eng::Image>()->sprite, w()->sprites[0]);
  w()->bOpen();
  EXPECT_EQ(content(b)->localPosition.x, left);
}

TEST_F(WardrobeTest, AHorizontalDragScrollsTheListWithoutChoosing) {
  // All thirty bosses are beaten, so the entry under the finger and the last one could both be
  // chosen; what stops a choice is the drag.
  open([](userInfo& u) { u.bossCount = 30; });
  eng::ScrollRect* a = w()->ascrollRect.get();
  const float left = content(a)->localPosition.x;
  // on entry 1's button, then a drag to the left
  const eng::Vec3 at = avatar(1)->button->gameObject()->worldPosition();
  world().pointerDown({at.x, at.y});
  // A move of 20 is too short to start a drag, so the list stays. The next one goes 300 further
  // and passes the threshold, and the list moves by those 300, not by the 320 from the press.
  world().pointerMove({at.x - 20, at.y});
  world().pointerMove({at.x - 320, at.y + 30});
  world().pointerUp({at.x - 320, at.y + 30});
  // the list follows the finger from the move that passes the threshold on
  EXPECT_EQ(content(a)->localPosition.x, left - 300);
  // The press began on an open entry's button, but the drag takes the release away from it.
  EXPECT_EQ(manager().user.wearAvater, 0);
  // the list stops at its right end
  a->scrollBy(1e6f);
  const auto* view = a->gameObject()->getComponent<eng::RectTransform>();
  // At the right end the content has moved by its width less the width of the view, however far
  // the scroll asked for.
  EXPECT_EQ(content(a)->localPosition.x, left - (a->contentWidth - view->size.x));
  // a tap without moving still chooses
  const eng::Vec3 last = avatar(30)->button->gameObject()->worldPosition();
  world().pointerDown({last.x, last.y});
  world().pointerUp({last.x, last.y});
  EXPECT_EQ(manager().user.wearAvater, 30);
}

TEST_F(WardrobeTest, ShortMovesBelowTheThresholdAreStillATap) {
  open([](userInfo& u) { u.bossCount = 1; });
  const float left = content(w()->ascrollRect.get())->localPosition.x;
  const eng::Vec3 at = avatar(1)->button->gameObject()->worldPosition();
  world().pointerDown({at.x, at.y});
  // A move of 12 stays under the drag threshold, so the list does not move and the release still
  // counts as a click.
  world().pointerMove({at.x - 12, at.y});
  world().pointerUp({at.x - 12, at.y});
  EXPECT_EQ(content(w()->ascrollRect.get())->localPosition.x, left);
  EXPECT_EQ(manager().user.wearAvater, 1);
}

// --- the way back ---

struct ReturnCase {
  const char* sceneName;
  const char* expected;
};

// a case's values in test listings, never its bytes
void PrintTo(const ReturnCase& c, std::ostream* os) { *os << "from \"" << c.sceneName << "\" back to " << c.expected; }

// Joins the wardrobe helpers with a parameter, so one test body runs for each return scene with a
// fixture of its own.
class WardrobeReturn : public WardrobeTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(WardrobeReturn, LeavesForTheSceneThatOpenedIt) {
  const ReturnCase c = GetParam();
  open();
  // Set after the wardrobe is open, so the name has to be read on leaving, not on entering.
  manager().sceneName = c.sceneName;
  eng::GameObject* back = world().find("backButton");
  ASSERT_NE(back, nullptr);
  back->getComponent<eng::Button>()->click();
  // The loading picture shows at once, while the scene itself changes during the frames that
  // follow.
  EXPECT_TRUE(w()->loading->activeSelf());
  frames(8);
  EXPECT_EQ(world().sceneName(), c.expected);
  // the wardrobe never changes where it returns to
  EXPECT_EQ(manager().sceneName, c.sceneName);
}

INSTANTIATE_TEST_SUITE_P(Scenes, WardrobeReturn,
                         ::testing::Values(ReturnCase{"Game", "Game"}, ReturnCase{"Stage", "Stage"},
                                           // a return scene the game has not, or the wardrobe itself
                                           ReturnCase{"", "Game"}, ReturnCase{"Avata", "Game"},
                                           ReturnCase{"Nowhere", "Game"}));

TEST_F(WardrobeTest, FromTheFieldAndBackTheMusicRunsOnAndTheBackKeyLeavesToo) {
  enterScene("Game", [](userInfo& u) {
    u.tutorial = 4;
    u.bossCount = 2;
  });
  CsGameManager* g = world().findComponent<CsGameManager>();
  ASSERT_NE(g, nullptr);
  // The manager's music source is asked again after the round trip; an equal count means the music
  // was not started anew.
  const int starts = manager().audioSource->playCount();
  g->LoadScene("Avata");
  frames(8);
  ASSERT_EQ(world().sceneName(), "Avata");
  avatar(2)->button->click();
  world().pressBack();
  frames(1);
  EXPECT_TRUE(w()->loading->activeSelf());
  world().pressBack();  // a second press while leaving starts nothing new
  frames(8);
  ASSERT_EQ(world().sceneName(), "Game");
  EXPECT_EQ(manager().audioSource->playCount(), starts);
  // the field builds the newly worn avatar
  CsGameManager* again = world().findComponent<CsGameManager>();
  // The field was built again on return, so its manager is looked up afresh instead of using the
  // earlier pointer.
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->avata->sprite, art::avatarPortrait(2));
}

}  // namespace
