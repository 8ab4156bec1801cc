// The wiring check: every scene of the game is whole, and a button or an animation
// event that names an operation its target lacks is found and named.
#include <gtest/gtest.h>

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

TEST(WiringTest, EveryOperationOfEverySceneOfTheGameIsOffered) {
  HostOptions o;
  o.memoryStore = true;
  o.fakeGames = true;
  o.logFile = false;
  o.dataDir = std::filesystem::temp_directory_path() / "pi-wiring-test";
  GameHost game(o);
  for (const char* scene : {"Splash", "Game", "Stage", "Boss", "Avata"}) {
    game.world().loadScene(scene);
    EXPECT_EQ(game.world().sceneName(), scene);
    const auto problems = eng::checkWiring(game.world());
    EXPECT_TRUE(problems.empty()) << scene << ": " << (problems.empty() ? "" : problems.front());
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
