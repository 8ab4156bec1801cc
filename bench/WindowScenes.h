// The four frames a player's window must keep smooth, for the window benchmarks on
// the desktop and in the browser: normal play in the planet field, the field at full
// load, the boss fight and the stage fight.
#pragma once
#include <functional>
#include <memory>

#include "bench/BossRoom.h"
#include "bench/FullField.h"
#include "bench/SceneAtLoad.h"
#include "bench/StageRoom.h"
#include "field/CsGameManager.h"

namespace {

// Normal play in the field: a player well into the game tapping fire six times a
// second while planets come in as the field sends them.
class NormalField {
 public:
  NormalField() : scene_("field-normal", "Game", record()) {
    g_ = scene_.find<CsGameManager>();
    for (int i = 0; i < 20 * 60; ++i) frame();  // planets on their way, shots in flight
  }
  void frame() {
    if (++frames_ % 10 == 0 && !g_->bullets.empty()) g_->attack();
    scene_.frame();
  }
  eng::World& world() { return scene_.world(); }

 private:
  static userInfo record() {
    userInfo u;
    u.tutorial = 4;
    u.gold = 4'500'000;
    u._inc = 120;
    u._pro = 80;
    u._per = 40;
    u.putAura = 2;
    return u;
  }
  SceneAtLoad scene_;
  CsGameManager* g_ = nullptr;
  int frames_ = 0;
};

// One of the four scenes, as a world and its frame.
struct Scene {
  std::function<eng::World&()> world;
  std::function<void()> frame;
  std::shared_ptr<void> keep;
};

Scene makeScene(int which) {
  switch (which) {
    case 0: {
      auto s = std::make_shared<NormalField>();
      return {[s]() -> eng::World& { return s->world(); }, [s] { s->frame(); }, s};
    }
    case 1: {
      auto s = std::make_shared<FullField>(false);
      return {[s]() -> eng::World& { return s->world(); }, [s] { s->frame(false); }, s};
    }
    case 2: {
      auto s = std::make_shared<BossRoom>(false);
      for (int i = 0; i < 90; ++i) s->frame();
      return {[s]() -> eng::World& { return s->world(); }, [s] { s->frame(); }, s};
    }
    default: {
      auto s = std::make_shared<StageRoom>(Load::Fight);
      for (int i = 0; i < 120; ++i) s->frame();
      return {[s]() -> eng::World& { return s->world(); }, [s] { s->frame(); }, s};
    }
  }
}

const char* const kSceneNames[4] = {"normal field", "full-load field", "boss fight", "stage fight"};

}  // namespace
