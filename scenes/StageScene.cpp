// The stage, scene "Stage": the alien backdrop, the avatar on its rock with the
// orbiting pets, the monster with its health bar and burst effects, the templates of
// avatars, projectiles and hit sparks, the head-up display, the pet, relic,
// settings and story panels, the dialogs, the opening, the ending and the loading
// overlays, all wired to the stage's controller.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "combat/CsFont.h"
#include "combat/Tuning.h"
#include "core/Manager.h"
#include "engine/Animation.h"
#include "engine/Format.h"
#include "engine/Physics.h"
#include "scenes/Art.h"
#include "scenes/Music.h"
#include "scenes/PlayKit.h"
#include "scenes/Scenes.h"
#include "scenes/SettingsPanels.h"
#include "scenes/UiKit.h"
#include "stage/CsRelicItem.h"
#include "stage/CsStageManager.h"
#include "stage/CsStageMonster.h"

namespace scenes {

namespace {

using namespace kit;

constexpr uint32_t kMonsterLayer = kTargetLayer;

// World sorting orders, back to front.
constexpr int kOrderRock = 1;
constexpr int kOrderAura = 2;
constexpr int kOrderMonster = 3;
constexpr int kOrderPet = 5;
constexpr int kOrderBurst = 8;
constexpr int kOrderSpark = 9;

// World and canvas: the view is 10 units high on a 720 pixel canvas.
constexpr float kCanvasPerUnit = 72.0f;
// Where the monster stands, and where the pets circle (about the avatar's body).
constexpr Vec3 kMonsterAt{3.4f, -0.45f, 0};
constexpr Vec3 kPetCentre{-3.05f, -2.2f, 0};
constexpr float kPetOrbit = 1.35f;

const char* const kPetNames[3] = {"전투 펫", "사냥 펫", "수집 펫"};

// A burst of the last monster: its animation hides it at its end, so that the next
// round of bursts plays it again.
class BurstOff : public eng::Component {
 public:
  BurstOff() {
    bindOp("OnSetActive", [this](std::string_view) { gameObject()->setActive(false); });
  }
};

// The part of a sprite that its shapes cover, in world units about its centre
// (soft lights and speckles left out): where a monster's body really is.
struct Extent {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
Extent bodyExtent(const eng::Sprite& s) {
  if (!s) return {-0.5f, -0.5f, 0.5f, 0.5f};
  bool any = false;
  Extent e;
  auto add = [&](float x, float y) {
    if (!any) {
      e = {x, y, x, y};
      any = true;
    }
    e.x0 = std::min(e.x0, x);
    e.y0 = std::min(e.y0, y);
    e.x1 = std::max(e.x1, x);
    e.y1 = std::max(e.y1, y);
  };
  for (const eng::Shape& sh : s->shapes) {
    switch (sh.kind) {
      case eng::ShapeKind::Glow:
      case eng::ShapeKind::Noise:
      case eng::ShapeKind::Stars: break;
      case eng::ShapeKind::Ellipse:
        add(sh.x - sh.w, sh.y - sh.h);
        add(sh.x + sh.w, sh.y + sh.h);
        break;
      case eng::ShapeKind::Rect:
        add(sh.x - sh.w * 0.5f, sh.y - sh.h * 0.5f);
        add(sh.x + sh.w * 0.5f, sh.y + sh.h * 0.5f);
        break;
      case eng::ShapeKind::Polygon:
      case eng::ShapeKind::Polyline:
        for (const Vec2& p : sh.points) add(p.x, p.y);
        break;
      default:
        add(sh.x - sh.r, sh.y - sh.r);
        add(sh.x + sh.r, sh.y + sh.r);
        break;
    }
  }
  if (!any) return {-0.5f, -0.5f, 0.5f, 0.5f};
  // shapes may reach past the picture; the picture's edge is the limit
  const float hw = static_cast<float>(s->width) * 0.5f, hh = static_cast<float>(s->height) * 0.5f;
  const float u = s->pixelsPerUnit;
  return {std::max(e.x0, -hw) / u, std::max(e.y0, -hh) / u, std::min(e.x1, hw) / u, std::min(e.y1, hh) / u};
}

// --- templates ---

// The last monster's burst, played once and hidden.
const eng::AnimClip& burstClip() {
  static const eng::AnimClip clip = art::frameClip("burst", art::bossBurstFrames(), 0.08f, "OnSetActive");
  return clip;
}

// --- interface helpers ---

// A binding that runs two operations of the controller in turn.
eng::Binding both(CsStageManager* s, std::string first, std::string firstArg, std::string second,
                  std::string secondArg = {}) {
  eng::Binding b;
  const eng::Ref<CsStageManager> ref(s);
  b.fn = [ref, first, firstArg, second, secondArg] {
    if (CsStageManager* p = ref.get()) {
      p->invoke(first, firstArg);
      p->invoke(second, secondArg);
    }
  };
  return b;
}

// --- the panels ---

void buildPetPanel(GameObject* dock, CsStageManager* s) {
  // wide enough to the left to cover the way back to the field whole, and clear of
  // the fire control on the right: no button shows half under it
  eng::Image* panel = ui::panel(dock, "PatPanel", {-88, CsStageManager::kPanelRestY}, {1096, 380}, 0);
  GameObject* p = panel->gameObject();
  label(p, "title", "펫", {-420, 150}, {200, 50}, 34, kGoldText)->bold = true;
  label(p, "hint", "버튼을 길게 누르면 연속으로 구매합니다", {0, 150}, {560, 36}, 20, kSoftText);
  closeIcon(p, "closeButton", {470, 148}, ui::op(s, "PatClose"));
  const char* currencyIcon[3] = {"skin", "stone", "stone"};
  const std::array<std::array<eng::Sprite, 6>*, 3> looks{&s->Pat1_spr, &s->Pat2_spr, &s->Pat3_spr};
  for (size_t i = 0; i < 3; ++i) {
    for (int band = 0; band < art::kPetBands; ++band)
      (*looks[i])[static_cast<size_t>(band)] = art::pet(static_cast<int>(i), band);
    const float x = -330.0f + 330.0f * static_cast<float>(i);
    eng::Image* card = ui::panel(p, "card" + std::to_string(i), {x, -22}, {310, 290}, 1);
    card->raycastTarget = false;
    GameObject* c = card->gameObject();
    label(c, "name", kPetNames[i], {0, 116}, {280, 34}, 24, {0.35f, 0.16f, 0, 1})->bold = true;
    eng::Image* pic = ui::image(c, idx("PatImage", i), {-78, 12}, {128, 128}, art::pet(static_cast<int>(i), 0));
    pic->raycastTarget = false;
    s->PatImage[i] = pic;
    s->PatLvText[i] = label(c, idx("PatLvText", i), "Lv.0", {62, 52}, {170, 34}, 26, kWhite);
    s->PatLvText[i]->bold = true;
    s->PatAbilityText[i] = label(c, idx("PatAbilityText", i), "", {62, -4}, {170, 60}, 19, kGreenText);
    const std::string n = std::to_string(i + 1);
    eng::Button* buy = ui::button(c, idx("PatButton", i), {0, -100}, {240, 70}, 1, "", {}, 26);
    // a tap buys one level at once, holding repeats every 0.1 s
    buy->onDown = both(s, "Pat" + n + "_Buy", {}, "Pat" + n + "_pressDown");
    buy->onUp = ui::op(s, "Pat" + n + "_pressUP");
    ui::image(buy->gameObject(), "icon", {-84, 0}, {44, 44}, art::icon(currencyIcon[i]))->raycastTarget = false;
    s->PatPriceText[i] =
        label(buy->gameObject(), idx("PatPriceText", i), "", {20, 0}, {170, 40}, 26, kWhite, eng::Align::Center);
    s->PatButton[i] = buy;
  }
  p->setActive(false);
  s->PatPanel = p;
}

void buildRelicPanel(GameObject* parent, CsStageManager* s, const CsStageMonster* monster) {
  GameObject* d = dialog(parent, "relicPanel", {980, 560}, "유물");
  label(d, "hint", "백 번째 스테이지를 처음 클리어할 때마다 유물을 얻습니다", {0, 196}, {820, 32}, 20, kSoftText);
  closeIcon(d, "closeButton", {440, 232}, ui::op(s, "closePanel"));
  for (size_t i = 0; i < tuning::kRelics; ++i) {
    const float x = -372.0f + 186.0f * static_cast<float>(i % 5);
    const float y = i < 5 ? 70.0f : -150.0f;
    eng::Image* cell = ui::panel(d, idx("relics", i), {x, y}, {172, 206}, 1);
    cell->raycastTarget = false;
    GameObject* c = cell->gameObject();
    eng::Image* img = ui::image(c, "image", {0, 40}, {96, 96}, art::relic(static_cast<int>(i)), {0, 0, 0, 1});
    img->raycastTarget = false;
    eng::Text* t = label(c, "Text", "", {0, -58}, {166, 70}, 18, kWhite);
    auto* item = c->addComponent<CsRelicItem>();
    item->index = static_cast<int32_t>(i) + 1;
    item->image = img;
    item->Text = t->gameObject();
    item->get = "유물 " + std::to_string(i + 1) + "\n공격력 +" + std::to_string(monster->PelicPower[i]) + "%";
    item->set = "스테이지 " + eng::formatGrouped(static_cast<int64_t>(i + 1) * tuning::kStagesPerRelic);
  }
}

void buildDialogs(GameObject* parent, CsStageManager* s) {
  s->exitPanel = buildExitPanel(parent, s);
  // a rebirth costs a great deal of gold and the whole climb: asked first, told after
  GameObject* ask = dialog(parent, "reinPanel", {680, 400}, "환생", 3);
  s->reinQuestion = label(ask, "message", "", {0, 30}, {620, 150}, 26);
  ui::button(ask, "confirmButton", {-125, -128}, {220, 70}, 3, "환생", ui::op(s, "Rein"), 28);
  ui::button(ask, "cancelButton", {125, -128}, {220, 70}, 4, "취소", ui::op(s, "closePanel"), 28);
  s->reinPanel = ask;
  GameObject* paid = notice(parent, s, "reinPaidPanel", "환생 완료", "");
  if (GameObject* message = paid->find("message")) s->reinPaidText = message->getComponent<eng::Text>();
  s->reinPaidPanel = paid;
  cloudNotices(parent, s, s->panelList);
  buildSettingPanel(parent, s, PanelOwner::Stage);
  buildStoryPanel(parent, s, PanelOwner::Stage);
}

void buildOpening(GameObject* parent, CsStageManager* s) {
  GameObject* o = overlayCard(parent, "openingObject");
  o->addComponent<eng::Button>()->onClick = ui::op(s, "openingEnd");
  overlayPage(o, "page", art::storyPage(1),
              "행성던전에 들어왔습니다. 1001개의 스테이지마다 몬스터가 기다립니다.\n"
              "몬스터를 쓰러뜨려 가죽을 모으고, 펫을 키우고, 백 번째 스테이지마다 유물을 얻으세요.",
              22);
  o->setActive(false);
  s->openingObject = o;
}

// The ending theme plays from the last kill for as long as the ending shows; the
// stage's own track comes back when the stage starts again.
class EndingMusic : public eng::Component {
 public:
  // the stage's start plays its own track before the credits show
  void onEnable() override {
    if (Manager* m = Manager::of(world())) m->bgmPlay(music::kTrackEnding);
  }
};

// How the credits move: two pictures take turns, cross-fading, and slowly breathe
// in and out; the credit lines rise through the band one after another.
constexpr float kPictureSeconds = 9.0f;
constexpr float kFadeSeconds = 1.6f;
constexpr float kLineSeconds = 4.0f;
constexpr float kLineFade = 0.6f;
constexpr float kLineRise = 14.0f;
constexpr float kDrift = 0.04f;

class CreditsRoll : public eng::Component {
 public:
  // the two pictures, the later one drawn over the first
  eng::Ref<eng::Image> bottom, top;
  eng::Ref<eng::Text> line;
  float lineY = 0;

