// The waiting screen: a few texts on a canvas of the game's size, drawn by the window
// like any scene, and a loop that sleeps on the window's events between its looks.
#include "sdl/FolderWait.h"

#include <algorithm>
#include <utility>

#include "engine/Ui.h"
#include "engine/Utf8.h"

namespace front {
namespace {

eng::Text* line(eng::GameObject* canvas, std::string name, std::string text, float y, float height, float size,
                eng::Color color) {
  eng::GameObject* o = canvas->world().createObject(std::move(name), canvas);
  o->localPosition = {0, y, 0};
  // wide enough for a long folder, which wraps within it
  o->addComponent<eng::RectTransform>()->size = {1120, height};
  auto* t = o->addComponent<eng::Text>();
  t->text = std::move(text);
  t->fontSize = size;
  t->color = color;
  return t;
}

}  // namespace

FolderWaitScreen::FolderWaitScreen(const std::string& folder) {
  eng::World::Scope scope(world_);
  eng::GameObject* canvas = world_.createObject("folderWait");
  canvas->addComponent<eng::Canvas>();
  canvas->addComponent<eng::RectTransform>()->size = {1280, 720};
  line(canvas, "folderWaitTitle", kFolderWaitTitle, 120, 60, 40, {1.0f, 0.86f, 0.42f, 1})->bold = true;
  line(canvas, "folderWaitFolder", kFolderWaitFolder, 30, 40, 24, {1, 1, 1, 0.9f});
  // a name that is not UTF-8 is shown with its odd bytes escaped, never as garbage
  line(canvas, "folderWaitPath", eng::escapeBadBytes(folder), -30, 80, 22, {0.7f, 0.85f, 1, 1});
  line(canvas, "folderWaitNext", kFolderWaitNext, -120, 40, 24, {1, 1, 1, 0.9f});
}

bool waitInWindow(Window& window, FolderWaitScreen& screen, const std::function<bool()>& done,
                  std::chrono::milliseconds poll) {
  using Clock = std::chrono::steady_clock;
  eng::World& world = screen.world();
  auto next = Clock::now();
  for (;;) {
    {
      eng::World::Scope scope(world);
      if (!window.pumpEvents(world)) return false;
    }
    if (Clock::now() >= next) {
      if (done()) return true;
      next = Clock::now() + poll;
    }
    {
      eng::World::Scope scope(world);
      window.render(world);
    }
    // asleep until the player does something or the next look is due
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    if (left > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<long long>(left, poll.count())));
  }
}

}  // namespace front
