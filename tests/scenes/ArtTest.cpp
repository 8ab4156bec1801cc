// The picture catalogue (the music tracks with it): every sprite is a sound
// description, each picture and track is built once, indices are clamped,
// and the characters are truly different from one another.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "scenes/Art.h"
#include "scenes/Music.h"

namespace {

// Checks the art catalogue and the music tracks as data, without drawing or playing anything. Two
// kinds of sameness are used: equal pointers show that a call gave back the cached object, while
// equal hashes of the drawing content show that two sprites would look alike even under different
// keys. The clamping test leans on the cache, since an index out of range must give the very
// object of the nearest valid index. Collection tests loop up to the catalogue's own counts, so
// pictures added there are covered as well.
bool finite(float v) { return std::isfinite(v); }

// A hash of what a sprite draws (its shapes and size), not of its name.
uint64_t drawHash(const eng::SpriteDesc& d) {
  // Each byte is xored in and the result multiplied, wrapping in 64 bits, so the order of the
  // values counts and not just their sum. Hashes are compared within one run and not stored.
  uint64_t h = 1469598103934665603ull;
  auto mixIn = [&h](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  auto f = [&](float v) {
    // a thousandth of a pixel is the same drawing
    const long q = std::lround(static_cast<double>(v) * 1000.0);
    mixIn(&q, sizeof q);
  };
  mixIn(&d.width, sizeof d.width);
  mixIn(&d.height, sizeof d.height);
  for (const eng::Shape& s : d.shapes) {
    const auto kind = static_cast<int>(s.kind);
    mixIn(&kind, sizeof kind);
    for (float v : {s.x, s.y, s.w, s.h, s.r, s.rotation, s.thickness, s.fill.r, s.fill.g, s.fill.b, s.fill.a, s.fill2.r,
                    s.fill2.g, s.fill2.b, s.fill2.a})
      f(v);
    mixIn(&s.count, sizeof s.count);
    mixIn(&s.seed, sizeof s.seed);
    const auto grad = static_cast<int>(s.gradient), blend = static_cast<int>(s.blend);
    mixIn(&grad, sizeof grad);
    mixIn(&blend, sizeof blend);
    // Points go in one by one in their stored order, so the same corners listed in another order
    // count as a different drawing.
    for (const eng::Vec2& p : s.points) {
      f(p.x);
      f(p.y);
    }
  }
  return h;
}

void expectPairwiseDistinct(const std::vector<eng::Sprite>& sprites, const char* what) {
  // insert() reports false for a hash already in the set, so the index in the message is that of
  // the later sprite of an equal pair. The entries are dereferenced without a check and must not
  // be null.
  std::set<uint64_t> seen;
  for (size_t i = 0; i < sprites.size(); ++i)
    EXPECT_TRUE(seen.insert(drawHash(*sprites[i])).second) << what << " " << i << " draws the same as another";
}

TEST(ArtCatalogue, EverySpriteIsASoundDescription) {
  const std::vector<eng::Sprite> all = art::everySprite();
  ASSERT_GT(all.size(), 400u);
  std::set<std::string> keys;
  for (const eng::Sprite& s : all) {
    // A null sprite ends the test here, because the checks after it all read through the pointer.
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->key.empty());
    // Keys must be unique across the whole catalogue, not just within one collection. The drawing
    // hash leaves the key out, so it could not catch a repeated one.
    EXPECT_TRUE(keys.insert(s->key).second) << "key used twice: " << s->key;
    EXPECT_GE(s->width, 16) << s->key;
    EXPECT_GE(s->height, 16) << s->key;
    EXPECT_LE(s->width, 2048) << s->key;
    EXPECT_LE(s->height, 2048) << s->key;
    EXPECT_GT(s->pixelsPerUnit, 0.0f) << s->key;
    ASSERT_FALSE(s->shapes.empty()) << s->key;
    for (const eng::Shape& sh : s->shapes) {
      for (float v : {sh.x, sh.y, sh.w, sh.h, sh.r, sh.rotation, sh.thickness}) EXPECT_TRUE(finite(v)) << s->key;
      for (const eng::Vec2& p : sh.points) EXPECT_TRUE(finite(p.x) && finite(p.y)) << s->key;
      // A polygon needs three corners to enclose an area and a polyline two to have a segment.
      // Other kinds may leave their points empty.
      if (sh.kind == eng::ShapeKind::Polygon) {
        EXPECT_GE(sh.points.size(), 3u) << s->key;
      }
      if (sh.kind == eng::ShapeKind::Polyline) {
        EXPECT_GE(sh.points.size(), 2u) << s->key;
      }
      // Both fill colours are checked whether or not the shape has a gradient, so an unused second
      // colour must stay within 0 to 1 too.
      for (float c : {sh.fill.r, sh.fill.g, sh.fill.b, sh.fill.a, sh.fill2.r, sh.fill2.g, sh.fill2.b, sh.fill2.a}) {
        EXPECT_GE(c, 0.0f) << s->key;
        EXPECT_LE(c, 1.0f) << s->key;
      }
    }
  }
}

TEST(ArtCatalogue, EachPictureIsBuiltOnceAndSharedThereafter) {
  const std::vector<std::function<eng::Sprite()>> makers = {
      [] { return art::background(0); },     [] { return art::planet(3, 1); },
      [] { return art::bullet(7); },         [] { return art::bulletCore(30); },
      [] { return art::bulletGlow(0); },     [] { return art::avatar(12, 2); },
      [] { return art::avatarPortrait(5); }, [] { return art::boss(29); },
      [] { return art::bossClearPicture(4, 1); }, [] { return art::bossMarker(3, true); },
      [] { return art::monster(10); },       [] { return art::pet(2, 5); },
      [] { return art::relic(9); },          [] { return art::aura(4); },
      [] { return art::homePlanet(1); },     [] { return art::burn(2); },
      [] { return art::panel(400, 300, 1); }, [] { return art::button(200, 64, 3); },
      [] { return art::icon("fire"); },      [] { return art::introPage(2); },
      [] { return art::endingPicture(0); },  [] { return art::splashLogo(); },
  };
  // Both temporaries live until the comparison is done, so two separately built sprites could not
  // share an address by chance. Equal pointers therefore mean one shared object.
  for (size_t i = 0; i < makers.size(); ++i) EXPECT_EQ(makers[i]().get(), makers[i]().get()) << "maker " << i;
  // Frames and clips are not sprite handles, so their identity is tested by the address of the
  // vector's storage or of the object itself.
  EXPECT_EQ(art::explosionFrames(2).data(), art::explosionFrames(2).data());
  EXPECT_EQ(&art::avatarAttackClip(4), &art::avatarAttackClip(4));
  EXPECT_EQ(music::track(1).get(), music::track(1).get());
}

TEST(ArtCatalogue, IndicesOutsideTheirRangeAreClampedNotOutOfBounds) {
  struct Case {
    eng::Sprite got, want;
  };
  const Case cases[] = {
      {art::planet(0, -1), art::planet(1, 0)},          {art::planet(9, 7), art::planet(5, 3)},
      {art::bullet(-3), art::bullet(0)},                {art::bullet(31), art::bullet(30)},
      {art::avatar(-5, 9), art::avatar(0, 3)},          {art::avatar(1000, 0), art::avatar(30, 0)},
      {art::boss(30), art::boss(29)},                   {art::monster(11), art::monster(10)},
      {art::pet(-1, 6), art::pet(0, 5)},                {art::relic(10), art::relic(9)},
      {art::aura(5), art::aura(4)},                     {art::background(-1), art::background(0)},
      {art::bossClearPicture(40, 2), art::bossClearPicture(29, 1)},
      {art::panel(0, 100000, 7), art::panel(16, 2048, 2)},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got.get(), cases[i].want.get()) << "case " << i;
  EXPECT_EQ(&art::avatarIdleClip(99), &art::avatarIdleClip(30));
  EXPECT_EQ(&art::explosionFrames(0), &art::explosionFrames(1));
  EXPECT_EQ(music::track(-1).get(), music::track(0).get());
  EXPECT_EQ(music::track(music::kTracks).get(), music::track(music::kTracks - 1).get());
}

TEST(ArtCatalogue, CollectionsArePairwiseDistinctPictures) {
  std::vector<eng::Sprite> bullets, cores, avatars, attackFrames, bosses, monsters, pets, relics, auras, icons, portraits;
  for (int i = 0; i < art::kBulletSkins; ++i) {
    bullets.push_back(art::bullet(i));
    cores.push_back(art::bulletCore(i));
  }
  for (int i = 0; i < art::kAvatars; ++i) {
    avatars.push_back(art::avatar(i, 0));
    // Attack frames are compared with each other but not with the idle pictures, so an avatar
    // whose two frames look alike would pass here.
    attackFrames.push_back(art::avatar(i, 1));
    portraits.push_back(art::avatarPortrait(i));
  }
  for (int i = 0; i < art::kBosses; ++i) bosses.push_back(art::boss(i));
  for (int i = 0; i < art::kMonsters; ++i) monsters.push_back(art::monster(i));
  // All pets in all bands go into one list, so a band must differ from the other bands of its pet
  // and from the looks of the other pets.
  for (int p = 0; p < art::kPets; ++p)
    for (int b = 0; b < art::kPetBands; ++b) pets.push_back(art::pet(p, b));
  for (int i = 0; i < art::kRelics; ++i) relics.push_back(art::relic(i));
  for (int i = 0; i < art::kAuras; ++i) auras.push_back(art::aura(i));
  for (const std::string& n : art::iconNames()) icons.push_back(art::icon(n));
  expectPairwiseDistinct(bullets, "bullet");
  expectPairwiseDistinct(cores, "bullet core");
  expectPairwiseDistinct(avatars, "avatar");
  expectPairwiseDistinct(attackFrames, "avatar attack frame");
  expectPairwiseDistinct(portraits, "portrait");
  expectPairwiseDistinct(bosses, "boss");
  expectPairwiseDistinct(monsters, "monster");
  expectPairwiseDistinct(pets, "pet look");
  expectPairwiseDistinct(relics, "relic");
  expectPairwiseDistinct(auras, "aura");
  expectPairwiseDistinct(icons, "icon");
}

TEST(ArtPlanets, FourDifferentLooksPerKindAndBiggerKindsAreBigger) {
  // Starting from zero means the first kind just needs a positive radius and width; each later
  // kind is measured against the one before.
  float lastRadius = 0;
  int lastWidth = 0;
  for (int k = 1; k <= art::kPlanetKinds; ++k) {
    std::vector<eng::Sprite> looks;
    for (int l = 0; l < art::kPlanetLooks; ++l) {
      looks.push_back(art::planet(k, l));
      EXPECT_EQ(looks.back()->pixelsPerUnit, art::kWorldPixelsPerUnit);
      EXPECT_EQ(looks.back()->width, looks.back()->height) << "planets spin: their sprite is square";
    }
    expectPairwiseDistinct(looks, "planet look");
    // the damaged looks add marks over the intact picture
    EXPECT_GT(looks[0]->shapes.size(), looks[3]->shapes.size());
    EXPECT_GT(looks[2]->shapes.size(), looks[1]->shapes.size());
    // The radius must grow strictly from kind to kind, while the width may stay equal, so two
    // neighbouring kinds can share a sprite size.
    EXPECT_GT(art::planetRadius(k), lastRadius);
    EXPECT_GE(art::planet(k, 3)->width, lastWidth);
    // the body fits inside its sprite
    EXPECT_LE(art::planetRadius(k) * art::kWorldPixelsPerUnit * 2, static_cast<float>(art::planet(k, 3)->width));
    lastRadius = art::planetRadius(k);
    lastWidth = art::planet(k, 3)->width;
  }
  // Doubling the radius gives the diameter in world units: between 0.65 and 0.75 for the smallest
  // kind, and between 1.55 and 1.65 for the largest.
  EXPECT_NEAR(art::planetRadius(1) * 2, 0.7f, 0.05f);
  EXPECT_NEAR(art::planetRadius(5) * 2, 1.6f, 0.05f);
}

TEST(ArtBackdrops, FillTheWholeViewAtSeventyTwoPixelsAUnit) {
  for (int i = 0; i < art::kBackdrops; ++i) {
    const eng::Sprite b = art::background(i);
    EXPECT_EQ(b->width, 1280);
    EXPECT_EQ(b->height, 720);
    EXPECT_FLOAT_EQ(b->pixelsPerUnit, 72.0f);
    // 720 pixels at 72 a unit give a height of 10 world units; the width comes to 1280 / 72, about
    // 17.8.
    EXPECT_NEAR(static_cast<float>(b->height) / b->pixelsPerUnit, 10.0f, 1e-4f);
  }
  std::vector<eng::Sprite> all;
  for (int i = 0; i < art::kBackdrops; ++i) all.push_back(art::background(i));
  expectPairwiseDistinct(all, "backdrop");
}

TEST(ArtAnimations, AvatarClipsPlayTheAttackFramesThenIdle) {
  for (int i = 0; i < art::kAvatars; ++i) {
    const eng::AnimClip& attack = art::avatarAttackClip(i);
    EXPECT_EQ(attack.name, "attack");
    EXPECT_EQ(attack.next, "idle");
    EXPECT_FALSE(attack.loop);
    ASSERT_EQ(attack.frames.size(), 3u);
    for (int f = 0; f < 3; ++f) {
      // Picture 0 of an avatar is the idle one, so attack frame f shows picture f + 1, that is 1,
      // 2 and 3. Equal pointers mean the clip reuses the catalogue's sprites.
      EXPECT_EQ(attack.frames[static_cast<size_t>(f)].sprite.get(), art::avatar(i, f + 1).get());
      EXPECT_GT(attack.frames[static_cast<size_t>(f)].duration, 0.0f);
    }
    const eng::AnimClip& idle = art::avatarIdleClip(i);
    EXPECT_EQ(idle.name, "idle");
    EXPECT_TRUE(idle.loop);
    ASSERT_FALSE(idle.frames.empty());
    for (const eng::AnimFrame& f : idle.frames) {
      // The idle clip keeps one picture throughout and moves it by the frame offset, which stays
      // under 0.05 up or down.
      EXPECT_EQ(f.sprite.get(), art::avatar(i, 0).get());
      EXPECT_LT(std::fabs(f.offset.y), 0.05f) << "a gentle bob";
    }
  }
}

TEST(ArtAnimations, EffectsEndByReturningToTheirPool) {
  for (int k = 1; k <= art::kPlanetKinds; ++k) {
    const auto& frames = art::explosionFrames(k);
    EXPECT_GE(frames.size(), 6u);
    EXPECT_LE(frames.size(), 8u);
    const eng::AnimClip& clip = art::explosionClip(k);
    ASSERT_EQ(clip.frames.size(), frames.size());
    // The single event must fall at the sum of the frame durations. Any earlier, and it would fire
    // with part of the effect still to show. The float comparison below allows for rounding in the
    // sum.
    float total = 0;
    for (const auto& f : clip.frames) total += f.duration;
    ASSERT_EQ(clip.events.size(), 1u);
    EXPECT_EQ(clip.events[0].op, "OnSetActive");
    EXPECT_FLOAT_EQ(clip.events[0].time, total);
  }
  EXPECT_EQ(art::hitSparkFrames().size(), 5u);
  ASSERT_EQ(art::hitSparkClip().events.size(), 1u);
  EXPECT_EQ(art::hitSparkClip().events[0].op, "OnSetActive");
}

TEST(ArtUi, EveryIconTheScenesAskForIsDrawn) {
  const char* wanted[] = {"gold",      "stone",       "skin",       "attack",     "crit",       "critchance",
                          "dimension", "boss",        "dungeon",    "wardrobe",   "settings",   "achievement",
                          "aura",      "ad",          "close",      "back",       "music_on",   "music_off",
                          "leaderboard", "cloud_save", "cloud_load", "story",     "lock",       "check",
                          "fire",      "buff1",       "buff2",      "buff3",      "home",       "pet"};
  // An unknown name still gives a sprite, not null, so callers have something to draw. It serves
  // as the marker below: a wanted icon that returns this same object has no picture of its own.
  const eng::Sprite unknown = art::icon("no such icon");
  ASSERT_TRUE(unknown);
  for (const char* n : wanted) {
    EXPECT_TRUE(art::hasIcon(n)) << n;
    EXPECT_NE(art::icon(n).get(), unknown.get()) << n;
  }
  EXPECT_FALSE(art::hasIcon("no such icon"));
  // The empty name takes the same fallback as any unknown one.
  EXPECT_EQ(art::icon("").get(), unknown.get());
}

TEST(ArtUi, PanelsAndButtonsHaveTheAskedSizeInEveryStyle) {
  for (int style = 0; style < 3; ++style) {
    const eng::Sprite p = art::panel(520, 340, style);
    EXPECT_EQ(p->width, 520);
    EXPECT_EQ(p->height, 340);
  }
  std::vector<eng::Sprite> buttons;
  for (int style = 0; style < 5; ++style) {
    buttons.push_back(art::button(180, 60, style));
    EXPECT_EQ(buttons.back()->width, 180);
    EXPECT_EQ(buttons.back()->height, 60);
  }
  // The five buttons have equal size, so the style alone has to make their drawings differ.
  expectPairwiseDistinct(buttons, "button style");
  // One pixel of width is enough for a separate panel: sizes are not rounded to a shared one.
  EXPECT_NE(art::panel(520, 340, 0).get(), art::panel(521, 340, 0).get());
}

}  // namespace
