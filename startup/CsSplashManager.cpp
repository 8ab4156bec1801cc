// Start-up: tables first, then sign-in; only a signed-in player gets a record.
#include "startup/CsSplashManager.h"

#include <charconv>

#include "core/Manager.h"
#include "core/Services.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "platform/GamesService.h"

namespace {
// from_chars leaves v alone when it finds no number or one too large for int, so such an argument
// counts as 0. It stops at the first character that doesn't fit: "2x" gives 2.
int parseIntArg(std::string_view s) {
  int v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}
}  // namespace

CsSplashManager::CsSplashManager() {
  bindOp("intro", [this](std::string_view a) { intro(parseIntArg(a)); });
  bindOp("_Splash", [this](std::string_view) { _Splash(); });
  bindOp("GameExit", [this](std::string_view) { GameExit(); });
}

void CsSplashManager::start() {
  Manager* m = Manager::of(world());
  if (!m) return;
  m->Loadxml();
  m->csSplash = this;
  // The games service is our own local one; it needs no client set-up beyond
  // being the service behind sign-in, scores and the leaderboard screen.
  Login();
}

void CsSplashManager::Login() {
  plat::GamesService* g = services(world()).games;
  if (!g) {
    if (auto* p = FailPanel.get()) p->setActive(true);
    return;
  }
  eng::Ref<CsSplashManager> self(this);
  g->signIn([self](bool ok) {
    CsSplashManager* s = self.get();
    if (!s) return;
    if (ok) {
      s->LoginSuccess();
    } else if (auto* p = s->FailPanel.get()) {
      p->setActive(true);
    }
  });
}

void CsSplashManager::LoginSuccess() {
  Manager* m = Manager::of(world());
  auto* st = services(world()).store;
  if (!m || !st) return;
  if (st->hasKey("id")) {
    m->LoadUserInfo();
    _Splash();
    opening = 0;
  } else {
    m->CreateUserInfo();
    opening = 1;
  }
}

void CsSplashManager::_Splash() { startCoroutine(Splash(), "CsSplashManager.Splash"); }

eng::Task CsSplashManager::Splash() {
  co_await eng::seconds(1.0f);
  if (eng::Image* img = splash.get()) {
    eng::Tween fade = eng::doColor(img, eng::Color{1, 1, 1, 0}, 0.25f);
    co_await eng::tweenDone(fade);
    img->gameObject()->setActive(false);
  }
  if (opening == 1) {
    if (!introPages.empty())
      if (auto* p = introPages[0].get()) p->setActive(true);
    co_return;
  }
  if (auto* t = title.get()) t->setActive(true);
  startCoroutine(loadScene(), "CsSplashManager.loadScene");
}

void CsSplashManager::update() {
  if (!world().backKeyDown()) return;
  // once the title shows, the play scene is on its way already
  if (const eng::GameObject* t = title.get(); t && t->activeInHierarchy()) return;
  for (const auto& p : introPages)
    if (p && p->activeInHierarchy()) {
      // The page count is one past the last index: with 4 pages, intro(4) takes the closing
      // branch.
      intro(static_cast<int>(introPages.size()));
      return;
    }
}

// A negative number is ignored, 0 to n - 1 shows that page alone, and n or more raises the title
// and starts the load. That last case leaves the pages as they are, so update has to look at the
// title before it looks at them.
void CsSplashManager::intro(int t) {
  if (t < 0) return;
  if (static_cast<size_t>(t) >= introPages.size()) {
    if (auto* ti = title.get()) ti->setActive(true);
    startCoroutine(loadScene(), "CsSplashManager.loadScene");
    return;
  }
  for (size_t i = 0; i < introPages.size(); ++i)
    if (auto* p = introPages[i].get()) p->setActive(i == static_cast<size_t>(t));
}

eng::Task CsSplashManager::loadScene() {
  co_await eng::seconds(0.5f);
  Manager* m = Manager::of(world());
  std::string name = m ? m->user.NowStage : "Game";
  eng::World& w = world();
  // A stored scene name is outside input: only the two play scenes may open.
  if ((name != "Game" && name != "Stage") || !w.hasScene(name)) {
    eng::log("record: NowStage \"" + name + "\" names no play scene; opening \"Game\"");
    name = "Game";
  }
  auto op = w.loadSceneAsync(name);
  op->allowSceneActivation = false;
  co_await eng::activateWhenReady(op);
}

void CsSplashManager::GameExit() { if (services(world()).quit) services(world()).quit(); }
