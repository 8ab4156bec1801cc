// Scene registration.
#include "scenes/Scenes.h"

#include "scenes/Art.h"
#include "scenes/PlayKit.h"
#include "scenes/UiKit.h"

namespace scenes {

void registerAll(eng::World& w) {
  w.registerScene("Splash", buildSplash);
  w.registerScene("Game", buildGame);
  w.registerScene("Stage", buildStage);
  w.registerScene("Boss", buildBoss);
  w.registerScene("Avata", buildAvata);
  kit::registerPointerSwitch(w);
}

plat::VideoOverlayLook adOverlayLook() {
  plat::VideoOverlayLook look;
  look.backdrop = art::storyPage(0);
  look.actors = {art::boss(4), art::planet(4, 3), art::planet(1, 3), art::planet(5, 3), art::planet(2, 3),
                 art::bullet(3)};
  look.closeButton = art::button(150, 56, art::kButtonGrey);
  look.caption = "행성을 부수고 보스를 쓰러뜨리세요!";
  return look;
}

// Draws the scene's name in large type over the first background, with no controller or buttons.
void buildBare(eng::World& w, const std::string& name) {
  eng::GameObject* c = ui::canvas(w, "canvas");
  ui::image(c, "background", {0, 0}, {1280, 720}, art::background(0));
  ui::text(c, "sceneTitle", name, {0, 0}, {800, 120}, 64);
}

}  // namespace scenes
