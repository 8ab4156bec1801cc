// The planet field, scene "Game": the space backdrop, the home planet with its avatar,
// the templates of planets, explosions, hit sparks, avatars and projectiles, the
// head-up display, the upgrade, aura, achievement and dimension panels, the dialogs,
// the tutorial and the loading indicators, all wired to the field's controller.
#include <algorithm>
#include <array>
#include <string>

#include "collection/CsAuraPanel.h"
#include "combat/CsFont.h"
#include "combat/Tuning.h"
#include "core/Manager.h"
#include "engine/Animation.h"
#include "engine/Format.h"
#include "engine/Physics.h"
#include "engine/Utf8.h"
#include "field/CsAchievementItem.h"
#include "field/CsEarth.h"
#include "field/CsExplosion.h"
#include "field/CsGameManager.h"
#include "field/CsPlanet.h"
#include "field/FieldRules.h"
#include "scenes/Art.h"
#include "scenes/PlayKit.h"
#include "scenes/Scenes.h"
#include "scenes/SettingsPanels.h"
#include "scenes/Toasts.h"
#include "scenes/UiKit.h"

namespace scenes {

namespace {

using namespace kit;

// Planets and projectiles have to name each other. A planet's collider sits on this layer with the
// bullet layer as its mask, and buildWorld hands this layer to the projectile templates as their
// mask. Change one side alone and the two no longer match.
constexpr uint32_t kPlanetLayer = kTargetLayer;

// World sorting orders, back to front.
constexpr int kOrderAura = 1;
// The aura rings, the home planet and its burn marks are all placed at kHome, so these orders
// alone decide what covers what: rings at 1, the planet at 2 over them, burns at 3 over the
// planet.
constexpr int kOrderHome = 2;
constexpr int kOrderBurn = 3;
constexpr int kOrderPlanet = 5;
constexpr int kOrderExplosion = 8;
constexpr int kOrderSpark = 9;

// The home planet in the lower left corner and where the avatar stands on it.
constexpr Vec3 kHome{-6.95f, -4.6f, 0};

// One kind of planet as the scene sets it: hit points, gold, speed, spin and shake.
struct PlanetKind {
  int64_t hp;
  int64_t gold;
  float speed;
  float rotateSpeed;
  float shake;
};
constexpr std::array<PlanetKind, 5> kKinds{{
    {40, 2, 1.2f, 9.0f, 0.05f},
    {600, 25, 1.0f, 12.0f, 0.06f},
    {6000, 200, 0.9f, 16.0f, 0.07f},
    {50000, 1500, 0.8f, 22.0f, 0.08f},
    {400000, 10000, 0.7f, 30.0f, 0.1f},
}};

// --- templates ---

// A planet comes out of the open sky: each time it is sent off, its picture grows
// from a third of its size and fades in over a fifth of a second, so that it arrives
// rather than pops up. Only the look changes: it can be hit from its first frame.
class Arrival : public eng::Component {
 public:
  static constexpr float kSeconds = 0.2f;
  static constexpr float kFirstScale = 0.35f;
  eng::Ref<eng::SpriteRenderer> picture;

  void onEnable() override {
    age_ = 0;
    show(0);
  }
  void update() override {
    if (age_ >= kSeconds) return;
    age_ += world().deltaTime();
    show(std::min(age_ / kSeconds, 1.0f));
  }