  void onEnable() override {
    t_ = 0;
    lines_ = {"1001개의 스테이지를 모두 클리어했습니다. 평화가 돌아왔습니다!"};
    if (const Manager* m = Manager::of(world())) {
      const userInfo& u = m->user;
      const int64_t planets = u.tPlanet1 + u.tPlanet2 + u.tPlanet3 + u.tPlanet4 + u.tPlanet5;
      lines_.push_back("쓰러뜨린 보스 " + eng::formatGrouped(u.bossCount) + "마리 · 모은 유물 " +
                       eng::formatGrouped(u.Relic) + "개 · 부순 행성 " + eng::formatGrouped(planets) + "개");
    }
    lines_.push_back("작은 행성의 마지막 수호자, 당신의 이야기였습니다.");
    lines_.push_back("만든 이들: 플래닛 아이들 팀 · 음악과 그림은 모두 게임이 직접 빚었습니다.");
    lines_.push_back("함께해 주셔서 감사합니다!");
    apply();
  }
  void update() override {
    t_ += world().deltaTime();
    apply();
  }

 private:
  void apply() {
    // the top picture comes up over the one beneath for the last seconds of the
    // lower one's turn and goes again at the end of its own; both breathe slowly
    const float cycle = 2 * kPictureSeconds;
    const float at = std::fmod(t_, cycle);
    const bool topsTurn = at >= kPictureSeconds;
    const float in = topsTurn ? at - kPictureSeconds : at;
    const float blend = std::clamp((in - (kPictureSeconds - kFadeSeconds)) / kFadeSeconds, 0.0f, 1.0f);
    const float grow = 1.0f + kDrift * 0.5f * (1.0f - std::cos(6.2831853f * t_ / cycle));
    if (eng::Image* img = bottom.get()) img->gameObject()->localScale = {grow, grow, 1};
    if (eng::Image* img = top.get()) {
      img->color.a = topsTurn ? 1.0f - blend : blend;
      img->gameObject()->localScale = {grow, grow, 1};
      img->gameObject()->setActive(img->color.a > 0.0f);
    }
    eng::Text* t = line.get();
    if (!t || lines_.empty()) return;
    const size_t k = static_cast<size_t>(t_ / kLineSeconds) % lines_.size();
    const float shown = std::fmod(t_, kLineSeconds);
    const float a = std::clamp(std::min(shown, kLineSeconds - shown) / kLineFade, 0.0f, 1.0f);
    if (t->text != lines_[k]) t->text = lines_[k];
    t->color.a = a;
    t->gameObject()->localPosition.y = lineY - kLineRise * 0.5f + kLineRise * (shown / kLineSeconds);
  }

