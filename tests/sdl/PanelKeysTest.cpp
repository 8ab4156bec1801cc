// The keys of the slide-up panels in the real scenes: the back key leaves those panels
// open, so the key that opened one closes it again.
#ifdef PI_HAVE_SDL
#include <gtest/gtest.h>

#include "sdl/Input.h"
#include "sdl/Keys.h"
#include "tests/support/FieldFixture.h"

namespace {

class PanelKeysTest : public FieldFixture {
 protected:
  void tap(SDL_Keycode sym) {
    for (Uint32 type : {Uint32{SDL_KEYDOWN}, Uint32{SDL_KEYUP}}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.sym = sym;
      router.handle(e, world());
    }
    // the slide takes a quarter of a second
    seconds(0.4f);
  }
  front::InputRouter router;
};

TEST_F(PanelKeysTest, APanelsOwnKeyOpensItAndClosesItAgain) {
  play();
  struct Case {
    SDL_Keycode key;
    const char* panel;
  };
  for (const Case c : {Case{SDLK_u, "reinforcePanel"}, Case{SDLK_a, "auraPanel"}}) {
    ASSERT_FALSE(active(c.panel)) << c.panel;
    tap(c.key);
    EXPECT_TRUE(active(c.panel)) << c.panel << " opens";
    // the back key leaves it open, as on the phone
    back();
    seconds(0.4f);
    EXPECT_TRUE(active(c.panel)) << c.panel << " under the back key";
    tap(c.key);
    EXPECT_FALSE(active(c.panel)) << c.panel << " closes with its key";
    tap(c.key);
    EXPECT_TRUE(active(c.panel)) << c.panel << " opens again";
    tap(c.key);
    EXPECT_FALSE(active(c.panel)) << c.panel;
  }
}

}  // namespace
#endif
