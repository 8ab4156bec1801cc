// The shared templates and interface pieces of the play scenes.
#include "scenes/PlayKit.h"

#include "combat/CsBullet.h"
#include "combat/CsEffect.h"
#include "combat/CsFont.h"
#include "combat/CsPlayer.h"
#include "engine/Animation.h"
#include "engine/Physics.h"
#include "scenes/Art.h"
#include "scenes/UiKit.h"

namespace scenes::kit {

// Builds names in the style of array elements: "auras" and 2 give "auras[2]".
std::string idx(const std::string& field, size_t i) { return field + "[" + std::to_string(i) + "]"; }

// --- templates ---

eng::Prefab effectTemplate(int order) {
  // The order is captured by value because the lambda runs later, when this function's arguments
  // are gone.
  return {"effect", [order](eng::World& w, GameObject* parent) {
            GameObject* o = w.createObject("effect", parent);
            // Inactive from the start, unlike the avatar and bullet templates, which leave their
            // objects active.
            o->setActive(false);
            auto* sr = o->addComponent<eng::SpriteRenderer>();
            sr->sprite = art::hitSparkFrames().front();
            sr->sortingOrder = order;
            auto* an = o->addComponent<eng::Animator>();
            an->clips.push_back(art::hitSparkClip());
            // The default clip is chosen by name, so the name is read from the clip just added
            // rather than typed a second time.
            an->defaultClip = an->clips.back().name;
            o->addComponent<CsEffect>();
            return o;
          }};
}

eng::Prefab avatarTemplate(int i, std::optional<Vec3> at, int order) {
  // Only the prefab's name carries the index. The object is called "avata" for any i, so its name
  // can't tell two avatars apart.
  return {"avatar" + std::to_string(i), [i, at, order](eng::World& w, GameObject* parent) {
            GameObject* o = w.createObject("avata", parent);
            // Without a position the object stays where createObject puts it.
            if (at) o->localPosition = *at;
            auto* sr = o->addComponent<eng::SpriteRenderer>();
            sr->sprite = art::avatar(i, 0);
            sr->sortingOrder = order;
            auto* an = o->addComponent<eng::Animator>();
            an->clips.push_back(art::avatarIdleClip(i));
            an->clips.push_back(art::avatarAttackClip(i));
            // Must name one of the two clips added above; the avatar starts idle and the attack
            // clip waits until it is asked for.
            an->defaultClip = art::avatarIdleClip(i).name;
            o->addComponent<CsPlayer>();
            return o;
          }};
}

eng::Prefab bulletTemplate(int skin, BulletLook look) {
  // A bullet is two objects: the outer one holds CsBullet and the glow, its child "core" holds the
  // tag, the core picture and the collider. Code that starts from the collider finds CsBullet on
  // the parent, not on the same object.
  return {"bullet" + std::to_string(skin), [skin, look](eng::World& w, GameObject* parent) {
            GameObject* o = w.createObject("bullet", parent);
            auto* b = o->addComponent<CsBullet>();
            // The same skin number picks the glow and core pictures, so the three agree.
            b->index = skin;
            b->speed = look.speed;
            auto* glow = o->addComponent<eng::SpriteRenderer>();
            glow->sprite = art::bulletGlow(skin);
            glow->sortingOrder = look.glowOrder;
            GameObject* core = w.createObject("core", o);
            core->tag = "bullet";
            auto* sr = core->addComponent<eng::SpriteRenderer>();
            sr->sprite = art::bulletCore(skin);
            sr->sortingOrder = look.coreOrder;
            auto* col = core->addComponent<eng::Collider>();
            col->shape = eng::Collider::Shape::Circle;
            // One radius for all skins; a skin with a larger picture doesn't hit any wider.
            col->radius = 0.14f;
            // The layer and mask come from the caller, so one template serves bullets with
            // different targets.
            col->layer = look.layer;
            col->mask = look.mask;
            return o;
          }};
}

// Makes one hidden ring per aura picture, all at the same spot. They are appended to out in
// picture order, so out[i] is aura i only if out was empty before the call.
void auraRings(eng::World& w, Vec3 at, int order, std::vector<eng::Ref<GameObject>>& out, std::optional<Vec3> scale) {
  for (int i = 0; i < art::kAuras; ++i) {
    GameObject* a = w.createObject(idx("auras", static_cast<size_t>(i)));
    a->localPosition = at;
    if (scale) a->localScale = *scale;
    auto* sr = a->addComponent<eng::SpriteRenderer>();
    sr->sprite = art::aura(i);
    sr->sortingOrder = order;
    a->setActive(false);
    out.emplace_back(a);
  }
}

// Makes bare objects that carry nothing but a position, in the order of the given points. They are
// appended, so the index in a name matches the index in out only when out starts empty.
void places(eng::World& w, const std::string& field, std::span<const Vec3> at, std::vector<eng::Ref<GameObject>>& out) {
  for (size_t i = 0; i < at.size(); ++i) {
    GameObject* p = w.createObject(idx(field, i));
    p->localPosition = at[i];
    out.emplace_back(p);
  }
}

// --- interface ---

eng::Text* label(GameObject* parent, const std::string& name, const std::string& s, Vec2 pos, Vec2 size, float font,
                 Color c, eng::Align a) {
  return ui::text(parent, name, s, pos, size, font, c, a);
}

GameObject* dialog(GameObject* parent, const std::string& name, Vec2 size, const std::string& title, int style,
                   TitleLook look) {
  // The root spans the whole 1280 x 720 screen rather than just the box, so hiding it hides the
  // dimmer and the box together.
  GameObject* d = ui::node(parent, name, {0, 0}, {1280, 720});
  ui::dimmer(d, "dim", 0.65f);
  ui::panel(d, "box", {0, 0}, size, style);
  // Positions count from the centre with y upwards, so half the height is the box's upper edge: a
  // 340 high box with a top of 40 puts the title at 170 - 40 = 130. The inset is the total for
  // both sides.
  label(d, "title", title, {0, size.y * 0.5f - look.top}, {size.x - look.inset, look.height}, look.font, kGoldText)
      ->bold = true;
  // Built closed; the caller keeps the returned pointer to open it.
  d->setActive(false);
  return d;
}

GameObject* notice(GameObject* parent, eng::Component* controller, const std::string& name, const std::string& title,
                   const std::string& message) {
  GameObject* d = dialog(parent, name, {620, 340}, title);
  label(d, "message", message, {0, 20}, {560, 120}, 26);
  // The button reaches the controller by the operation's name, so a controller passed here has to
  // provide "closePanel".
  ui::button(d, "okButton", {0, -105}, {220, 70}, 0, "확인", ui::op(controller, "closePanel"), 28);
  return d;
}

void cloudNotices(GameObject* parent, eng::Component* controller, std::vector<eng::Ref<GameObject>>& panelList) {
  // The order carries the meaning: saved, loaded, failed. The names have fixed indices, so the
  // list should be empty on entry for position and name to agree.
  panelList.emplace_back(notice(parent, controller, "panelList[0]", "클라우드 저장", "저장이 완료되었습니다."));
  panelList.emplace_back(notice(parent, controller, "panelList[1]", "클라우드 불러오기", "불러오기가 완료되었습니다."));
  panelList.emplace_back(
      notice(parent, controller, "panelList[2]", "클라우드", "클라우드 저장 또는 불러오기에\n실패했습니다."));
}

eng::Button* closeIcon(GameObject* parent, const std::string& name, Vec2 pos, eng::Binding b) {
  return ui::iconButton(parent, name, pos, 64, "close", std::move(b));
}

eng::Button* menuButton(GameObject* parent, const std::string& name, Vec2 pos, std::string_view icon,
                        const std::string& caption, eng::Binding b) {
  eng::Button* btn = ui::iconButton(parent, name, pos, 72, icon, std::move(b));
  label(btn->gameObject(), "caption", caption, {0, -48}, {120, 28}, kReadableText, kWhite)->bold = true;
  return btn;
}

// Returns the amount's text, which starts at "0" for the caller to update. That text gets the
// plain name, the background the name with "Pill" added.
eng::Text* currency(GameObject* parent, const std::string& name, Vec2 pos, float w, std::string_view icon) {
  eng::Image* back = ui::image(parent, name + "Pill", pos, {w, 48}, art::button(static_cast<int>(w), 48, 4),
                               {1, 1, 1, 0.85f});
  // The background and the icon are display only and must not catch touches meant for what lies
  // behind them.
  back->raycastTarget = false;
  ui::image(back->gameObject(), "icon", {-w * 0.5f + 26, 0}, {46, 46}, art::icon(icon))->raycastTarget = false;
  // Both offsets follow the width, so the gap to the icon stays 4 units. At w = 200 the icon ends
  // at -51 and the text runs from -47 to 83; w has to be above 70 to leave it any room.
  return label(back->gameObject(), name, "0", {18, 0}, {w - 70, 40}, 24, kWhite, eng::Align::Left);
}

namespace {
// The overlay card: below the top bar, above the screen's bottom edge; the picture
// fills its upper part, the caption and the hint its lower part.
constexpr Vec2 kCardCentre{0, -52};
// Centred at -52, the card reaches from 240 down to -344, which leaves 120 units above it and 16
// below.
constexpr Vec2 kCardSize{880, 584};
// 16:9, like the screen. With its centre at 72 the picture spans -144 to 288, just inside the
// card's upper edge at 292.
constexpr Vec2 kPagePicture{768, 432};
constexpr float kPageY = 72;  // the picture's centre above the card's
// With a height of 84 the caption spans -238 to -154, 10 units below the picture.
constexpr float kCaptionY = -196;
// With a height of 30 the hint spans -277 to -247, between the caption and the card's lower edge
// at -292.
constexpr float kHintY = -262;
}  // namespace

std::string_view tapHint(eng::Pointer p) noexcept { return p == eng::Pointer::Mouse ? kClickHint : kTouchHint; }

namespace {
// The hint reads the pointer as it is shown and every frame after, so a mouse
// taken up (or a screen touched) changes the word at once.
class TapHint : public eng::Component {
 public:
  void onEnable() override { follow(); }
  void update() override { follow(); }