  float t_ = 0;
  std::vector<std::string> lines_;
};

void buildEnding(GameObject* parent, CsStageManager* s) {
  GameObject* e = ui::node(parent, "endPan", {0, 0}, {1280, 720});
  e->addComponent<EndingMusic>();
  eng::Image* veil = ui::image(e, "veil", {0, 0}, {1280, 720}, nullptr, {0, 0, 0, 0.25f});
  veil->cornerRadius = 0;
  eng::Text* banner = label(e, "banner", "마지막 몬스터를 쓰러뜨렸습니다!", {0, 250}, {1000, 70}, 44, kGoldText);
  banner->bold = true;
  banner->outline = true;
  banner->outlineColor = {0.3f, 0.12f, 0, 1};

  // the credits: the trophies and relics of the whole climb and the peace that
  // follows, each framed clear of the band below; a closing line that rolls through
  // the band and the end button, which pays once the sinking is over
  GameObject* credits = ui::node(e, "endingcredit", {0, 0}, {1280, 720});
  auto* roll = credits->addComponent<CreditsRoll>();
  GameObject* show = ui::node(credits, "pictures", {0, 0}, {1280, 720});
  for (int i : {2, 1}) {
    eng::Image* pic = ui::image(show, "picture", {0, 0}, {1280, 720}, art::endingPicture(i));
    pic->raycastTarget = false;
    pic->cornerRadius = 0;
    (i == 2 ? roll->bottom : roll->top) = pic;
  }
  eng::Image* band = ui::image(credits, "band", {0, -262}, {1280, 196}, nullptr, {0.02f, 0.02f, 0.08f, 0.8f});
  band->raycastTarget = false;
  band->cornerRadius = 0;
  eng::Text* title = label(credits, "title", "플래닛 아이들", {0, -190}, {700, 52}, 40, kGoldText);
  title->bold = true;
  eng::Text* thanks = label(credits, "thanks", "", {0, -234}, {1200, 34}, 23);
  roll->line = thanks;
  roll->lineY = -234;
  eng::Button* end = ui::button(credits, "endButton", {0, -306}, {360, 72}, 2, "강화석 500개 받기", ui::op(s, "GameEnd"), 28);
  end->interactable = false;
  s->endButton = end;
  credits->setActive(false);
  s->endingcredit = credits;

  e->setActive(false);
  s->endPan = e;
}

// --- the head-up display ---

void buildHud(GameObject* c, CsStageManager* s) {
  s->goldText = currency(c, "goldText", {-505, 322}, 250, "gold");
  s->skinText = currency(c, "skinText", {-245, 322}, 220, "skin");
  s->stoneText = currency(c, "stoneText", {-10, 322}, 220, "stone");

  eng::Image* banner = ui::image(c, "stageBanner", {268, 322}, {300, 56}, art::button(300, 56, 2));
  banner->raycastTarget = false;
  label(banner->gameObject(), "caption", "스테이지", {-96, 0}, {100, 40}, 20, {0.45f, 0.2f, 0, 1})->bold = true;
  s->stageText = label(banner->gameObject(), "stageText", "1 / 1001", {40, 0}, {190, 48}, 28, kWhite);
  s->stageText->bold = true;

  // the buff row; its place follows the worn avatar
  GameObject* row = ui::node(c, "buffRow", {-360, 250}, {10, 10});
  GameObject* buffs = ui::node(row, "Buffform", {CsStageManager::kBuffRow.x, CsStageManager::kBuffRow.y}, {170, 56});
  buffMarks(buffs, {0, 0}, s->buffMarks);
  s->Buffform = buffs;

  // top right: the stone video and the settings
  eng::Button* stoneAd = stoneVideoButton(c, s);
  ui::iconButton(c, "settingButton", {596, 318}, 66, "settings", ui::op(s, "openPanel", "settingPanel"));
  ui::iconButton(c, "helpButton", {-598, 136}, 52, "help", ui::op(s, "openPanel", "helpPanel"));

  // right column
  menuButton(c, "petButton", {596, 218}, "pet", "펫", ui::op(s, "PatOpen"));
  eng::Button* relic = menuButton(c, "relicButton", {596, 112}, "lock", "유물", ui::op(s, "openPanel", "relicPanel"));
  if (auto* img = relic->gameObject()->find("icon")) {
    if (auto* im = img->getComponent<eng::Image>()) im->sprite = art::relic(0);
  }
  menuButton(c, "storyButton", {596, 6}, "story", "이야기", ui::op(s, "openPanel", "storyPanel"));
  menuButton(c, "wardrobeButton", {596, -100}, "wardrobe", "옷장", ui::op(s, "LoadScene", "Avata"));

  // bottom row: back to the field, the rebirth and the buff videos
  eng::Button* back = ui::button(c, "dButton", {-518, -318}, {200, 62}, 1, "", both(s, "D1", {}, "LoadScene", "Game"));
  ui::image(back->gameObject(), "icon", {-70, 0}, {44, 44}, art::icon("home"))->raycastTarget = false;
  s->dtext = label(back->gameObject(), "dtext", "무한던전", {20, 0}, {140, 50}, 21, kWhite);
  s->dButton = back;

  eng::Button* rein = ui::button(c, "ReinButton", {-296, -318}, {230, 66}, 3, "", ui::op(s, "ReinAsk"));
  label(rein->gameObject(), "caption", "환생 (" + eng::formatGrouped(s->ReinGold) + " 골드)", {0, 12}, {220, 30}, 18,
        kWhite)
      ->bold = true;
  s->ReinText = label(rein->gameObject(), "ReinText", "(강화석 0개 지급)", {0, -14}, {220, 26}, 16, kGoldText);
  s->ReinButton = rein;

  buffVideoButtons(c, s, -52, s->AdsTexts, s->AdsButtons);
  s->AdsButtons.emplace_back(stoneAd);

  // the fire control: press starts hold fire, release stops it
  fireButton(c, s);
}

// The rows of the hit numbers: the centre of the top one, how far apart, how many.
constexpr Vec2 kStageNumberColumn{-88, 236};
constexpr float kStageNumberStep = 58;
constexpr int kStageNumberRows = 5;

// Floating numbers and the monster's health bar share one layer under the buttons,
// so that the bar's local position is also a place for a number.
void buildNumbers(eng::World& w, CsStageManager* s, CsStageMonster* m) {
  GameObject* c = ui::canvas(w, "hudCanvas", 0);
  GameObject* form = ui::node(c, "hudform", {0, 0}, {1280, 720});

  GameObject* bar = ui::node(form, "slider", {0, 0}, {300, 22});
  auto* sl = bar->addComponent<eng::Slider>();
  sl->value = 1;
  sl->fillColor = {0.95f, 0.25f, 0.3f, 1};
  m->slider = sl;
  GameObject* heal = ui::node(bar, "HpHud", {0, 0}, {300, 40});
  for (int i = 0; i < 3; ++i) {
    eng::Text* t = ui::text(heal, "healText", "", {0, 0}, {240, 40}, 26, kGreenText);
    t->bold = true;
    t->outline = true;
    t->outlineColor = {0, 0.2f, 0, 1};
    t->gameObject()->setActive(false);
  }
  m->hudform = heal;

  floatingNumbers(form, [s](CsFont& f) { f.csStage = s; });
  s->hudform = form;
  s->parentRectTrans = form;
  s->hudSpread = kNumberSpread;
  s->hudRows = kNumberRows;
  // the hits go to a column of rows in the open sky left of the monster, above the
  // shots: the monster and its bar stay in sight under held fire, and every number
  // shown has a row of its own to be read in; when all rows are taken a hit shows none
  for (int i = 0; i < kStageNumberRows; ++i)
    s->hudSlots.push_back({kStageNumberColumn.x, kStageNumberColumn.y - kStageNumberStep * static_cast<float>(i)});
}

// --- the world ---

CsStageMonster* buildMonster(eng::World& w, CsStageManager* s) {
  GameObject* o = w.createObject("csMonster");
  o->localPosition = kMonsterAt;
  auto* m = o->addComponent<CsStageMonster>();
  m->csStage = s;
  auto* box = o->addComponent<eng::Collider>();
  box->shape = eng::Collider::Shape::Box;
  box->layer = kMonsterLayer;
  box->mask = kBulletLayer;
  m->box = box;
  GameObject* mon = w.createObject("mon", o);
  auto* sr = mon->addComponent<eng::SpriteRenderer>();
  sr->sprite = art::monster(0);
  sr->sortingOrder = kOrderMonster;
  m->mon = mon;
  m->spr = sr;
  m->shake_default = 0.12f;
  // the picture, the health bar above its head and a box a little inside its outline
  for (size_t k = 0; k < tuning::kMonsterGroups; ++k) {
    m->MonsterSpr[k] = art::monster(static_cast<int>(k));
    const Extent body = bodyExtent(m->MonsterSpr[k]);
    m->BoxPos[k] = {(body.x0 + body.x1) * 0.5f, (body.y0 + body.y1) * 0.5f, 0};
    m->BoxSize[k] = {(body.x1 - body.x0) * 0.85f, (body.y1 - body.y0) * 0.85f, 0};
    m->MonsterVetor[k] = {kMonsterAt.x * kCanvasPerUnit, (kMonsterAt.y + body.y1) * kCanvasPerUnit + 26.0f, 0};
  }

  // bursts scattered over the body; they join the monster when the scene starts
  GameObject* form = w.createObject("effectform");
  form->localPosition = kMonsterAt;
  const Vec2 offsets[8] = {{-0.7f, 0.5f}, {0.6f, 0.8f}, {0.1f, -0.3f}, {-0.5f, -0.8f},
                           {0.8f, -0.2f}, {-0.1f, 1.0f}, {0.5f, 0.2f}, {-0.9f, 0.0f}};
  for (size_t i = 0; i < 8; ++i) {
    GameObject* b = w.createObject(idx("effects", i), form);
    b->localPosition = {offsets[i].x, offsets[i].y, 0};
    b->localScale = {0.8f, 0.8f, 1};
    auto* br = b->addComponent<eng::SpriteRenderer>();
    br->sprite = art::bossBurstFrames().front();
    br->sortingOrder = kOrderBurst;
    auto* an = b->addComponent<eng::Animator>();
    an->clips.push_back(burstClip());
    an->defaultClip = burstClip().name;
    b->addComponent<BurstOff>();
    b->setActive(false);
  }
  m->effectform = form;

  // the burst of an ordinary kill, over the body that fell
  static const eng::AnimClip kill = art::frameClip("kill", art::bossBurstFrames(), 0.05f, "OnSetActive", 1.1f, 0.15f);
  for (size_t i = 0; i < 3; ++i) {
    GameObject* b = w.createObject(idx("killBursts", i), o);
    auto* br = b->addComponent<eng::SpriteRenderer>();
    br->sprite = art::bossBurstFrames().front();
    br->sortingOrder = kOrderBurst;
    auto* an = b->addComponent<eng::Animator>();
    an->clips.push_back(kill);
    an->defaultClip = kill.name;
    b->addComponent<BurstOff>();
    b->setActive(false);
    m->killBursts.emplace_back(b);
  }
  s->csMonster = m;
  return m;
}

void buildWorld(eng::World& w, CsStageManager* s) {
  GameObject* bg = w.createObject("BG");
  auto* bgr = bg->addComponent<eng::SpriteRenderer>();
  bgr->sprite = art::background(art::kBackdropStage);
  bgr->sortingOrder = kOrderBackdrop;
  s->BG = bgr;
  s->Spr_Bg = {art::background(art::kBackdropStage), art::background(art::kBackdropStageCleared)};

  // the avatar's rock: the avatar's feet rest on its top
  const Vec3 avatar = CsStageManager::kAvatarPosition;
  const float r = art::homePlanetRadius();
  GameObject* rock = w.createObject("rock");
  rock->localPosition = {avatar.x - 0.35f, avatar.y - 0.58f - r, 0};
  auto* rr = rock->addComponent<eng::SpriteRenderer>();
  rr->sprite = art::homePlanet(1);
  rr->sortingOrder = kOrderRock;

  auraRings(w, rock->localPosition, kOrderAura, s->auras);

  // muzzles at the avatar's gun; shots aim over the monster's body
  const Vec3 muzzles[3] = {{avatar.x + 0.62f, avatar.y + 0.04f, 0},
                           {avatar.x + 0.7f, avatar.y - 0.08f, 0},
                           {avatar.x + 0.55f, avatar.y + 0.16f, 0}};
  places(w, "bulletPoints", muzzles, s->bulletPoints);
  const Vec3 aims[5] = {{kMonsterAt.x - 0.4f, kMonsterAt.y + 0.5f, 0},
                        {kMonsterAt.x, kMonsterAt.y, 0},
                        {kMonsterAt.x + 0.3f, kMonsterAt.y + 0.8f, 0},
                        {kMonsterAt.x - 0.2f, kMonsterAt.y - 0.5f, 0},
                        {kMonsterAt.x + 0.5f, kMonsterAt.y + 0.2f, 0}};
  places(w, "spawnPoints", aims, s->spawnPoints);

  // the pets circle the avatar and stay upright
  GameObject* orbit = w.createObject("Patform");
  orbit->localPosition = kPetCentre;
  for (size_t i = 0; i < 3; ++i) {
    const float a = (90.0f + 120.0f * static_cast<float>(i)) * 3.14159265f / 180.0f;
    GameObject* p = w.createObject(idx("PatObject", i), orbit);
    p->localPosition = {kPetOrbit * std::cos(a), kPetOrbit * std::sin(a), 0};
    auto* sr = p->addComponent<eng::SpriteRenderer>();
    sr->sprite = art::pet(static_cast<int>(i), 0);
    sr->sortingOrder = kOrderPet;
    p->setActive(false);
    s->PatObject[i] = sr;
  }
  s->Patform = orbit;
  s->RoteSpeed = 40.0f;

  s->effectform = w.createObject("effectform");
  s->bulletform = w.createObject("bulletform");
  s->effect = effectTemplate(kOrderSpark);
  for (int i = 0; i < art::kAvatars; ++i) s->players.push_back(avatarTemplate(i));
  for (int i = 0; i < art::kBulletSkins; ++i) s->bullests.push_back(bulletTemplate(i, {.mask = kMonsterLayer}));
}

}  // namespace

void buildStage(eng::World& w) {
  GameObject* ctlObject = w.createObject("CsStageManager");
  auto* s = ctlObject->addComponent<CsStageManager>();
  s->eventSystem = w.createObject("eventSystem")->addComponent<eng::EventSystem>();
  s->ReinGold = tuning::kRebirthGold;

  buildWorld(w, s);
  CsStageMonster* monster = buildMonster(w, s);
  buildNumbers(w, s, monster);

  GameObject* hud = ui::canvas(w, "canvas", 1);
  buildHud(hud, s);

  // the pet panel rests below the screen inside its dock
  GameObject* panels = ui::canvas(w, "panelCanvas", 5);
  GameObject* dock = slideDock(panels);
  buildPetPanel(dock, s);
  buildRelicPanel(panels, s, monster);
  buildDialogs(panels, s);

  GameObject* top = ui::canvas(w, "overlayCanvas", 9);
  buildEnding(top, s);
  buildOpening(top, s);
  s->aloading = loadingOverlay(top, "aloading", "이동하는 중...");
  s->bloading = loadingOverlay(top, "bloading", "불러오는 중...");
  s->adsloading = loadingOverlay(top, "adsloading", "잠시만 기다려 주세요...");
}

}  // namespace scenes