 private:
  void show(float t) {
    eng::SpriteRenderer* r = picture.get();
    if (!r) return;
    // fast at first, gently at the end
    const float e = 1.0f - (1.0f - t) * (1.0f - t);
    const float k = kFirstScale + (1.0f - kFirstScale) * e;
    r->gameObject()->localScale = {k, k, 1};
    r->color.a = e;
  }
  float age_ = 0;
};

eng::Prefab planetTemplate(int kind) {
  return {"planet" + std::to_string(kind), [kind](eng::World& w, GameObject* parent) {
            GameObject* o = w.createObject("planet" + std::to_string(kind), parent);
            o->setActive(false);
            const PlanetKind& k = kKinds[static_cast<size_t>(kind - 1)];
            auto* p = o->addComponent<CsPlanet>();
            p->num = kind - 1;
            p->planetHP = k.hp;
            p->gold = k.gold;
            p->speed = k.speed;
            p->rotateSpeed = k.rotateSpeed;
            p->shake_default = k.shake;
            for (int l = 0; l < 4; ++l) p->planetSprites[static_cast<size_t>(l)] = art::planet(kind, l);
            auto* col = o->addComponent<eng::Collider>();
            col->shape = eng::Collider::Shape::Circle;
            col->radius = art::planetRadius(kind);
            col->layer = kPlanetLayer;
            col->mask = kBulletLayer;
            GameObject* pic = w.createObject("planetSprite", o);
            auto* sr = pic->addComponent<eng::SpriteRenderer>();
            sr->sprite = art::planet(kind, 3);
            sr->sortingOrder = kOrderPlanet;
            p->planetSprite = sr;
            o->addComponent<Arrival>()->picture = sr;
            return o;
          }};
}

// Built like planetTemplate: kind counts from 1, is captured by value, and the object comes back
// inactive. The sprite set here is the clip's first frame, so the renderer has a picture before
// the animation has run.
eng::Prefab explosionTemplate(int kind) {
  return {"explosion" + std::to_string(kind), [kind](eng::World& w, GameObject* parent) {
            GameObject* o = w.createObject("explosion" + std::to_string(kind), parent);
            o->setActive(false);
            auto* sr = o->addComponent<eng::SpriteRenderer>();
            sr->sprite = art::explosionFrames(kind).front();
            sr->sortingOrder = kOrderExplosion;
            auto* an = o->addComponent<eng::Animator>();
            an->clips.push_back(art::explosionClip(kind));
            // The name is read back from the clip just added, so the default clip matches even if
            // the art module renames it.
            an->defaultClip = an->clips.back().name;
            o->addComponent<CsExplosion>()->n = kind - 1;
            return o;
          }};
}

// --- the panels ---

void buildReinforcePanel(GameObject* dock, CsGameManager* g) {
  eng::Image* panel = ui::panel(dock, "reinforcePanel", {0, CsGameManager::kPanelRestY}, {1040, 380}, 0);
  GameObject* p = panel->gameObject();
  label(p, "title", "강화", {-420, 150}, {200, 50}, 34, kGoldText)->bold = true;
  label(p, "hint", "버튼을 길게 누르면 연속으로 강화됩니다", {0, 150}, {560, 36}, kReadableText, kSoftText);
  closeIcon(p, "closeButton", {470, 148}, ui::op(g, "reinforceClose"));
  const char* icons[3] = {"attack", "crit", "critchance"};
  const char* names[3] = {"공격력", "치명타 피해", "치명타 확률"};
  const char* down[3] = {"reinforce_incPressDown", "reinforce_proPressDown", "reinforce_perPressDown"};
  const char* up[3] = {"reinforce_incPressUp", "reinforce_proPressUp", "reinforce_perPressUp"};
  g->reinforceTexts.resize(9);
  for (size_t i = 0; i < 3; ++i) {
    const float x = -330.0f + 330.0f * static_cast<float>(i);
    eng::Image* card = ui::panel(p, "card" + std::to_string(i), {x, -22}, {310, 290}, 1);
    card->raycastTarget = false;
    GameObject* c = card->gameObject();
    ui::image(c, "icon", {-100, 92}, {76, 76}, art::icon(icons[i]))->raycastTarget = false;
    label(c, "name", names[i], {40, 102}, {200, 34}, 24, kGoldText, eng::Align::Left)->bold = true;
    g->reinforceTexts[i] = label(c, idx("reinforceTexts", i), "", {0, 44}, {290, 34}, kReadableText, kWhite);
    g->reinforceTexts[i + 3] = label(c, idx("reinforceTexts", i + 3), "", {0, 6}, {290, 34}, kReadableText, kGreenText);
    eng::Button* buy = ui::button(c, idx("_reinforceButtons", i), {0, -76}, {240, 78}, 1, "", {}, 26);
    buy->onDown = ui::op(g, down[i]);
    buy->onUp = ui::op(g, up[i]);
    ui::image(buy->gameObject(), "icon", {-84, 0}, {44, 44}, art::icon("gold"))->raycastTarget = false;
    g->reinforceTexts[i + 6] = label(buy->gameObject(), idx("reinforceTexts", i + 6), "", {20, 0}, {170, 40}, 26,
                                     kWhite, eng::Align::Center);
    g->_reinforceButtons.emplace_back(buy);
  }
  p->setActive(false);
  g->reinforcePanel = p;
}

// What each aura does to a critical hit, as its row tells it.
const char* const kAuraEffects[5] = {"치명타 14% 확률\n피해 2배", "치명타 14% 확률\n피해 3배", "치명타 14% 확률\n피해 4배",
                                     "치명타 14% 확률\n피해 5배", "치명타 24% 확률\n피해 7배"};
const char* const kAuraEffectsShort[5] = {"14% 확률 피해 2배", "14% 확률 피해 3배", "14% 확률 피해 4배", "14% 확률 피해 5배",
                                          "24% 확률 피해 7배"};

void buildAuraPanel(GameObject* dock, CsGameManager* g) {
  eng::Image* panel = ui::panel(dock, "auraPanel", {0, CsGameManager::kPanelRestY}, {1040, 380}, 0);
  GameObject* p = panel->gameObject();
  auto* a = p->addComponent<CsAuraPanel>();
  a->csGame = g;
  a->planetCount = tuning::kAuraKills;
  label(p, "title", "오라", {-420, 150}, {200, 50}, 34, kGoldText)->bold = true;
  label(p, "hint", "행성을 많이 파괴하면 오라가 열립니다. 치명타가 더 강해집니다", {40, 150}, {700, 36}, kReadableText,
        kSoftText);
  closeIcon(p, "closeButton", {470, 148}, ui::op(g, "AuraClose"));
  // the wear buttons say which aura the record wears from the first showing on
  const Manager* manager = Manager::of(g->world());
  const int32_t worn = manager ? manager->user.putAura : 0;
  for (size_t i = 0; i < 5; ++i) {
    const float x = -404.0f + 202.0f * static_cast<float>(i);
    eng::Image* card = ui::panel(p, "auraCard" + std::to_string(i), {x, -22}, {190, 290}, 1);
    card->raycastTarget = false;
    GameObject* c = card->gameObject();
    label(c, "name", "오라 " + std::to_string(i + 1), {0, 118}, {170, 32}, kReadableText, kGoldText)->bold = true;
    eng::Image* pic = ui::image(c, idx("sprites", i), {0, 52}, {100, 100}, art::aura(static_cast<int>(i)), {0, 0, 0, 1});
    pic->raycastTarget = false;
    a->sprites.emplace_back(pic);
    a->oneLineText.emplace_back(
        ui::text(c, idx("oneLineText", i), std::string(kPlanetKindNames[i]) + " 파괴", {0, -14}, {180, 26}, 18, kSoftText)
            ->gameObject());
    a->twoLineText.emplace_back(
        ui::text(c, idx("twoLineText", i), kAuraEffectsShort[i], {0, -40}, {180, 26}, 15, kSoftText)->gameObject());
    GameObject* three = ui::text(c, idx("threeLineText", i), kAuraEffects[i], {0, -24}, {180, 50}, 18, kGreenText)->gameObject();
    three->setActive(false);
    a->threeLineText.emplace_back(three);
    a->texts.emplace_back(ui::text(c, idx("texts", i), "0 / 0", {0, -68}, {180, 26}, 17, kWhite));
    auto* bar = ui::node(c, idx("sliders", i), {0, -94}, {160, 16})->addComponent<eng::Slider>();
    bar->value = 0;
    a->sliders.emplace_back(bar);
    const std::string wearLabel = static_cast<int32_t>(i) + 1 == worn ? "착용중" : "착 용";
    eng::Button* wear = ui::button(c, idx("slidersButton", i), {0, -112}, {150, 46}, 1, "",
                                   ui::op(a, "putAura", std::to_string(i + 1)), 22, idx("puttexts", i));
    eng::Text* wearText = ui::labelOf(wear, idx("puttexts", i));
    wearText->text = wearLabel;
    a->puttexts.emplace_back(wearText);
    wear->gameObject()->setActive(false);
    a->slidersButton.emplace_back(wear->gameObject());
  }
  p->setActive(false);
  g->auraPanel = p;
}

void buildAchievementPanel(GameObject* parent, CsGameManager* g) {
  GameObject* d = dialog(parent, "achievementPanel", {940, 620}, "업적");
  label(d, "hint", "업적 하나마다 공격력이 10% 올라갑니다", {0, 222}, {700, 32}, kReadableText, kSoftText);
  closeIcon(d, "closeButton", {420, 262}, ui::op(g, "closePanel"));
  const Manager* manager = Manager::of(g->world());
  const std::array<int32_t, 19> th = manager ? manager->achievements : defaultAchievementThresholds();
  GameObject* view = ui::node(d, "list", {0, -40}, {880, 460});
  auto* scroll = view->addComponent<eng::ScrollRect>();
  ui::image(view, "listBack", {0, 0}, {880, 460}, nullptr, {0.02f, 0.04f, 0.12f, 0.5f})->cornerRadius = 10;
  GameObject* content = ui::node(view, "content", {0, 230}, {860, 20 * 104.0f});
  scroll->content = content;
  scroll->contentHeight = 20 * 104.0f + 8;
  for (size_t i = 0; i < 20; ++i) {
    const int n = static_cast<int>(i) + 1;
    eng::Image* row = ui::panel(content, idx("items", i), {0, -58.0f - 104.0f * static_cast<float>(i)}, {850, 96}, 0);
    row->raycastTarget = false;
    GameObject* r = row->gameObject();
    auto* item = r->addComponent<CsAchievementItem>();
    item->t = n <= 19 ? th[i] : 19;
    ui::image(r, "icon", {-378, 0}, {68, 68}, art::icon("achievement"))->raycastTarget = false;
    label(r, "name", achievementTitle(n, th), {-150, 18}, {400, 34}, 23, kWhite, eng::Align::Left)->bold = true;
    label(r, "reward", "공격력 +10%", {-150, -18}, {400, 30}, kReadableText, kGreenText, eng::Align::Left);
    auto* slider = ui::node(r, "slider", {170, 10}, {250, 18})->addComponent<eng::Slider>();
    item->slider = slider;
    // a gold item already done keeps its text and bar as made here: they show the
    // amount it asked for, reached
    const bool gold = CsAchievementItem::kindOf(static_cast<int32_t>(i)) == CsAchievementItem::Kind::Gold;
    if (gold) slider->value = 1;
    item->text = label(r, "text", gold ? eng::formatGrouped(item->t) : "0 / 0", {170, -20}, {260, 30}, kReadableText, kSoftText);
    GameObject* open = ui::node(r, "looks[0]", {365, 0}, {100, 60});
    ui::image(open, "badge", {0, 0}, {96, 44}, art::button(96, 44, 4))->raycastTarget = false;
    label(open, "caption", "진행중", {0, 0}, {90, 36}, kReadableText, kInkText)->bold = true;
    GameObject* done = ui::node(r, "looks[1]", {365, 0}, {100, 60});
    ui::image(done, "badge", {0, 0}, {96, 44}, art::button(96, 44, 2))->raycastTarget = false;
    ui::image(done, "check", {-30, 2}, {40, 40}, art::icon("check"))->raycastTarget = false;
    label(done, "caption", "달성", {14, 0}, {60, 36}, kReadableText, kWhite)->bold = true;
    done->setActive(false);
    item->looks = {open, done};
    g->items.emplace_back(item);
  }
  g->achievementPanel = d;
}

// The dimension shift at the record's level: the last one has no price.
bool lastDimension(eng::World& w) {
  const Manager* m = Manager::of(w);
  return m && field::dimShiftAt(m->user._dim, m->UserDimention).maxed;
}

// About how wide a line of the interface font is drawn, in canvas units: Hangul a
// full em, digits a little over half, commas, stops and spaces about a quarter.
float lineWidth(const eng::Text& t) {
  float em = 0;
  for (size_t i = 0; i < t.text.size();) {
    const auto c = static_cast<unsigned char>(t.text[i]);
    if (c < 0x80) {
      em += c >= '0' && c <= '9' ? 0.56f : c == ',' || c == '.' || c == ' ' ? 0.27f : 0.55f;
      ++i;
      continue;
    }
    // one letter of several bytes
    em += 0.92f;
    i += std::max<size_t>(1, eng::utf8Sequence(t.text, i));
  }
  return em * t.fontSize;
}

// The price line of the dimension panel: the coin stands just left of the price and
// the two are centred together, however long the price; the end message is no price
// and shows alone, centred.
class PriceLine : public eng::Component {
 public:
  static constexpr float kCoin = 40;
  static constexpr float kGap = 4;
  eng::Ref<eng::GameObject> coin;
  eng::Ref<eng::Text> text;
  void onEnable() override { follow(); }
  void update() override { follow(); }

