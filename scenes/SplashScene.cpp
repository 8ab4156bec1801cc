// The splash scene: the global manager, the splash picture, the intro pages of the
// first run, the title shown while the play scene loads, and the sign-in failure panel.
#include <string>

#include "ads/AdMobManager.h"
#include "core/Manager.h"
#include "core/Services.h"
#include "scenes/Art.h"
#include "scenes/Music.h"
#include "scenes/PlayKit.h"
#include "scenes/Scenes.h"
#include "scenes/Toasts.h"
#include "scenes/UiKit.h"
#include "startup/CsSplashManager.h"

namespace scenes {

namespace {
// Keeps a picture's alpha with its parent's image, so a logo fades with the splash.
class FollowParentAlpha : public eng::Component {
 public:
  void update() override {
    auto* parent = gameObject()->parent() ? gameObject()->parent()->getComponent<eng::Image>() : nullptr;
    if (!parent) return;
    if (auto* img = gameObject()->getComponent<eng::Image>()) img->color.a = parent->color.a;
    if (auto* txt = gameObject()->getComponent<eng::Text>()) {
      txt->color.a = parent->color.a;
      txt->outlineColor.a = parent->color.a * 0.85f;
    }
  }
};

// The title theme plays from the emblem on, through the intro pages and the title,
// until the play scene starts its own track. The record (and with it the music
// switch) is read during the first frames of this scene, so the switch is followed
// for as long as the scene lasts.
class TitleMusic : public eng::Component {
 public:
  void update() override {
    Manager* m = Manager::of(world());
    if (!m) return;
    if (!started_) {
      m->bgmPlay(music::kTrackTitle);
      started_ = true;
    }
    eng::AudioSource* src = m->audioSource.get();
    if (src && static_cast<size_t>(music::kTrackTitle) < m->audioClips.size() &&
        src->clip == m->audioClips[static_cast<size_t>(music::kTrackTitle)])
      src->mute = m->user.bgm != 0;
  }

 private:
  bool started_ = false;
};

// The emblem of the splash and of the title, and its banner below its centre.
constexpr eng::Vec2 kLogoAt{0, 30};
constexpr float kBannerY = -78;

const char* const kIntroCaptions[] = {
    "먼 우주, 작은 행성 하나에\n마지막 수호자가 서 있습니다.",
    "끝없이 몰려오는 행성들을 부수고\n골드를 모아 더 강해지세요.",
    "서른 보스를 쓰러뜨리면\n행성던전의 문이 열립니다.",
};
}  // namespace

void buildSplash(eng::World& w) {
  // The manager comes with the first scene and stays for the whole run.
  eng::GameObject* mo = w.createObject("Manager");
  auto* m = mo->addComponent<Manager>();
  m->achievements = defaultAchievementThresholds();
  m->audioSource = mo->addComponent<eng::AudioSource>();
  for (int i = 0; i < music::kTracks; ++i) m->audioClips.push_back(music::track(i));
  m->gameVersion = services(w).settings.gameVersion;
  // The ad bridge comes with the manager and stays as long.
  m->adMob = ads::createAdMobManager(w);
  // The milestone notices come with the manager and stay as long.
  installToasts(w);

  eng::GameObject* c = ui::canvas(w, "canvas");
  ui::image(c, "background", {0, 0}, {1280, 720}, art::background(4));

  auto* ctl = w.createObject("CsSplashManager")->addComponent<CsSplashManager>();
  ctl->gameObject()->addComponent<TitleMusic>();
  for (int i = 0; i < 3; ++i) {
    eng::Image* page = ui::image(c, "introPages[" + std::to_string(i) + "]", {0, 0}, {1280, 720}, art::introPage(i));
    page->gameObject()->addComponent<eng::Button>()->onClick = ui::op(ctl, "intro", std::to_string(i + 1));
    ui::text(page->gameObject(), "caption", kIntroCaptions[i], {0, -230}, {1100, 120}, 34);
    kit::followPointer(ui::text(page->gameObject(), "hint", std::string(kit::kTouchHint), {0, -320}, {600, 40}, 22,
                                {0.75f, 0.8f, 1, 0.9f}));
    page->gameObject()->setActive(false);
    ctl->introPages.emplace_back(page->gameObject());
  }

  // The title shows where the splash logo faded, and over the intro pages: passing
  // the last page brings it up at once while the play scene loads behind it.
  eng::GameObject* title = ui::node(c, "title", {0, 0}, {1280, 720});
  ui::image(title, "background", {0, 0}, {1280, 720}, art::background(4))->raycastTarget = false;
  ui::image(title, "logo", kLogoAt, {520, 260}, art::splashLogo());
  // the name sits on the emblem's banner
  ui::text(title, "titleText", "플래닛 아이들", {kLogoAt.x, kLogoAt.y + kBannerY}, {420, 56}, 38, {1, 0.95f, 0.75f, 1});
  ui::text(title, "loadingText", "불러오는 중...", {0, -200}, {600, 50}, 28, {0.8f, 0.85f, 1, 1});
  title->setActive(false);

  eng::Image* splash = ui::image(c, "splash", {0, 0}, {1280, 720}, art::background(4));
  ui::image(splash->gameObject(), "studioLogo", kLogoAt, {520, 260}, art::splashLogo())
      ->gameObject()->addComponent<FollowParentAlpha>();
  ui::text(splash->gameObject(), "studioName", "플래닛 아이들", {kLogoAt.x, kLogoAt.y + kBannerY}, {420, 56}, 38,
           {1, 0.95f, 0.75f, 1})
      ->gameObject()->addComponent<FollowParentAlpha>();

  eng::GameObject* fail = ui::node(c, "FailPanel", {0, 0}, {1280, 720});
  ui::dimmer(fail, "dim", 0.75f);
  ui::panel(fail, "box", {0, 0}, {640, 360}, 2);
  ui::text(fail, "message", "로그인에 실패했습니다.\n게임 서비스에 연결할 수 없습니다.", {0, 50}, {580, 140}, 30);
  ui::button(fail, "exitButton", {0, -110}, {260, 80}, 3, "게임 종료", ui::op(ctl, "GameExit"), 30);
  fail->setActive(false);

  ctl->splash = splash;
  ctl->title = title;
  ctl->FailPanel = fail;
}

}  // namespace scenes
