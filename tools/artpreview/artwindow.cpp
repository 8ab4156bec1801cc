// Shows catalogue pictures in a real game window, through the engine's object tree
// and the window front end, and saves screenshots of it:
//   artwindow OUTDIR          (needs a display; under Xvfb: DISPLAY=:99)
#include <cstdio>
#include <string>

#include "engine/Renderers.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "scenes/Art.h"
#include "sdl/Window.h"

namespace {

// Two scenes are built from catalogue pictures as engine objects, then each is run for a few
// frames in one shared window and saved as a screenshot. Small helpers create the objects: world
// sprites are placed in world units with a sorting order, while interface pictures and texts hang
// under a canvas. The helpers for pictures return what they made, so a caller can nest further
// objects in it. Each scene gets a world of its own, and the exit code tells whether both
// screenshots were written.
eng::SpriteRenderer* sprite(eng::World& w, const eng::Sprite& s, float x, float y, int order, float rot = 0,
                            eng::GameObject* parent = nullptr) {
  eng::GameObject* o = w.createObject(s->key, parent);
  o->localPosition = {x, y, 0};
  o->localRotationZ = rot;
  auto* r = o->addComponent<eng::SpriteRenderer>();
  r->sprite = s;
  r->sortingOrder = order;
  return r;
}

// The rectangle takes the picture's own pixel size, so the image is not stretched. The returned
// object can serve as parent for labels and icons, whose positions then count from its centre.
eng::GameObject* uiImage(eng::World& w, eng::GameObject* canvas, const eng::Sprite& s, float x, float y) {
  eng::GameObject* o = w.createObject(s->key, canvas);
  o->localPosition = {x, y, 0};
  auto* rt = o->addComponent<eng::RectTransform>();
  rt->size = {static_cast<float>(s->width), static_cast<float>(s->height)};
  o->addComponent<eng::Image>()->sprite = s;
  return o;
}

void uiText(eng::World& w, eng::GameObject* parent, const std::string& text, float x, float y, float size) {
  eng::GameObject* o = w.createObject("text", parent);
  o->localPosition = {x, y, 0};
  o->addComponent<eng::RectTransform>()->size = {400, 60};
  auto* t = o->addComponent<eng::Text>();
  t->text = text;
  t->fontSize = size;
  t->outline = true;
}

void fieldScene(eng::World& w) {
  // Sorting orders run from -100 for the backdrop to 6 for the spark, so layering rests on these
  // numbers and not on the order of calls.
  sprite(w, art::background(art::kBackdropField), 0, 0, -100);
  sprite(w, art::homePlanet(1), -6.95f, -4.6f, -10);
  sprite(w, art::aura(2), -6.95f, -4.6f, -9);
  sprite(w, art::avatar(9, 2), -5.7f, -2.3f, 5);
  // For k = 3 this gives x = 2.9, y = 3.0 and a turn of 75 degrees; the varied angles exercise
  // rotated drawing.
  for (int k = 1; k <= 5; ++k) sprite(w, art::planet(k, (k + 3) % 4), -2.5f + 1.8f * k, 3.0f - 1.0f * (k % 3), 0, 25.0f * k);
  for (int i = 0; i < 6; ++i) {
    const float x = -4.8f + 1.4f * i, y = -1.9f + 0.75f * i;
    eng::GameObject* shot = sprite(w, art::bulletGlow(17), x, y, 2, -60)->gameObject();
    // The core is a child of the glow, so (0, 0) is the glow's centre and its angle is relative to
    // the glow's -60.
    sprite(w, art::bulletCore(17), 0, 0, 3, 40.0f * i, shot);
  }
  sprite(w, art::explosionFrames(4)[2], 1.8f, 0.2f, 4);
  sprite(w, art::hitSparkFrames()[1], 3.4f, 1.4f, 6);
  eng::GameObject* canvas = w.createObject("canvas");
  canvas->addComponent<eng::Canvas>();
  eng::GameObject* hud = uiImage(w, canvas, art::panel(300, 70, art::kPanelDefault), -470, 315);
  // Placed relative to the panel: -115 from its centre at -470 puts the icon at -585 on the
  // canvas.
  uiImage(w, hud, art::icon("gold"), -115, 0)->localScale = {0.6f, 0.6f, 1};
  uiText(w, hud, "12,345,678", 30, 0, 30);
  eng::GameObject* up = uiImage(w, canvas, art::button(200, 70, art::kButtonGreen), 520, -310);
  uiText(w, up, "강화", 0, 0, 30);
  uiImage(w, canvas, art::icon("fire"), 510, -160);
  uiImage(w, canvas, art::avatarPortrait(9), 560, 270);
  eng::GameObject* boss = uiImage(w, canvas, art::button(150, 64, art::kButtonRed), 330, -310);
  uiText(w, boss, "보스", 0, 0, 28);
}

void panelScene(eng::World& w) {
  sprite(w, art::background(art::kBackdropWardrobe), 0, 0, -100);
  eng::GameObject* canvas = w.createObject("canvas");
  canvas->addComponent<eng::Canvas>();
  eng::GameObject* p = uiImage(w, canvas, art::panel(760, 460, art::kPanelGold), 0, 0);
  uiText(w, p, "보스 클리어!", 0, 190, 36);
  uiImage(w, p, art::bossClearPicture(13, 0), -170, 10);
  uiImage(w, p, art::bossClearPicture(13, 1), 170, 10);
  eng::GameObject* ok = uiImage(w, p, art::button(220, 72, art::kButtonGold), 0, -170);
  uiText(w, ok, "확인", 0, 0, 32);
  // Ten markers from x = -280 to 278, nearly centred; the first six are made with true, the last
  // four with false.
  for (int i = 0; i < 10; ++i) uiImage(w, canvas, art::bossMarker(i, i < 6), -280.0f + 62.0f * i, 300);
  uiImage(w, canvas, art::tab(true), -520, -300);
  uiImage(w, canvas, art::tab(false), -290, -300);
}

bool shoot(eng::World& world, front::Window& win, const std::string& path) {
  // Input, update, drawing, in that order, so the window shows the state after the tick. Three
  // rounds advance the world by 0.05 seconds before the capture.
  for (int i = 0; i < 3; ++i) {
    win.pumpEvents(world);
    world.tick(1.0f / 60.0f);
    win.render(world);
  }
  const bool ok = win.screenshot(path);
  std::printf("%s %s\n", path.c_str(), ok ? "written" : "FAILED");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : ".";
  std::string error;
  front::WindowOptions opt;
  opt.title = "Planet Idle art";
  opt.renderer = front::RendererChoice::Software;
  // Frames need not wait for the display's refresh, and a still picture needs no sound.
  opt.vsync = false;
  opt.audio = false;
  auto win = front::Window::open(opt, &error);
  if (!win) {
    std::fprintf(stderr, "no window: %s\n", error.c_str());
    return 1;
  }
  bool ok = true;
  {
    eng::World world;
    world.registerScene("field", fieldScene);
    world.loadScene("field");
    // shoot stands before && ok so that it runs even after a failure; with the operands swapped, a
    // failed first picture would skip the second.
    ok = shoot(world, *win, out + "/window_field.png") && ok;
  }
  {
    // The first world is gone by now, destroyed at the end of its block, while the window stays
    // open for this one.
    eng::World world;
    world.registerScene("panel", panelScene);
    world.loadScene("panel");
    ok = shoot(world, *win, out + "/window_panel.png") && ok;
  }
  return ok ? 0 : 1;
}
