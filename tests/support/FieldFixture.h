// A running game in the planet field: play() enters it with the tutorial done, so
// that play runs, and g() is its controller.
#pragma once
#include <functional>

#include "field/CsGameManager.h"
#include "tests/support/GameFixture.h"

class FieldFixture : public GameFixture {
 protected:
  // Enters the field with the tutorial done (play runs) unless `prepare` says else.
  void play(const std::function<void(userInfo&)>& prepare = {}) {
    enterScene("Game", [&](userInfo& u) {
      u.tutorial = 4;
      if (prepare) prepare(u);
    });
    ASSERT_NE(g(), nullptr);
  }
  CsGameManager* g() { return world().findComponent<CsGameManager>(); }
};
