// Scene registration.
#include "scenes/Scenes.h"

#include "scenes/Art.h"
#include "scenes/UiKit.h"

namespace scenes {

void registerAll(eng::World& w) {
  w.registerScene("Splash", buildSplash);
  w.registerScene("Game", buildGame);
  w.registerScene("Stage", buildStage);
  w.registerScene("Boss", buildBoss);
  w.registerScene("Avata", buildAvata);
}

void buildBare(eng::World& w, const std::string& name) {
  eng::GameObject* c = ui::canvas(w, "canvas");
  ui::image(c, "background", {0, 0}, {1280, 720}, art::background(0));
  ui::text(c, "sceneTitle", name, {0, 0}, {800, 120}, 64);
}

}  // namespace scenes