 private:
  void follow() {
    auto* t = gameObject()->getComponent<eng::Text>();
    const std::string_view want = tapHint(world().pointer());
    if (t && t->text != want) t->text = std::string(want);
  }
};
}  // namespace

eng::Text* followPointer(eng::Text* t) {
  t->text = std::string(tapHint(t->gameObject()->world().pointer()));
  t->gameObject()->addComponent<TapHint>();
  return t;
}

void registerPointerSwitch(eng::World& w) {
  w.probes().addWriter("service:" + std::string(eng::kPointerSwitch),
                       [](eng::World& world, const std::string&, const std::string& v) {
                         for (const eng::Pointer p : {eng::Pointer::Touch, eng::Pointer::Mouse}) {
                           if (v != eng::pointerSetting(p)) continue;
                           world.setPointer(p);
                           return true;
                         }
                         return false;
                       });
}

GameObject* overlayCard(GameObject* parent, const std::string& name) {
  GameObject* o = ui::node(parent, name, {0, 0}, {1280, 720});
  ui::dimmer(o, "dim", 0.96f);
  // The frame is a sibling of the pages, not their parent: the returned object is the full-screen
  // root.
  ui::panel(o, "frame", kCardCentre, kCardSize, 0)->raycastTarget = false;
  return o;
}

GameObject* overlayPage(GameObject* card, const std::string& name, eng::Sprite picture, const std::string& caption,
                        float captionFont) {
  GameObject* page = ui::node(card, name, kCardCentre, kCardSize);
  ui::image(page, "picture", {0, kPageY}, kPagePicture, std::move(picture))->raycastTarget = false;
  label(page, "caption", caption, {0, kCaptionY}, {kCardSize.x - 48, 84}, captionFont, kWhite);
  followPointer(label(page, "hint", std::string(kTouchHint), {0, kHintY}, {500, 30}, 20, kSoftText));
  return page;
}

GameObject* slideDock(GameObject* canvas) {
  // the panel picture's frame ends 5 units above its lower edge: the dock holds that
  // frame a little above the screen's edge, so the panel reads as lifted, not cut
  // off, and still covers the lowest edge of the buttons under it
  return ui::node(canvas, "dock", {0, -176 + kDockLift}, {1040, 380});
}

GameObject* loadingOverlay(GameObject* parent, const std::string& name, const std::string& caption,
                           Color captionColor) {
  GameObject* o = ui::node(parent, name, {0, 0}, {1280, 720});
  ui::dimmer(o, "dim", 0.8f);
  ui::panel(o, "card", {0, -10}, {560, 240}, 0)->raycastTarget = false;
  eng::Image* sp = ui::image(o, "spinner", {0, 30}, {120, 120}, art::loadingSpinner());
  sp->raycastTarget = false;
  // Spin sits on the spinner's own object; the card and the caption are siblings, so turning it
  // leaves them still.
  sp->gameObject()->addComponent<Spin>();
  label(o, "caption", caption, {0, -70}, {520, 50}, 28, captionColor);
  o->setActive(false);
  return o;
}

void buffMarks(GameObject* parent, Vec2 first, std::vector<eng::Ref<GameObject>>& out) {
  // Both arrays run in step, and their index is also the mark's place in out.
  const char* icons[3] = {"buff1", "buff2", "buff3"};
  const char* markText[3] = {"관통", "x7", "x7"};
  for (size_t i = 0; i < 3; ++i) {
    // A step of 54 for marks 50 wide leaves a gap of 4: from x = 100 they stand at 100, 154 and
    // 208. The first has style 0 and the other two style 2, the same styles as the two video
    // buttons that grant these buffs.
    eng::Image* m = ui::image(parent, idx("buffMarks", i), {first.x + 54.0f * static_cast<float>(i), first.y},
                              {50, 50}, art::button(50, 50, i == 0 ? 0 : 2));
    m->raycastTarget = false;
    ui::image(m->gameObject(), "icon", {0, 2}, {36, 36}, art::icon(icons[i]))->raycastTarget = false;
    label(m->gameObject(), "label", markText[i], {0, -22}, {56, 22}, 15, kGoldText)->bold = true;
    m->gameObject()->setActive(false);
    out.emplace_back(m->gameObject());
  }
}

eng::Button* stoneVideoButton(GameObject* parent, eng::Component* controller) {
  eng::Button* stoneAd = ui::iconButton(parent, "AdsButtons[2]", {506, 318}, 66, "ad", ui::op(controller, "adMobPlay", "2"));
  label(stoneAd->gameObject(), "caption", "+100", {0, -40}, {90, 26}, kReadableText, kSoftText);
  return stoneAd;
}

void buffVideoButtons(GameObject* parent, eng::Component* controller, float x0, std::vector<eng::Ref<eng::Text>>& texts,
                      std::vector<eng::Ref<eng::Button>>& buttons) {
  const char* adLabels[2] = {"터치프레스 + 관통\n(5분)", "공격력7배 + 골드7배\n(5분)"};
  for (size_t i = 0; i < 2; ++i) {
    // The index goes to adMobPlay as text and tells the controller which video was chosen. A step
    // of 224 for buttons 216 wide leaves a gap of 8.
    eng::Button* ad = ui::button(parent, idx("AdsButtons", i), {x0 + 224.0f * static_cast<float>(i), -318}, {216, 66},
                                 i == 0 ? 0 : 2, "", ui::op(controller, "adMobPlay", std::to_string(i)));
    ui::image(ad->gameObject(), "icon", {-84, 0}, {40, 40}, art::icon("ad"))->raycastTarget = false;
    // The button's own caption is left empty; this separate label sits to the right of the icon,
    // and its pointer goes into texts so the wording can be changed later.
    texts.emplace_back(label(ad->gameObject(), idx("AdsTexts", i), adLabels[i], {20, 0}, {172, 60}, 17, kWhite));
    buttons.emplace_back(ad);
  }
}

void fireButton(GameObject* parent, eng::Component* controller) {
  eng::Image* fire = ui::image(parent, "fireButton", {556, -266}, {172, 172}, art::icon("fire"));
  // Uses press and release instead of a click, so the controller can tell how long the button is
  // held. The image stays a touch target, unlike the decorative ones.
  auto* fb = fire->gameObject()->addComponent<eng::Button>();
  fb->onDown = ui::op(controller, "pressButton");
  // The spelling is part of the link: it has to match the operation's name in the controller
  // exactly.
  fb->onUp = ui::op(controller, "upButtone");
}

void floatingNumbers(GameObject* form, const std::function<void(CsFont&)>& link) {
  for (int i = 0; i < 60; ++i) {
    // as wide as the longest critical hit, so that none is broken over two lines
    eng::Text* t = ui::text(form, "hudText", "", {0, 0}, {kNumberWidth, 56}, kNumberSize, kWhite);
    t->bold = true;
    t->outline = true;
    t->outlineWidth = 3;
    auto* f = t->gameObject()->addComponent<CsFont>();
    f->text = t;
    f->size = kNumberSize;
    f->criticalSize = kCriticalNumberSize;
    link(*f);
    t->gameObject()->setActive(false);
  }
}

}  // namespace scenes::kit
