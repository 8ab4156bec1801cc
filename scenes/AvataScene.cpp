// The wardrobe, scene "Avata": the hangar backdrop, the way back, what is worn now,
// the two tabs and the two horizontally scrolling lists of avatars and projectile
// skins, and the loading indicator shown while leaving.
#include <string>

#include "collection/CsAvataManager.h"
#include "core/Manager.h"
#include "engine/Ui.h"
#include "scenes/Art.h"
#include "scenes/PlayKit.h"
#include "scenes/Scenes.h"
#include "scenes/UiKit.h"

namespace scenes {

namespace {

using namespace kit;

// Entries of a list: cards side by side, from the view's left edge.
constexpr float kCardWidth = 220;
constexpr float kCardHeight = 400;
constexpr float kCardGap = 16;
constexpr Vec2 kViewSize{1220, 430};
constexpr float kViewY = -88;
constexpr Vec2 kButtonSize{180, 62};

// The caption of entry i: what unlocks it.
std::string unlockCaption(size_t i, const char* first) {
  return i == 0 ? std::string(first) : std::to_string(i) + "단계 보스 클리어시 획득";
}

// An avatar's caption: its name once a boss win has opened it ("아바타 3", as the
// boss dungeon's clear panel names it), what opens it while it is locked. It reads
// the record as the card shows, and follows it.
class AvatarCaption : public eng::Component {
 public:
  size_t index = 0;
  const char* first = "";
  void onEnable() override { follow(); }
  void update() override { follow(); }

 private:
  void follow() {
    auto* t = gameObject()->getComponent<eng::Text>();
    const Manager* m = Manager::of(world());
    if (!t || !m) return;
    const bool open = static_cast<int64_t>(index) <= static_cast<int64_t>(m->user.bossCount);
    const std::string want = index == 0 ? std::string(first)
                             : open     ? "아바타 " + std::to_string(index)
                                        : unlockCaption(index, first);
    if (t->text != want) t->text = want;
  }
};

// The worn entry's card is the gold one, and its gold band says so: the band's words
// show while the card wears the gold picture, whichever list and whenever it changes.
class WornBand : public eng::Component {
 public:
  // "착용중", as the worn entry's button reads
  static constexpr const char* kWords = "착용중";
  // The band's middle below the card's upper edge, as the gold card is drawn.
  static constexpr float kFromTop = 31;
  eng::Ref<eng::Image> card;
  eng::Sprite gold;
  eng::Ref<eng::GameObject> words;
  void onEnable() override { follow(); }
  void update() override { follow(); }

