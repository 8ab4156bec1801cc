// The box a floating number is laid out by holds what the window's font draws: the
// bold Korean font, at the sizes of ordinary and critical hits, with the outline.
#include <gtest/gtest.h>

#include <string>

#include "combat/CsPlayController.h"
#include "engine/World.h"
#include "sdl/Fonts.h"

namespace {

TEST(NumberBox, HoldsTheDigitsTheFontDraws) {
  static front::Fonts fonts;
  if (!fonts.available()) GTEST_SKIP() << "no font with Korean glyphs on this machine";
  eng::World world;
  eng::GameObject* o = world.createObject("number");
  o->addComponent<eng::RectTransform>()->size = {420, 56};
  auto* t = o->addComponent<eng::Text>();
  t->bold = true;
  t->outline = true;
  t->outlineWidth = 3;
  for (float size : {28.0f, 38.0f}) {
    for (const char* s : {"7", "1,000", "88,888,888,888", "543,903,222,814", "99,999,999,999,999"}) {
      t->fontSize = size;
      t->text = s;
      TTF_Font* f = fonts.get(true, static_cast<int>(size), 3);
      ASSERT_NE(f, nullptr);
      int w = 0, h = 0;
      ASSERT_EQ(TTF_SizeUTF8(f, s, &w, &h), 0);
      const auto b = CsPlayController::numberBox(*t, {0, 0});
      EXPECT_LE(static_cast<float>(w), b.x1 - b.x0) << s << " at " << size;
      EXPECT_LE(static_cast<float>(h), b.y1 - b.y0) << s << " at " << size;
      // and not much more, so that a number is not pushed further than it must
      EXPECT_GE(static_cast<float>(w) * 1.3f + 8.0f, b.x1 - b.x0) << s << " at " << size;
    }
  }
}

}  // namespace
