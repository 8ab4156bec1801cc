// The boss dungeon, scene "Boss": the red backdrop, the avatar on its rock, the
// thirty bosses with their explosions and death bursts, the templates of hit sparks,
// avatars and projectiles, the marker row, the time bar, the fire and home buttons,
// the clear, fail and all-clear panels and the loading indicator.
#include <algorithm>
#include <string>

#include "boss/CsBoss.h"
#include "boss/CsBossManager.h"
#include "combat/CsFont.h"
#include "core/Manager.h"
#include "engine/Animation.h"
#include "engine/Format.h"
#include "engine/Physics.h"
#include "scenes/Art.h"
#include "scenes/PlayKit.h"
#include "scenes/Scenes.h"
#include "scenes/UiKit.h"

namespace scenes {

namespace {

using namespace kit;

constexpr uint32_t kBossLayer = kTargetLayer;

// World sorting orders, back to front.
constexpr int kOrderAura = 1;
constexpr int kOrderRock = 2;
constexpr int kOrderBoss = 5;
constexpr int kOrderBurst = 8;
constexpr int kOrderExplosion = 9;
constexpr int kOrderSpark = 10;

// Where the avatar stands, the rock under it and where the bosses float.
constexpr Vec3 kAvatar{-5.8f, -2.36f, 0};
constexpr float kRockScale = 0.62f;
constexpr Vec3 kBossAt{3.4f, 0.3f, 0};
// World units to canvas units (the 10-unit view is 720 canvas units high), and the
// boss's hit-point bar just over its head.
constexpr float kCanvasPerUnit = 72.0f;
constexpr Vec2 kBossHpAt{kBossAt.x * kCanvasPerUnit, (kBossAt.y + 2.05f) * kCanvasPerUnit};

// The boss dungeon's captions are tinted to its red light.
constexpr Color kDuskText{0.86f, 0.8f, 0.9f, 1};
constexpr Color kRedText{1.0f, 0.5f, 0.45f, 1};
// Its dialogs carry a larger title.
constexpr TitleLook kBossTitle{44, 80, 54, 36};

// A burst of the death chain: its animation hides it at its end, so the next round
// of the chain shows it again.
class HideAtEnd : public eng::Component {
 public:
  HideAtEnd() {
    bindOp("Hide", [this](std::string_view) { gameObject()->setActive(false); });
  }
};

// The seconds left of the fight beside the time bar.
class TimeLeftText : public eng::Component {
 public:
  eng::Ref<CsBossManager> controller;
  void update() override {
    auto* t = gameObject()->getComponent<eng::Text>();
    CsBossManager* c = controller.get();
    if (!t || !c) return;
    const std::string s = eng::format0(std::max(0.0f, c->BossTime)) + "초";
    if (t->text != s) t->text = s;
  }
};

// --- templates ---

// The explosion over a dying boss: a big blast that shakes the boss early on and at
// its end hands over to the boss's death chain.
eng::AnimClip bossExplosionClip() {
  eng::AnimClip c = art::frameClip("bossExplosion", art::explosionFrames(5), 0.09f, "End", 2.6f, 0.25f);
  c.events.insert(c.events.begin(), {0.12f, "ShakeEnd"});
  return c;
}

// A burst of the death chain: large and long enough that the bursts of one round
// overlap the next, so the boss keeps breaking up all the way down its sink.
eng::AnimClip burstClip() { return art::frameClip("burst", art::bossBurstFrames(), 0.1f, "Hide", 1.3f, 0.15f); }

// One boss: the object with the trigger, the picture that shakes, the bursts of its
// death under `effectform` and its explosion; inactive until the controller picks it.
GameObject* bossObject(eng::World& w, CsBossManager* g, eng::Slider* hpBar, int i) {
  GameObject* o = w.createObject(idx("BossList", static_cast<size_t>(i)));
  o->localPosition = kBossAt;
  auto* boss = o->addComponent<CsBoss>();
  boss->csBoss = g;
  boss->slider = hpBar;
  boss->shake_default = 0.12f;
  auto* col = o->addComponent<eng::Collider>();
  col->shape = eng::Collider::Shape::Circle;
  col->radius = 1.45f;
  col->layer = kBossLayer;
  col->mask = kBulletLayer;

  GameObject* pic = w.createObject("boss", o);
  auto* sr = pic->addComponent<eng::SpriteRenderer>();
  sr->sprite = art::boss(i);
  sr->sortingOrder = kOrderBoss;
  boss->boss = pic;

  GameObject* bursts = w.createObject("effectform", o);
  const Vec3 spots[12] = {{-0.9f, 0.7f, 0}, {0.8f, -0.5f, 0}, {0.1f, 1.1f, 0},  {-0.6f, -0.9f, 0},
                          {1.1f, 0.6f, 0},  {-1.2f, 0.0f, 0}, {0.4f, 0.1f, 0},  {0.0f, -1.2f, 0},
                          {-0.3f, 0.3f, 0}, {0.9f, 1.0f, 0},  {-1.0f, -0.4f, 0}, {0.6f, -1.0f, 0}};
  static const eng::AnimClip burst = burstClip();
  for (size_t k = 0; k < 12; ++k) {
    GameObject* e = w.createObject("burst", bursts);
    e->localPosition = spots[k];
    auto* er = e->addComponent<eng::SpriteRenderer>();
    er->sprite = art::bossBurstFrames().front();
    er->sortingOrder = kOrderBurst;
    auto* an = e->addComponent<eng::Animator>();
    an->clips.push_back(burst);
    an->defaultClip = burst.name;
    e->addComponent<HideAtEnd>();
    e->setActive(false);
  }
  bursts->setActive(false);
  boss->effectform = bursts;

  GameObject* ex = w.createObject("bossExplosion", o);
  auto* exr = ex->addComponent<eng::SpriteRenderer>();
  exr->sprite = art::explosionFrames(5).front();
  exr->sortingOrder = kOrderExplosion;
  auto* an = ex->addComponent<eng::Animator>();
  static const eng::AnimClip blast = bossExplosionClip();
  an->clips.push_back(blast);
  an->defaultClip = blast.name;
  boss->bossExplosion = ex->addComponent<CsBossExplosion>();
  ex->setActive(false);

  o->setActive(false);
  return o;
}

// --- interface ---

// The row of markers: a locked slot for every boss, and over it the mark that shows
// once the boss is beaten (the children of `topform`).
void buildMarkers(GameObject* c, CsBossManager* g, int32_t current) {
  constexpr int kPerRow = 15;
  constexpr float kStep = 50, kSize = 40;
  // the current boss's halo: a gold disc behind its slot, as wide as the room
  // between two slots' centres allows, so it never reaches a neighbour
  constexpr float kHalo = kStep - 2;
  GameObject* slots = ui::node(c, "topSlots", {0, 0}, {1280, 720});
  GameObject* top = ui::node(c, "topform", {0, 0}, {1280, 720});
  for (int i = 0; i < art::kBosses; ++i) {
    const float x = -kStep * (kPerRow - 1) * 0.5f + kStep * static_cast<float>(i % kPerRow);
    const float y = 326.0f - 46.0f * static_cast<float>(i / kPerRow);
    if (i == current) {
      eng::Image* halo = ui::image(slots, "current", {x, y}, {kHalo, kHalo}, nullptr, {1, 0.8f, 0.25f, 0.95f});
      halo->raycastTarget = false;
      halo->cornerRadius = kHalo * 0.5f;
    }
    ui::image(slots, "slot", {x, y}, {kSize, kSize}, art::bossMarker(i, false))->raycastTarget = false;
    eng::Image* mark = ui::image(top, idx("topBoss", static_cast<size_t>(i)), {x, y}, {kSize, kSize},
                                 art::bossMarker(i, true));
    mark->raycastTarget = false;
    mark->gameObject()->setActive(false);
  }
  g->topform = top;
}

void buildHud(GameObject* c, CsBossManager* g, int32_t count) {
  const bool fight = count < art::kBosses;
  const int32_t shown = std::clamp(count, 0, art::kBosses - 1);
  buildMarkers(c, g, fight ? shown : -1);

  // home, and the three buff marks under it
  g->homebutton = ui::iconButton(c, "homebutton", {-596, 312}, 72, "home", ui::op(g, "LoadScene"));
  buffMarks(c, {-604, 232}, g->buffMarks);

  // the time bar
  ui::text(c, "timeCaption", "남은 시간", {-320, 230}, {140, 36}, kReadableText, kDuskText);
  auto* bar = ui::node(c, "sliderTime", {90, 230}, {640, 22})->addComponent<eng::Slider>();
  bar->value = 1;
  bar->backColor = {0.15f, 0.05f, 0.08f, 0.9f};
  bar->fillColor = {1.0f, 0.72f, 0.2f, 1};
  g->sliderTime = bar;
  eng::Text* left = ui::text(c, "timeText", "30초", {476, 230}, {110, 36}, 24, kWhite);
  left->gameObject()->addComponent<TimeLeftText>()->controller = g;

  // the boss's name and hit points over it
  ui::text(c, "bossName", fight ? "보스 " + std::to_string(shown + 1) + " / 30" : "모든 보스 처치",
           {kBossHpAt.x, kBossHpAt.y + 28}, {360, 32}, 24, kRedText)->bold = true;

  // the fire control: press starts hold fire, release stops it
  fireButton(c, g);
}

// The clear panel's two cards: the avatar and the projectile the win has just
// unlocked (entry k of the wardrobe opens with the k-th boss), read as the panel
// opens, after the count has gone up.
class UnlockCards : public eng::Component {
 public:
  eng::Ref<eng::Image> avatar, bullet;
  eng::Ref<eng::Text> avatarName, bulletName;