 private:
  void follow() {
    GameObject* c = coin.get();
    eng::Text* t = text.get();
    if (!c || !t) return;
    const bool price = !t->text.empty() && !lastDimension(world());
    if (c->activeSelf() != price) c->setActive(price);
    GameObject* line = t->gameObject();
    if (!price) {
      t->align = eng::Align::Center;
      line->localPosition.x = 0;
      return;
    }
    const auto* box = line->getComponent<eng::RectTransform>();
    const float boxWidth = box ? box->size.x : 0;
    const float left = -(kCoin + kGap + std::min(lineWidth(*t), boxWidth)) * 0.5f;
    c->localPosition.x = left + kCoin * 0.5f;
    t->align = eng::Align::Left;
    line->localPosition.x = left + kCoin + kGap + boxWidth * 0.5f;
  }
};

void buildDimensionPanel(GameObject* parent, CsGameManager* g) {
  GameObject* d = dialog(parent, "dimentinPanel", {660, 420}, "차원이동", 1);
  closeIcon(d, "closeButton", {280, 160}, ui::op(g, "closePanel"));
  ui::image(d, "icon", {0, 78}, {96, 96}, art::icon("dimension"))->raycastTarget = false;
  label(d, "message", "다음 차원으로 이동하면\n행성을 파괴할 때 얻는 골드가 늘어납니다.", {0, -6}, {600, 80}, 23, kSoftText);
  GameObject* price = ui::node(d, "price", {0, -72}, {600, 44});
  eng::Image* coin = ui::image(price, "icon", {0, 0}, {PriceLine::kCoin, PriceLine::kCoin}, art::icon("gold"));
  coin->raycastTarget = false;
  g->_dimText = label(price, "_dimText", "", {0, 0}, {540, 40}, 26, kGoldText);
  auto* line = price->addComponent<PriceLine>();
  line->coin = coin->gameObject();
  line->text = g->_dimText;
  eng::Button* shift = ui::button(d, "_dim", {0, -150}, {280, 76}, 2, "차원이동", ui::op(g, "dimention"), 30);
  // after the last shift there is nothing left to buy: the button says so by its look
  // (a press still shows the end message)
  ui::looksDisabledWhile(shift, [&w = g->world()] { return lastDimension(w); });
  g->_dim = shift;
}

void buildDialogs(GameObject* parent, CsGameManager* g) {
  g->exitPanel = buildExitPanel(parent, g);

  cloudNotices(parent, g, g->panelList);

  g->PlanetPanel = notice(parent, g, "PlanetPanel", "행성던전", "보스 30마리를 모두 쓰러뜨리면\n행성던전이 열립니다.");

  buildSettingPanel(parent, g, PanelOwner::Field);
  buildStoryPanel(parent, g, PanelOwner::Field);
}

void buildTutorial(GameObject* parent, CsGameManager* g) {
  const char* const captions[art::kTutorialPages] = {
      "발사 버튼을 누르고 있으면 계속 발사합니다.\n손을 떼도 3초마다 자동으로 발사합니다.",
      "행성을 부수면 골드를 얻습니다.\n같은 행성을 많이 부수면 더 큰 행성이 나타납니다.",
      "골드로 공격력, 치명타 피해, 치명타 확률을 강화하세요.\n버튼을 길게 누르면 연속으로 강화됩니다.",
      "차원이동으로 골드를 더 얻고, 보스를 쓰러뜨려\n행성던전의 문을 여세요.",
  };
  GameObject* t = overlayCard(parent, "tutorial");
  t->addComponent<eng::Button>()->onClick = ui::op(g, "touchTutorial");
  for (int i = 0; i < art::kTutorialPages; ++i) {
    GameObject* pg = overlayPage(t, idx("tutorials", static_cast<size_t>(i)), art::tutorialPage(i), captions[i]);
    // the page count sits inside the picture's frame, clear of its cut corner
    label(pg, "page", std::to_string(i + 1) + " / " + std::to_string(art::kTutorialPages), {320, 256}, {80, 32}, 22,
          kSoftText);
    if (i != 0) pg->setActive(false);
    g->tutorials.emplace_back(pg);
  }
  t->setActive(false);
  g->tutorial = t;
}

// --- the head-up display ---

void buildHud(GameObject* c, CsGameManager* g) {
  // portrait and the three currencies
  eng::Image* portrait = ui::image(c, "avata", {-580, 302}, {100, 100}, art::avatarPortrait(0));
  portrait->raycastTarget = false;
  for (int i = 0; i < art::kAvatars; ++i) g->avataSprites.push_back(art::avatarPortrait(i));
  g->avata = portrait;
  g->goldText = currency(c, "goldText", {-395, 322}, 250, "gold");
  g->skinText = currency(c, "skinText", {-135, 322}, 220, "skin");
  g->stoneText = currency(c, "stoneText", {100, 322}, 220, "stone");

  // the dimension line opens the dimension panel
  eng::Button* dimButton = ui::button(c, "dimensionButton", {-395, 262}, {250, 60}, 2, "", ui::op(g, "openPanel", "dimentinPanel"));
  ui::image(dimButton->gameObject(), "icon", {-100, 0}, {46, 46}, art::icon("dimension"))->raycastTarget = false;
  // dark ink on the gold button: white letters there stood at under 2 : 1
  g->dimText = label(dimButton->gameObject(), "dimText", "", {24, 0}, {190, 56}, 18, kInkText);
  g->dimText->bold = true;

  // the three buff marks: touch-press and pierce, attack x7, gold x7
  buffMarks(c, {-604, 212}, g->buffMarks);

  // top right: the story, the stone video and the settings, far enough apart that a
  // thumb's touch area of each (48 CSS px on a small phone) fits between the others
  eng::Button* stoneAd = stoneVideoButton(c, g);
  ui::iconButton(c, "settingButton", {596, 318}, 66, "settings", ui::op(g, "openPanel", "settingPanel"));
  eng::Button* story = ui::iconButton(c, "storyButton", {416, 318}, 66, "story", ui::op(g, "openPanel", "storyPanel"));
  ui::iconButton(c, "helpButton", {-598, 136}, 52, "help", ui::op(g, "openPanel", "helpPanel"));
  label(story->gameObject(), "caption", "이야기", {0, -40}, {90, 26}, kReadableText, kSoftText);

  // right column
  menuButton(c, "reinforceButton", {596, 218}, "attack", "강화", ui::op(g, "reinforceOpen"));
  menuButton(c, "auraButton", {596, 112}, "aura", "오라", ui::op(g, "AuraOpen"));
  menuButton(c, "achievementButton", {596, 6}, "achievement", "업적", ui::op(g, "openPanel", "achievementPanel"));
  menuButton(c, "wardrobeButton", {596, -100}, "wardrobe", "옷장", ui::op(g, "LoadScene", "Avata"));

  // bottom row: dungeons and the buff videos
  eng::Button* boss = ui::button(c, "bossRoom", {-262, -318}, {170, 62}, 3, "", ui::op(g, "LoadScene", "Boss"));
  ui::image(boss->gameObject(), "icon", {-58, 0}, {44, 44}, art::icon("boss"))->raycastTarget = false;
  g->bossText = label(boss->gameObject(), "bossText", "보스던전", {20, 0}, {120, 50}, kReadableText, kWhite);
  g->bossRoom = boss;
  eng::Button* dungeon = ui::button(c, "dButton", {-84, -318}, {170, 62}, 1, "", ui::op(g, "PlanetScene"));
  ui::image(dungeon->gameObject(), "icon", {-58, 0}, {44, 44}, art::icon("dungeon"))->raycastTarget = false;
  g->dtext = label(dungeon->gameObject(), "dtext", "행성던전", {20, 0}, {120, 50}, kReadableText, kWhite);
  // shut until every boss is beaten: greyed, with a lock on its door; a press still
  // tells how it opens
  eng::Image* lock = ui::image(dungeon->gameObject(), "lock", {-44, -12}, {30, 30}, art::icon("lock"));
  lock->raycastTarget = false;
  ui::looksDisabledWhile(
      dungeon,
      [&w = g->world()] {
        const Manager* m = Manager::of(w);
        return !m || !field::planetDungeonOpen(m->user.bossCount);
      },
      lock->gameObject());
  g->dButton = dungeon;
  buffVideoButtons(c, g, 112, g->AdsTexts, g->AdsButtons);
  g->AdsButtons.emplace_back(stoneAd);

  // the fire control: press starts hold fire, release stops it
  fireButton(c, g);
}

// Where the field's numbers may be drawn: below the top bar and the buff marks, above
// the bottom row, left of the right column and the fire button.
constexpr eng::RectTransform::Box kFieldNumberArea{-462, -280, 464, 226};

// Floating numbers live in their own layer under the buttons.
void buildNumbers(eng::World& w, CsGameManager* g) {
  GameObject* c = ui::canvas(w, "hudCanvas", 0);
  GameObject* form = ui::node(c, "hudform", {0, 0}, {1280, 720});
  floatingNumbers(form, [g](CsFont& f) { f.csGame = g; });
  g->hudform = form;
  g->parentRectTrans = form;
  g->hudSpread = kNumberSpread;
  g->hudRows = kNumberRows;
  g->hudArea = kFieldNumberArea;
}

// --- the world ---

void buildWorld(eng::World& w, CsGameManager* g) {
  GameObject* bg = w.createObject("background");
  auto* bgr = bg->addComponent<eng::SpriteRenderer>();
  bgr->sprite = art::background(art::kBackdropField);
  bgr->sortingOrder = kOrderBackdrop;

  auraRings(w, kHome, kOrderAura, g->auras);

  GameObject* home = w.createObject("planetSprite");
  home->localPosition = kHome;
  auto* hr = home->addComponent<eng::SpriteRenderer>();
  hr->sprite = art::homePlanet(1);
  hr->sortingOrder = kOrderHome;
  auto* earth = home->addComponent<CsEarth>();
  earth->spriteRenderer = hr;
  earth->sprites = {art::homePlanet(0), art::homePlanet(1)};
  g->planetSprite = home;
  for (int i = 0; i < art::kBurns; ++i) {
    GameObject* b = w.createObject(idx("spr", static_cast<size_t>(i)));
    b->localPosition = kHome;
    auto* sr = b->addComponent<eng::SpriteRenderer>();
    sr->sprite = art::burn(i);
    sr->sortingOrder = kOrderBurn;
    b->setActive(false);
    g->spr.emplace_back(sr);
  }

  // muzzles at the avatar's gun; shots aim at the spawn points
  const Vec3 feet{kHome.x + 0.35f, kHome.y + art::homePlanetRadius(), 0};
  const Vec3 muzzles[3] = {{feet.x + 0.62f, feet.y + 0.62f, 0}, {feet.x + 0.7f, feet.y + 0.5f, 0},
                           {feet.x + 0.55f, feet.y + 0.74f, 0}};
  places(w, "bulletPoints", muzzles, g->bulletPoints);
  // planets appear in the open sky at the upper right, below the top bar and left of
  // the right column, where the shots aimed at them reach: however strong the attack,
  // a planet is seen from its first frame, and a kill at its very entry happens in
  // view, clear of the head-up display. The points lie on one ray from the gun, so
  // that every shot crosses each of them and a planet is hit as soon as it comes.
  const Vec3 gun{(muzzles[0].x + muzzles[1].x + muzzles[2].x) / 3, (muzzles[0].y + muzzles[1].y + muzzles[2].y) / 3, 0};
  constexpr float kRaySlope = 0.42f;
  Vec3 spawns[7];
  for (size_t i = 0; i < 7; ++i) {
    // nearest first, half a unit apart
    const float x = 3.2f + 0.5f * static_cast<float>(i);
    spawns[i] = {x, gun.y + kRaySlope * (x - gun.x), 0};
  }
  places(w, "spawnPoints", spawns, g->spawnPoints);
  // and head for the home planet's upper side, high enough over the bottom row that
  // the largest planet passes it whole
  const Vec3 recalls[4] = {{-6.5f, -3.5f, 0}, {-6.9f, -3.7f, 0}, {-6.2f, -3.55f, 0}, {-7.1f, -3.4f, 0}};
  places(w, "recallPoints", recalls, g->recallPoints);

  // parents of the pools
  g->planet_1 = w.createObject("planet_1");
  g->planet_2 = w.createObject("planet_2");
  g->planet_3 = w.createObject("planet_3");
  g->planet_4 = w.createObject("planet_4");
  g->planet_5 = w.createObject("planet_5");
  g->explosionform = w.createObject("explosionform");
  g->effectform = w.createObject("effectform");
  g->bulletform = w.createObject("bulletform");

  for (int k = 1; k <= 5; ++k) {
    g->planets[static_cast<size_t>(k - 1)] = planetTemplate(k);
    g->explosions[static_cast<size_t>(k - 1)] = explosionTemplate(k);
  }
  g->effect = effectTemplate(kOrderSpark);
  // the avatar stands on top of the home planet, facing the field
  const Vec3 standing{kHome.x + 0.35f, kHome.y + art::homePlanetRadius() + 0.58f, 0};
  for (int i = 0; i < art::kAvatars; ++i) g->players.push_back(avatarTemplate(i, standing));
  for (int i = 0; i < art::kBulletSkins; ++i) g->bullests.push_back(bulletTemplate(i, {.mask = kPlanetLayer}));
}

}  // namespace

// The controller is created first because every builder below writes its objects into it. The
// canvases are stacked by number: floating numbers at 0, the display at 1, panels at 5, and the
// tutorial and loading indicators at 9 above everything.
void buildGame(eng::World& w) {
  GameObject* ctlObject = w.createObject("CsGameManager");
  auto* g = ctlObject->addComponent<CsGameManager>();
  g->eventSystem = w.createObject("eventSystem")->addComponent<eng::EventSystem>();

  buildWorld(w, g);
  buildNumbers(w, g);

  GameObject* hud = ui::canvas(w, "canvas", 1);
  buildHud(hud, g);

  // the slide-in panels rest below the screen inside their dock
  GameObject* panels = ui::canvas(w, "panelCanvas", 5);
  // Only the upgrade and aura panels go into the dock, since they slide; the dialogs hang directly
  // from the panel canvas.
  GameObject* dock = slideDock(panels);
  buildReinforcePanel(dock, g);
  buildAuraPanel(dock, g);
  buildDimensionPanel(panels, g);
  buildAchievementPanel(panels, g);
  buildDialogs(panels, g);

  GameObject* top = ui::canvas(w, "overlayCanvas", 9);
  buildTutorial(top, g);
  g->aloading = loadingOverlay(top, "aloading", "옷장으로 이동하는 중...");
  g->bloading = loadingOverlay(top, "bloading", "불러오는 중...");
  g->adsloading = loadingOverlay(top, "adsloading", "잠시만 기다려 주세요...");
}

}  // namespace scenes
