// Planets in the field: spawn kinds, hits and pictures, destruction and its reward,
// the strike on the home planet, piercing shots and empty pools.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/Manager.h"
#include "field/CsGameManager.h"
#include "field/CsPlanet.h"
#include "tests/support/FieldFixture.h"

namespace {

// Seven kills of kind 1 pay for one planet of kind 2 at a cost of five. The two left are too few
// for another, so the next spawn is of kind 1 again.
TEST_F(FieldTest, FiveKillsOfKindOneBringAKindTwoPlanet) {
  play([](userInfo& u) { u.planet1 = 7; });
  seconds(0.55f);
  EXPECT_EQ(activeNamed("planet2"), 1u);
  EXPECT_EQ(rec().planet1, 2);
  seconds(0.5f);
  EXPECT_EQ(activeNamed("planet1"), 1u);
}

// Health goes 100, 75, 74, 50, 49, 24, 0. A planet exactly on a threshold keeps its picture and
// changes only below it: 75 still shows picture 3 and 74 shows 0, 50 still shows 0 and 49 shows 1,
// and 24 shows 2.
TEST_F(FieldTest, PicturesFollowTheThresholdsAndDestructionPays) {
  play([](userInfo& u) {
    u.tPlanet1 = 99;
    u.gold = 1000;
  });
  manager().UserDimention.r = {{0.0f, 0}, {10.0f, 100}};
  rec()._dim = 1;
  CsPlanet* p = planetAt({0, 0, 0}, 100);
  p->gold = 100;
  EXPECT_EQ(p->percentHP, (std::array<int64_t, 3>{75, 50, 25}));
  auto sprite = [&] { return p->planetSprite->sprite; };
  const size_t explosions = g()->explosions_1.size();
  p->takeHit(25, 0, {0, 0, 0});
  EXPECT_EQ(sprite(), p->planetSprites[3]);
  p->takeHit(1, 0, {0, 0, 0});
  EXPECT_EQ(sprite(), p->planetSprites[0]);
  p->takeHit(24, 0, {0, 0, 0});
  EXPECT_EQ(sprite(), p->planetSprites[0]);
  p->takeHit(1, 0, {0, 0, 0});
  EXPECT_EQ(sprite(), p->planetSprites[1]);
  p->takeHit(25, 0, {0, 0, 0});
  EXPECT_EQ(sprite(), p->planetSprites[2]);
  // The count is taken just before the last hit, so the later check proves that the destruction
  // itself saved the record.
  const uint64_t saves = manager().saves();
  p->takeHit(24, 1, {0, 0, 0});
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(rec().gold, 1000 + 770);
  EXPECT_EQ(rec().planet1, 1);
  // The lifetime count goes from 99 to 100, the number the first achievement asks for, so the same
  // hit grants it.
  EXPECT_EQ(rec().tPlanet1, 100);
  EXPECT_EQ(rec().achievements[0], 1);
  // Health and picture are restored as the planet goes back to the end of its pool, so the next
  // spawn can use it as new.
  EXPECT_EQ(p->planetHP, 100);
  EXPECT_EQ(sprite(), p->planetSprites[3]);
  EXPECT_EQ(g()->planets_1.back().get(), p->gameObject());
  EXPECT_EQ(g()->explosions_1.size(), explosions - 1);
  EXPECT_GT(manager().saves(), saves);
  seconds(1.0f);
  EXPECT_EQ(g()->explosions_1.size(), explosions) << "the explosion returned at the end of its animation";
}

// Eighteen of the first nineteen are held and gold is 10 short of the missing one. The reward of
// this one hit has to grant that achievement and then, with nineteen held, the twentieth as well.
TEST_F(FieldTest, TheNineteenthAchievementFromADestructionGrantsTheTwentieth) {
  play([](userInfo& u) {
    for (int i = 0; i < 19; ++i) u.achievements[static_cast<size_t>(i)] = 1;
    u.achievements[2] = 0;  // gold 10,000
    u.gold = 9990;
  });
  CsPlanet* p = planetAt({0, 0, 0}, 10);
  p->takeHit(10, 0, {0, 0, 0});
  EXPECT_EQ(rec().achievements[2], 1);
  EXPECT_EQ(rec().achievements[19], 1);
}

TEST_F(FieldTest, GoldSaturatesInsteadOfWrapping) {
  // Only 5 gold fit below the largest value, so any larger reward would wrap to a negative amount.
  play([](userInfo& u) { u.gold = std::numeric_limits<int64_t>::max() - 5; });
  CsPlanet* p = planetAt({0, 0, 0}, 10);
  p->takeHit(10, 0, {0, 0, 0});
  EXPECT_EQ(rec().gold, std::numeric_limits<int64_t>::max());
}

TEST_F(FieldTest, APlanetReachingHomeStrikesPaysNothingAndComesBackIntact) {
  play([](userInfo& u) { u.gold = 10; });
  CsPlanet* p = planetAt({0, 0, 0}, 40);
  // The planet is damaged first so that its return to 40 points and the full picture shows a real
  // reset.
  p->takeHit(20, 0, {0, 0, 0});
  p->speed = 1.0f;
  p->gameObject()->setWorldPosition({-6.3f, -3.0f, 0});
  p->gameObject()->setWorldRotationZ(90.0f);  // heading left
  frames(10);
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(rec().gold, 10);
  EXPECT_EQ(rec().planet1, 0);
  EXPECT_EQ(rec().tPlanet1, 0);
  EXPECT_EQ(p->planetHP, 40);
  EXPECT_EQ(p->planetSprite->sprite, p->planetSprites[3]);
  EXPECT_TRUE(g()->_boolFire);
  EXPECT_TRUE(active("spr[0]"));
  // a second strike 0.2 s later shakes again but keeps the one burn of 1.5 s
  seconds(0.2f);
  g()->Shake();
  // the first step of the new shake ran at once
  EXPECT_FLOAT_EQ(g()->shake_intensity, g()->shake_default - g()->shake_decay);
  // About 1.2 to 1.4 s have passed since the first strike, so the burn is still on. The next 0.6 s
  // take it past 1.5 s.
  seconds(1.0f);
  EXPECT_TRUE(g()->_boolFire);
  seconds(0.6f);
  EXPECT_FALSE(g()->_boolFire);
  EXPECT_FALSE(active("spr[0]"));
  seconds(1.5f);
  // The shake moves the home planet about, and afterwards it must be back at exactly its resting
  // place, or repeated strikes would make it drift.
  EXPECT_EQ(find("planetSprite")->localPosition, (eng::Vec3{-6.95f, -4.6f, 0}));
}

TEST_F(FieldTest, OneProjectilePiercesThreePlanets) {
  // The expected damage is the plain attack value, so a critical hit would break the checks. The
  // critical chance is therefore set to its lowest level.
  play([](userInfo& u) { u._per = 0; });
  CsPlanet* a = planetAt({0, 0, 0}, 100000);
  CsPlanet* b = planetAt({1.5f, 0, 0}, 100000);
  CsPlanet* c = planetAt({3.0f, 0, 0}, 100000);
  // pointing right along x, below the recall bounds
  eng::GameObject* shot = g()->launchBullet({-1.5f, 0, 0}, -90.0f);
  ASSERT_NE(shot, nullptr);
  const int64_t hit = a->inc_d();
  seconds(0.5f);
  // The large health keeps all three planets alive, and the exact difference shows that each is
  // hit once, neither skipped nor hit again while the shot passes through.
  EXPECT_EQ(a->planetHP, 100000 - hit);
  EXPECT_EQ(b->planetHP, 100000 - hit);
  EXPECT_EQ(c->planetHP, 100000 - hit);
}

TEST_F(FieldTest, EmptyPoolsNeitherCrashNorStopTheSpawning) {
  play();
  std::vector<eng::Ref<eng::GameObject>> kept;
  // The swap empties the pool but keeps the references, so one planet can be handed back later.
  // The spawns due at 0.5, 1.0 and 1.5 s find nothing to take.
  kept.swap(g()->planets_1);
  seconds(1.6f);
  EXPECT_EQ(activeNamed("planet1"), 0u);
  // hits still land in full with no effect and no number free
  g()->effects.clear();
  g()->hud_texts.clear();
  g()->planets_1.push_back(kept.front());
  kept.erase(kept.begin());
  // The spawn timer kept its beat through the empty pool: the one due at 2.0 s falls within this
  // wait and takes the returned planet.
  seconds(0.5f);
  ASSERT_EQ(activeNamed("planet1"), 1u);
  auto* p = world().find("planet1")->getComponent<CsPlanet>();
  p->takeHit(5, 0, {0, 0, 0});
  EXPECT_EQ(p->planetHP, 35);
  // With no explosion to show, the destruction must still go through and be counted.
  g()->explosions_1.clear();
  p->takeHit(100, 0, {0, 0, 0});
  EXPECT_EQ(rec().tPlanet1, 1);
}

}  // namespace
