// The engine's entry points stop a caller's mistake where it enters, in builds that
// keep their assertions (CI's sanitizer build): an object hung under another world's
// or a destroyed parent, a frame of a negative length, work or a name without a body.
// Elsewhere the cases are skipped, as the checks compile to nothing there.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Coroutine.h"
#include "engine/MainThread.h"
#include "engine/Probes.h"
#include "engine/Tween.h"
#include "engine/World.h"

namespace {

using eng::World;

class ApiChecks : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef NDEBUG
    GTEST_SKIP() << "this build compiles its assertions out";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(ApiChecks, AnObjectIsMadeOnlyUnderALiveParentOfItsOwnWorld) {
  World a;
  World b;
  eng::GameObject* parent = a.createObject("parent");
  EXPECT_DEATH(b.createObject("child", parent), "another world or a destroyed one");
  eng::GameObject* gone = a.createObject("gone");
  a.destroy(gone);
  EXPECT_DEATH(a.createObject("child", gone), "another world or a destroyed one");
  eng::GameObject* stray = b.createObject("stray");
  EXPECT_DEATH(stray->setParent(parent), "a parent of another world");
  EXPECT_DEATH(a.destroy(stray), "a world it is not of");
  EXPECT_DEATH(a.dontDestroyOnLoad(stray), "another world's kept");
  // the same calls within one world pass
  EXPECT_EQ(a.createObject("child", parent)->parent(), parent);
}

TEST_F(ApiChecks, AFrameHasARealLengthAndNoneRunsBackwards) {
  World w;
  EXPECT_DEATH(w.tick(-0.02f), "negative or unreal length");
  EXPECT_DEATH(w.tick(std::numeric_limits<float>::quiet_NaN()), "negative or unreal length");
  w.tick(0);
  w.tick(0.02f);
  EXPECT_EQ(w.frameCount(), 2u);
}

TEST_F(ApiChecks, NamesAndWorkComeWithTheirBodies) {
  World w;
  EXPECT_DEATH(w.registerScene("", [](World&) {}), "a scene without a name or a builder");
  EXPECT_DEATH(w.registerScene("Game", {}), "a scene without a name or a builder");
  EXPECT_DEATH(w.probes().addReader("", [](World&, const std::string&) -> std::optional<eng::ProbeValue> { return std::nullopt; }),
               "a reader without a name");
  EXPECT_DEATH(w.posted().post({}), "posted work that is empty");
  auto* c = w.createObject("o")->addComponent<eng::Component>();
  EXPECT_DEATH(c->bindOp("", [](std::string_view) {}), "an operation without a name");
  EXPECT_DEATH(c->bindOp("open", {}), "an operation without a name or a body");
  EXPECT_DEATH(w.tweens().add(c, -1, [](float) {}), "a tween of an unreal length");
  EXPECT_DEATH(w.tweens().add(c, NAN, [](float) {}), "a tween of an unreal length");
}

}  // namespace