  void onEnable() override {
    const Manager* m = Manager::of(world());
    const int k = std::clamp(m ? m->user.bossCount : 1, 1, art::kAvatars - 1);
    if (eng::Image* i = avatar.get()) i->sprite = art::avatarPortrait(k);
    if (eng::Image* i = bullet.get()) i->sprite = art::bullet(std::min(k, art::kBulletSkins - 1));
    if (eng::Text* t = avatarName.get()) t->text = "아바타 " + std::to_string(k);
    if (eng::Text* t = bulletName.get()) t->text = "탄환 " + std::to_string(std::min(k, art::kBulletSkins - 1));
  }
};

// One unlock card: a caption over the picture, the entry's name under it.
eng::Image* unlockCard(GameObject* parent, const std::string& name, Vec2 at, const std::string& caption,
                       Vec2 pictureSize, eng::Text*& nameOut) {
  eng::Image* card = ui::panel(parent, name, at, {170, 236}, 0);
  card->raycastTarget = false;
  GameObject* o = card->gameObject();
  label(o, "caption", caption, {0, 92}, {160, 30}, 20, kGoldText)->bold = true;
  eng::Image* pic = ui::image(o, "picture", {0, 8}, pictureSize, nullptr);
  pic->raycastTarget = false;
  pic->preserveAspect = true;
  nameOut = label(o, "name", "", {0, -88}, {160, 28}, 19, kWhite);
  return pic;
}

void buildPanels(GameObject* c, CsBossManager* g) {
  GameObject* clear = dialog(c, "CelarPanel", {760, 540}, "보스 처치!", 1, kBossTitle);
  // the boss with its medal on the left, what the win opens on the right
  eng::Image* portrait = ui::image(clear, "p", {-200, 34}, {272, 272}, art::bossClearPicture(0, 0));
  portrait->raycastTarget = false;
  eng::Image* badge = ui::image(clear, "b", {-88, -62}, {108, 108}, art::bossClearPicture(0, 1));
  badge->raycastTarget = false;
  auto* cards = clear->addComponent<UnlockCards>();
  eng::Text* avatarName = nullptr;
  eng::Text* bulletName = nullptr;
  cards->avatar = unlockCard(clear, "unlockAvatar", {78, 34}, "새 아바타", {140, 140}, avatarName);
  cards->bullet = unlockCard(clear, "unlockBullet", {262, 34}, "새 탄환", {96, 96}, bulletName);
  cards->avatarName = avatarName;
  cards->bulletName = bulletName;
  ui::text(clear, "message", "새 아바타와 탄환이 열렸습니다!", {0, -170}, {680, 40}, 26, kWhite);
  ui::button(clear, "clearButton", {0, -224}, {240, 70}, 1, "확인", ui::op(g, "LoadScene"), 30);
  g->p = portrait;
  g->b = badge;
  g->CelarPanel = clear;
  for (int i = 0; i < art::kBosses; ++i) {
    g->pSprites.push_back(art::bossClearPicture(i, 0));
    g->bSprites.push_back(art::bossClearPicture(i, 1));
  }

  GameObject* fail = dialog(c, "failPanel", {640, 360}, "시간 초과", 2, kBossTitle);
  ui::text(fail, "message", "보스를 쓰러뜨리지 못했습니다.\n60초 뒤에 다시 도전할 수 있습니다.", {0, 20}, {580, 100}, 26, kWhite);
  ui::button(fail, "failButton", {0, -110}, {240, 70}, 3, "돌아가기", ui::op(g, "LoadScene"), 30);
  g->failPanel = fail;

  GameObject* done = dialog(c, "allClearPanel", {640, 360}, "보스던전", 1, kBossTitle);
  ui::text(done, "message", "서른 보스를 모두 쓰러뜨렸습니다.\n행성던전에 도전하세요!", {0, 20}, {580, 100}, 26, kWhite);
  ui::button(done, "allClearButton", {0, -110}, {240, 70}, 1, "돌아가기", ui::op(g, "LoadScene"), 30);
  g->allClearPanel = done;
}

// Floating numbers live in their own layer under the buttons.
void buildNumbers(eng::World& w, CsBossManager* g) {
  GameObject* c = ui::canvas(w, "hudCanvas", 0);
  GameObject* form = ui::node(c, "hudform", {0, 0}, {1280, 720});
  floatingNumbers(form, [g](CsFont& f) { f.csBoss = g; });
  g->hudform = form;
  g->parentRectTrans = form;
  g->hudSpread = kNumberSpread;
  g->hudRows = kNumberRows;
}

void buildWorld(eng::World& w, CsBossManager* g, eng::Slider* hpBar) {
  GameObject* bg = w.createObject("background");
  auto* bgr = bg->addComponent<eng::SpriteRenderer>();
  bgr->sprite = art::background(art::kBackdropBoss);
  bgr->sortingOrder = kOrderBackdrop;

  // the rock the avatar stands on, with the worn aura around it
  const float rockR = art::homePlanetRadius() * kRockScale;
  const Vec3 rock{kAvatar.x - 0.2f, kAvatar.y - 0.62f - rockR * 0.8f, 0};
  auraRings(w, rock, kOrderAura, g->auras, Vec3{kRockScale, kRockScale, 1});
  GameObject* home = w.createObject("rock");
  home->localPosition = rock;
  home->localScale = {kRockScale, kRockScale, 1};
  auto* hr = home->addComponent<eng::SpriteRenderer>();
  hr->sprite = art::homePlanet(0);
  hr->sortingOrder = kOrderRock;

  // muzzles at the avatar's gun; shots aim at points on the boss
  const Vec3 muzzles[3] = {{kAvatar.x + 0.62f, kAvatar.y + 0.1f, 0}, {kAvatar.x + 0.7f, kAvatar.y - 0.02f, 0},
                           {kAvatar.x + 0.55f, kAvatar.y + 0.22f, 0}};
  places(w, "bulletPoints", muzzles, g->bulletPoints);
  const Vec3 aims[5] = {kBossAt + Vec3{0, 0, 0}, kBossAt + Vec3{-0.7f, 0.6f, 0}, kBossAt + Vec3{0.6f, 0.7f, 0},
                        kBossAt + Vec3{-0.6f, -0.6f, 0}, kBossAt + Vec3{0.5f, -0.5f, 0}};
  places(w, "bossPoints", aims, g->bossPoints);

  // the hit sparks go with the boss as it sinks
  GameObject* group = w.createObject("effectgroup");
  group->localPosition = kBossAt;
  g->effectgroup = group;
  g->effectform = w.createObject("effectform", group);
  g->bulletform = w.createObject("bulletform");

  for (int i = 0; i < art::kBosses; ++i) g->BossList.emplace_back(bossObject(w, g, hpBar, i));

  g->effect = effectTemplate(kOrderSpark);
  for (int i = 0; i < art::kAvatars; ++i) g->players.push_back(avatarTemplate(i, kAvatar));
  for (int i = 0; i < art::kBulletSkins; ++i) g->bullests.push_back(bulletTemplate(i, {.mask = kBossLayer}));
}

}  // namespace

void buildBoss(eng::World& w) {
  const Manager* m = Manager::of(w);
  const int32_t count = m ? m->user.bossCount : 0;

  GameObject* ctlObject = w.createObject("CsBossManager");
  auto* g = ctlObject->addComponent<CsBossManager>();

  GameObject* hud = ui::canvas(w, "canvas", 1);
  // the boss's hit points, over where it floats
  auto* hp = ui::node(hud, "bossHp", kBossHpAt, {360, 18})->addComponent<eng::Slider>();
  hp->value = 1;
  hp->backColor = {0.12f, 0.02f, 0.04f, 0.9f};
  hp->fillColor = {0.95f, 0.2f, 0.25f, 1};
  if (count >= art::kBosses) hp->gameObject()->setActive(false);

  buildWorld(w, g, hp);
  buildNumbers(w, g);
  buildHud(hud, g, count);

  GameObject* panels = ui::canvas(w, "panelCanvas", 5);
  buildPanels(panels, g);
  GameObject* top = ui::canvas(w, "overlayCanvas", 9);
  g->loading = loadingOverlay(top, "loading", "불러오는 중...", kDuskText);
}

}  // namespace scenes
