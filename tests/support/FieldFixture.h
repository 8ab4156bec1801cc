// A running game in the planet field: play() enters it with the tutorial done, so
// that play runs, and g() is its controller. FieldTest adds a planet put in place
// and a count of shown objects of a name.
#pragma once
#include <functional>
#include <string>

#include "field/CsGameManager.h"
#include "field/CsPlanet.h"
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

class FieldTest : public FieldFixture {
 protected:
  // A free planet of kind 1, taken out of its pool and put at `at`, not moving.
  CsPlanet* planetAt(eng::Vec3 at, int64_t hp) {
    auto& pool = g()->planets_1;
    eng::GameObject* o = pool.front().get();
    pool.erase(pool.begin());
    auto* p = o->getComponent<CsPlanet>();
    p->planetHP = hp;
    p->speed = 0;
    o->setWorldPosition(at);
    o->setActive(true);
    frames(1);  // its first start sets the full hit points and the thresholds
    return p;
  }
  size_t activeNamed(const std::string& name) {
    size_t n = 0;
    for (auto* o : world().findAll(name, false)) n += o->sceneId() == world().sceneId() ? 1 : 0;
    return n;
  }
};
