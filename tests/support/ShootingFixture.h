// A play controller on a bare world for the shared shooting pieces: a controller that
// only counts its shots, a canvas with two free floating numbers, and projectiles of a
// chosen skin.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "combat/CsBullet.h"
#include "combat/CsFont.h"
#include "combat/CsPlayController.h"
#include "engine/Ui.h"
#include "engine/World.h"

// A controller that only counts its shots.
class ShotCountingController : public CsPlayController {
 public:
  ShotCountingController() : CsPlayController(PlayRole::Boss) {}
  void attack() override {
    autoTime = 0;
    pressTime = 0;
    ++shots;
  }
  int shots = 0;
};

class ShootingTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  void SetUp() override {
    // a fresh world: its own tweens, and its random stream at seed 1
    world = std::make_unique<eng::World>();
    ctl = world->createObject("controller")->addComponent<ShotCountingController>();
    eng::GameObject* canvas = world->createObject("canvas");
    canvas->addComponent<eng::RectTransform>()->size = {1280, 720};
    form = world->createObject("hudform", canvas);
    form->addComponent<eng::RectTransform>()->size = {1280, 720};
    for (int i = 0; i < 2; ++i) {
      eng::GameObject* t = world->createObject("number", form);
      t->addComponent<eng::RectTransform>();
      auto* text = t->addComponent<eng::Text>();
      auto* f = t->addComponent<CsFont>();
      f->text = text;
      ctl->link(*f);
      t->setActive(false);
    }
    ctl->parentRectTrans = form;
    ctl->takeHudTexts(form);
    frames(1);
  }
  void TearDown() override {
    world.reset();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->tick(kFrame);
  }
  // A projectile of `skin`: a glow object with a core child.
  eng::Prefab bullet(int skin) {
    return {"bullet", [skin](eng::World& w, eng::GameObject* parent) {
              eng::GameObject* o = w.createObject("bullet", parent);
              o->addComponent<CsBullet>()->index = skin;
              eng::GameObject* core = w.createObject("core", o);
              core->tag = "bullet";
              return o;
            }};
  }

  std::unique_ptr<eng::World> world;
  ShotCountingController* ctl = nullptr;
  eng::GameObject* form = nullptr;
};
