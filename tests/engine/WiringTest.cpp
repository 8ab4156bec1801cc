// The wiring check: every scene of the game is whole, and a button or an animation
// event that names an operation its target lacks is found and named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "engine/Wiring.h"
#include "engine/World.h"
#include "host/GameHost.h"

namespace {

// The constructor offers a single operation, "open", with an empty body. Every other name bound to
// a Target is therefore an unoffered one, and the list of offers in a report has one entry.
class Target : public eng::Component {
 public:
  Target() {
    bindOp("open", [](std::string_view) {});
  }
};

// Only the target and the operation name are filled in and fn stays empty, so the check has to
// resolve the name against what the target offers.
eng::Binding bind(eng::Component* t, std::string op) {
  eng::Binding b;
  b.target = t;
  b.op = std::move(op);
  return b;
}

HostOptions wiringOptions() {
  HostOptions o;
  o.memoryStore = true;
  o.fakeGames = true;
  o.logFile = false;
  o.dataDir = std::filesystem::temp_directory_path() / "pi-wiring-test";
  return o;
}

// Builds every scene the world registers, so that a new one is checked without a
// word here, and names each problem with its scene.
std::vector<std::string> problemsOfEveryScene(eng::World& w) {
  std::vector<std::string> out;
  for (const std::string& scene : w.sceneNames()) {
    w.loadScene(scene);
    EXPECT_EQ(w.sceneName(), scene);
    for (const auto& p : eng::checkWiring(w)) out.push_back(scene + ": " + p);
  }
  return out;
}

TEST(WiringTest, EveryOperationOfEverySceneOfTheGameIsOffered) {
  const HostOptions o = wiringOptions();
  {
    GameHost game(o);
    const std::vector<std::string> scenes = game.world().sceneNames();
    for (const char* known : {"Splash", "Game", "Stage", "Boss", "Avata"}) {
      EXPECT_NE(std::find(scenes.begin(), scenes.end(), known), scenes.end()) << known;
    }
    EXPECT_EQ(problemsOfEveryScene(game.world()), std::vector<std::string>{});
  }
  std::filesystem::remove_all(*o.dataDir);
}

// A scene the game registers beside its own is walked too: its misnamed binding is
// found without anyone adding its name to a list.
TEST(WiringTest, ASceneRegisteredLaterIsBuiltAndCheckedToo) {
  const HostOptions o = wiringOptions();
  {
    GameHost game(o);
    game.world().registerScene("Extra", [](eng::World& w) {
      auto* t = w.createObject("panel")->addComponent<Target>();
      w.createObject("button")->addComponent<eng::Button>()->onClick = bind(t, "opne");
    });
#ifdef NDEBUG
    EXPECT_EQ(problemsOfEveryScene(game.world()),
              std::vector<std::string>{"Extra: button: onClick calls 'opne', which panel does not offer (it offers: open)"});
#else
    // builds that keep their assertions stop at the scene's build
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)problemsOfEveryScene(game.world()), "does not offer");
#endif
  }
  std::filesystem::remove_all(*o.dataDir);
}

TEST(WiringTest, AMisnamedButtonOperationIsNamedWithWhatTheTargetOffers) {
  eng::World w;
  auto* t = w.createObject("panel")->addComponent<Target>();
  auto* root = w.createObject("canvas");
  auto* ok = w.createObject("okButton", root)->addComponent<eng::Button>();
  ok->onClick = bind(t, "open");
  auto* bad = w.createObject("closeButton", root)->addComponent<eng::Button>();
  // The misspelling is deliberate. The button above binds the offered "open", so exactly one
  // problem also shows that a good binding is not reported.
  bad->onDown = bind(t, "clsoe");
  const auto problems = eng::checkWiring(w);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "canvas/closeButton: onDown calls 'clsoe', which panel does not offer (it offers: open)");
}

TEST(WiringTest, ABindingWhoseTargetIsGoneAndAnUnofferedEventAreFound) {
  eng::World w;
  auto* t = w.createObject("panel")->addComponent<Target>();
  auto* b = w.createObject("button")->addComponent<eng::Button>();
  b->onUp = bind(t, "open");
  // The panel is destroyed after the binding was made, so the button is left holding an operation
  // name whose target no longer exists.
  w.destroy(t->gameObject());
  auto* anim = w.createObject("explosion");
  auto* a = anim->addComponent<eng::Animator>();
  anim->addComponent<Target>();
  eng::AnimClip clip;
  clip.name = "boom";
  // Target sits on the same object as the Animator and offers "open", so only the second event may
  // be reported.
  clip.events = {{0.1f, "open"}, {0.5f, "End"}};
  a->clips.push_back(clip);
  const auto problems = eng::checkWiring(w);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "button: onUp calls 'open' on a target that is gone");
  EXPECT_EQ(problems[1], "explosion: clip 'boom' calls 'End' at its event, which no component of the object offers");
}

TEST(WiringTest, FunctionBindingsAndEmptyOnesNeedNoOperation) {
  eng::World w;
  auto* b = w.createObject("button")->addComponent<eng::Button>();
  // A function alone is enough: neither target nor op is set here, and onDown and onUp stay wholly
  // empty.
  b->onClick.fn = [] {};
  EXPECT_TRUE(eng::checkWiring(w).empty());
}

}  // namespace
