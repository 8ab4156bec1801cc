// Scene loading: background loading held at 0.9, the switch between frames, and
// the objects that survive it.
#include <gtest/gtest.h>

#include "engine/World.h"
#include "tests/support/WorldFixture.h"

using namespace eng;

TEST_F(WorldFixture, SceneChangeDestroysSceneObjectsButKeepsPersistentOnes) {
  GameObject* keep = nullptr;
  Ref<GameObject> scoped;
  world.registerScene("A", [&](World& w) {
    keep = w.createObject("keep");
    w.dontDestroyOnLoad(keep);
    scoped = w.createObject("scoped");
  });
  world.registerScene("B", [&](World& w) { w.createObject("b"); });
  world.loadScene("A");
  Ref<GameObject> rk(keep);
  auto op = world.loadSceneAsync("B");
  op->allowSceneActivation = false;
  frames(5);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(world.sceneName(), "A");
  op->allowSceneActivation = true;
  frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(world.sceneName(), "B");
  EXPECT_TRUE(rk);
  EXPECT_FALSE(scoped);
  EXPECT_NE(world.find("b"), nullptr);
}