 private:
  void follow() {
    const eng::Image* c = card.get();
    GameObject* w = words.get();
    if (!c || !w) return;
    const bool worn = gold && c->sprite == gold;
    if (w->activeSelf() != worn) w->setActive(worn);
  }
};

// A horizontal list view and the object its entries hang from.
eng::ScrollRect* listView(GameObject* parent, const std::string& viewName, const std::string& formName, size_t n,
                          GameObject*& form) {
  GameObject* view = ui::node(parent, viewName, {0, kViewY}, kViewSize);
  auto* sr = view->addComponent<eng::ScrollRect>();
  sr->horizontal = true;
  sr->contentWidth = kCardGap + static_cast<float>(n) * (kCardWidth + kCardGap);
  // the empty stretch between cards still takes a drag
  ui::image(view, "listBack", {0, 0}, kViewSize, nullptr, {0.02f, 0.04f, 0.12f, 0.45f})->cornerRadius = 14;
  form = ui::node(view, formName, {-kViewSize.x * 0.5f, 0}, {sr->contentWidth, kViewSize.y});
  sr->content = form;
  return sr;
}

// One card: its picture, its caption and its choose button with the label.
template <class Item>
Item* entryCard(GameObject* form, CsAvataManager* m, const std::string& name, size_t i, eng::Sprite picture,
                Vec2 pictureSize, const std::string& caption, eng::Text** captionOut) {
  const float x = kCardGap + kCardWidth * 0.5f + static_cast<float>(i) * (kCardWidth + kCardGap);
  eng::Image* card = ui::panel(form, idx(name, i), {x, 0}, {kCardWidth, kCardHeight}, 0);
  // the card lets a drag through to the list; only its button is a control
  card->raycastTarget = false;
  GameObject* c = card->gameObject();
  auto* item = c->addComponent<Item>();
  item->csAvata = m;
  // the worn entry's card is the gold one
  item->card = card;
  item->cardSprites = {art::panel(static_cast<int>(kCardWidth), static_cast<int>(kCardHeight), 0),
                       art::panel(static_cast<int>(kCardWidth), static_cast<int>(kCardHeight), 1)};
  eng::Text* band = label(c, "header", WornBand::kWords, {0, kCardHeight * 0.5f - WornBand::kFromTop},
                          {kCardWidth - 40, 40}, 24, kInkText);
  band->bold = true;
  auto* worn = c->addComponent<WornBand>();
  worn->card = card;
  worn->gold = item->cardSprites[1];
  worn->words = band->gameObject();
  band->gameObject()->setActive(false);
  ui::image(c, "stage", {0, 56}, {196, 196}, nullptr, {0.05f, 0.08f, 0.2f, 0.6f})->raycastTarget = false;
  eng::Image* img = ui::image(c, "image", {0, 56}, pictureSize, std::move(picture));
  img->raycastTarget = false;
  item->image = img;
  eng::Text* cap = ui::text(c, "caption", caption, {0, -84}, {206, 56}, 17, kSoftText);
  // the lock waits behind the button and shows once a locked entry hides it
  ui::image(c, "lock", {0, -150}, {56, 56}, art::icon("lock"))->raycastTarget = false;
  if (captionOut) *captionOut = cap;
  item->sprites = {art::button(static_cast<int>(kButtonSize.x), static_cast<int>(kButtonSize.y), 1),
                   art::button(static_cast<int>(kButtonSize.x), static_cast<int>(kButtonSize.y), 2)};
  eng::Button* b = ui::button(c, "button", {0, -150}, kButtonSize, 1, "선택", ui::op(item, "Selected"), 26, "text");
  item->button = b;
  item->text = ui::labelOf(b, "text");
  return item;
}

eng::Button* tabButton(GameObject* parent, const std::string& name, Vec2 pos, bool selected, const std::string& text,
                       eng::Binding b) {
  eng::Image* img = ui::image(parent, name, pos, {220, 72}, art::tab(selected));
  auto* btn = img->gameObject()->addComponent<eng::Button>();
  btn->onClick = std::move(b);
  ui::text(img->gameObject(), "label", text, {0, 2}, {200, 60}, 28, kWhite)->bold = true;
  return btn;
}

}  // namespace

void buildAvata(eng::World& w) {
  auto* m = w.createObject("CsAvataManager")->addComponent<CsAvataManager>();
  m->eventSystem = w.createObject("eventSystem")->addComponent<eng::EventSystem>();
  m->sprites = {art::tab(true), art::tab(false)};
  for (int i = 0; i < art::kBulletSkins; ++i) m->bulletSprites.push_back(art::bullet(i));
  for (int i = 0; i < art::kAvatars; ++i) m->avataPortraits.push_back(art::avatarPortrait(i));

  GameObject* c = ui::canvas(w, "canvas", 1);
  ui::image(c, "background", {0, 0}, {1280, 720}, art::background(art::kBackdropWardrobe))->raycastTarget = false;

  // the way back, the title and what is worn now
  ui::iconButton(c, "backButton", {-588, 310}, 76, "back", ui::op(m, "LoadScene"));
  ui::text(c, "title", "옷장", {-450, 310}, {180, 60}, 42, kGoldText)->bold = true;
  ui::text(c, "hint", "보스를 쓰러뜨릴 때마다 새 아바타와 탄환이 열립니다", {-150, 254}, {700, 32}, 20, kSoftText,
           eng::Align::Left);
  eng::Image* worn = ui::panel(c, "wornPanel", {430, 296}, {380, 112}, 0);
  worn->raycastTarget = false;
  GameObject* wp = worn->gameObject();
  ui::text(wp, "wornTitle", "착용중", {-130, 0}, {90, 40}, 22, kGoldText)->bold = true;
  eng::Image* wa = ui::image(wp, "wornAvata", {-30, 0}, {88, 88}, art::avatarPortrait(0));
  wa->raycastTarget = false;
  m->wornAvata = wa;
  ui::image(wp, "wornBulletBack", {100, 0}, {88, 88}, nullptr, {0.05f, 0.08f, 0.2f, 0.7f})->raycastTarget = false;
  eng::Image* wb = ui::image(wp, "wornBullet", {100, 0}, {88, 88}, art::bullet(0));
  wb->raycastTarget = false;
  m->wornBullet = wb;

  // the tabs: the avatars open first
  m->buttons[0] = tabButton(c, "buttons[0]", {-120, 196}, true, "아바타", ui::op(m, "aOpen"));
  m->buttons[1] = tabButton(c, "buttons[1]", {120, 196}, false, "탄환", ui::op(m, "bOpen"));

  GameObject* aform = nullptr;
  eng::ScrollRect* a = listView(c, "ascrollRect", "avataform", art::kAvatars, aform);
  for (size_t i = 0; i < static_cast<size_t>(art::kAvatars); ++i) {
    eng::Text* caption = nullptr;
    entryCard<CsAvataItem>(aform, m, "csAvataItems", i, art::avatar(static_cast<int>(i), 0), {184, 144},
                           unlockCaption(i, "기본 아바타"), &caption);
    auto* follow = caption->gameObject()->addComponent<AvatarCaption>();
    follow->index = i;
    follow->first = "기본 아바타";
  }
  m->avataform = aform;
  m->ascrollRect = a;

  GameObject* bform = nullptr;
  eng::ScrollRect* b = listView(c, "bscrollRect", "bulletform", art::kBulletSkins, bform);
  for (size_t i = 0; i < static_cast<size_t>(art::kBulletSkins); ++i) {
    eng::Text* caption = nullptr;
    // entries after the first get their caption and picture from the controller
    auto* item = entryCard<CsBulletItem>(bform, m, "csBulletItems", i, i == 0 ? art::bullet(0) : nullptr, {112, 112},
                                         i == 0 ? "기본 탄환" : "", &caption);
    item->maintext = caption;
  }
  m->bulletform = bform;
  m->bscrollRect = b;
  b->gameObject()->setActive(false);

  GameObject* top = ui::canvas(w, "overlayCanvas", 9);
  m->loading = loadingOverlay(top, "loading", "불러오는 중...");
}

}  // namespace scenes
