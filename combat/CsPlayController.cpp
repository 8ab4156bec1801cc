// The shared pools, fire steps and hit feedback of the play-scene controllers.
#include "combat/CsPlayController.h"

#include <algorithm>

#include "combat/CsBullet.h"
#include "combat/CsEffect.h"
#include "combat/CsFont.h"
#include "combat/CsPlayer.h"
#include "combat/Damage.h"
#include "core/Manager.h"
#include "engine/Audio.h"
#include "engine/Format.h"

// Keeps projectiles, hit effects and number texts in lists of free objects and serves shots and
// hits from them. The build methods and takeHudTexts fill the lists; a shot or a hit then takes
// the front entry through takeFront, places it and switches it on, and a return method puts it at
// the back. Both fire steps end in the virtual attack(), for which launchBullet supplies the
// projectile. The pools have to be filled first, since an empty one silently drops the shot,
// effect or number.
CsPlayController::CsPlayController(PlayRole role) : role_(role) {
  bindOp("pressButton", [this](std::string_view) { pressButton(); });
  bindOp("upButtone", [this](std::string_view) { upButtone(); });
  bindOp("attack", [this](std::string_view) { attack(); });
}

// --- pools ---

void CsPlayController::takeHudTexts(eng::GameObject* hudform) {
  if (!hudform) return;
  for (eng::GameObject* ch : hudform->children()) {
    auto* t = ch->getComponent<eng::Text>();
    if (!t) continue;
    hud_texts.emplace_back(t);
    if (auto* f = ch->getComponent<CsFont>()) {
      // A text already wired to the font component is kept; only an empty link gets the one found
      // here.
      if (!f->text) f->text = t;
    }
  }
}

// Sets only the link that matches the role and leaves the other two as they are, so a pooled
// object finds its controller through whichever one is filled.
void CsPlayController::link(CsBullet& b) {
  switch (role_) {
    case PlayRole::Game: b.csGame = this; break;
    case PlayRole::Boss: b.csBoss = this; break;
    case PlayRole::Stage: b.csStage = this; break;
  }
}

void CsPlayController::link(CsEffect& e) {
  switch (role_) {
    case PlayRole::Game: e.csGame = this; break;
    case PlayRole::Boss: e.csBoss = this; break;
    case PlayRole::Stage: e.csStage = this; break;
  }
}

void CsPlayController::link(CsFont& f) {
  switch (role_) {
    case PlayRole::Game: f.csGame = this; break;
    case PlayRole::Boss: f.csBoss = this; break;
    case PlayRole::Stage: f.csStage = this; break;
  }
}

void CsPlayController::buildEffects(const eng::Prefab& effect, eng::GameObject* parent, int n) {
  for (int i = 0; i < n; ++i) {
    eng::GameObject* o = world().instantiate(effect, parent);
    // A failed clone ends the build early; the pool keeps what was added so far and is just
    // smaller.
    if (!o) return;
    if (auto* e = o->getComponent<CsEffect>()) link(*e);
    effects.emplace_back(o);
  }
}

void CsPlayController::buildBullets(const eng::Prefab& bullet, eng::GameObject* parent, int n, int32_t index) {
  for (int i = 0; i < n; ++i) {
    eng::GameObject* o = world().instantiate(bullet, parent);
    if (!o) return;
    if (auto* b = o->getComponent<CsBullet>()) {
      link(*b);
      b->index = index;
    }
    bullets.emplace_back(o);
    o->setActive(false);
  }
}

// --- returns ---

void CsPlayController::returnBullet(eng::GameObject* b) {
  // Each return must match one take: the list is not checked for an object already in it.
  if (!b) return;
  bullets.emplace_back(b);
  b->setActive(false);
}

void CsPlayController::returnEffect(eng::GameObject* e) {
  if (!e) return;
  effects.emplace_back(e);
  e->setActive(false);
}

void CsPlayController::returnText(eng::Text* t) {
  if (!t) return;
  releaseSlot(t);
  hud_texts.emplace_back(t);
  t->gameObject()->setActive(false);
}

// --- shooting ---

void CsPlayController::pressButton() {
  if (Manager* m = Manager::of(world())) {
    combat::countUp(m->user.cTouch);
    m->achievement4();
    m->achievement14();
  }
  press = true;
}

void CsPlayController::upButtone() { press = false; }

void CsPlayController::autoFireStep(float dt) {
  autoTime += dt;
  // The timer is not reset here. It has to go back to 0 in the shot itself, otherwise the next
  // frame is past 3 s as well and fires again.
  if (autoTime >= 3.0f) attack();
}

void CsPlayController::holdFireStep(float dt) {
  if (!press) return;
  pressTime += dt;
  if (pressTime < kHoldRepeat) return;
  // The time held past the repeat counts towards the next shot, so that held fire
  // keeps its 0.05 s at any frame rate: starting again from 0 fired every second
  // frame at 30 frames a second (15 shots a second) and every third at 50. At most one
  // shot a frame, so a long frame leaves at most one repeat's worth.
  const float past = std::min(pressTime - kHoldRepeat, kHoldRepeat);
  attack();
  // Written after the shot, so the carried time survives even if attack() changes pressTime. With
  // 0.07 s held, 0.02 s stays for the next shot.
  pressTime = past;
}

namespace {
// The first pooled object that still exists, taken out of the list.
template <class T>
T* takeFront(std::vector<eng::Ref<T>>& pool) {
  while (!pool.empty()) {
    T* p = pool.front().get();
    // The entry leaves the list even when its object is gone, so dead links are cleared along the
    // way and a taken object cannot be handed out twice.
    pool.erase(pool.begin());
    if (p) return p;
  }
  return nullptr;
}
}  // namespace

eng::GameObject* CsPlayController::launchBullet(eng::Vec3 worldPos, float worldRotZ) {
  eng::GameObject* b = takeFront(bullets);
  if (!b) return nullptr;
  b->setWorldPosition(worldPos);
  b->setWorldRotationZ(worldRotZ);
  // Switched on only after position and rotation are set, so it never becomes active at the place
  // where its last flight ended.
  b->setActive(true);
  eng::playSound(world(), eng::Sfx::Shot);
  return b;
}

// --- hit feedback ---

void CsPlayController::effectActiveIn(eng::Vec3 position) {
  eng::GameObject* e = takeFront(effects);
  if (!e) return;
  e->setWorldPosition(position);
  e->setActive(true);
}

eng::Color CsPlayController::hudOutline(int32_t t) noexcept {
  if (t == 1) return {1.0f, 0.0f, 0.0f, 1.0f};
  if (t == 2) return {200.0f / 255.0f, 0.0f, 1.0f, 1.0f};
  return {0.0f, 23.0f / 255.0f, 1.0f, 1.0f};
}

void CsPlayController::placeOverWorld(eng::GameObject* o, eng::Vec3 position) const {
  const eng::Camera& cam = world().camera;
  const eng::Vec2 screen = cam.worldToScreen(position);
  eng::Vec2 local{0, 0};
  // Two conversions: the world camera gave the screen point, and the interface camera, if set,
  // turns it into a point local to parentRectTrans.
  if (!eng::screenPointToLocalPointInRectangle(parentRectTrans.get(), screen, uiCamera ? *uiCamera : cam, local))
    local = {0, 0};
  o->localPosition = {local.x, local.y, 0};
}

eng::Vec2 CsPlayController::numberOffset() {
  if (!(hudSpread.x > 0.0f) && !(hudSpread.y > 0.0f)) return {0, 0};
  eng::Random& r = world().presentationRandom();
  const float dx = hudSpread.x > 0.0f ? r.range(-hudSpread.x, hudSpread.x) : 0.0f;
  const int rows = std::max(1, hudRows);
  if (rows == 1) return {dx, hudSpread.y > 0.0f ? r.range(-hudSpread.y, hudSpread.y) : 0.0f};
  // any row but the last one taken
  int row = lastRow_ >= 0 && lastRow_ < rows ? r.range(0, rows - 1) : r.range(0, rows);
  // The draw covers one row fewer, and results from the last row upwards move up by one to skip
  // it. With 4 rows and last row 1, draws 0, 1, 2 become rows 0, 2, 3. If hudRows has shrunk below
  // lastRow_, the full range is drawn and this test cannot succeed.
  if (lastRow_ >= 0 && row >= lastRow_) ++row;
  lastRow_ = row;
  // The rows run from -hudSpread.y to +hudSpread.y inclusive: a spread of 30 on 4 rows gives -30,
  // -10, 10 and 30. The division is sound because a single row has returned above.
  const float step = 2.0f * hudSpread.y / static_cast<float>(rows - 1);
  return {dx, -hudSpread.y + step * static_cast<float>(row)};
}

eng::RectTransform::Box CsPlayController::numberBox(const eng::Text& t, eng::Vec2 centre) {
  // a bold digit is drawn at most 0.6 of the size wide, a comma or a sign 0.5, and a
  // line at most 1.25 of it high, so that the box holds the text in any font we ship
  float em = 0;
  for (char c : t.text) em += c >= '0' && c <= '9' ? 0.6f : 0.5f;
  const float rim = t.outline ? t.outlineWidth + 1.0f : 1.0f;
  const float w = t.fontSize * em + 2.0f * rim;
  const float h = t.fontSize * 1.25f + 2.0f * rim;
  float rw = w;
  if (const auto* rt = t.gameObject()->getComponent<eng::RectTransform>()) rw = rt->size.x;
  float x0 = centre.x - w * 0.5f;
  if (t.align == eng::Align::Left) x0 = centre.x - rw * 0.5f;
  if (t.align == eng::Align::Right) x0 = centre.x + rw * 0.5f - w;
  return {x0, centre.y - h * 0.5f, x0 + w, centre.y + h * 0.5f};
}

int CsPlayController::slotOf(const eng::Text* t) const noexcept {
  if (!t) return -1;
  for (size_t i = 0; i < slotHolders_.size(); ++i)
    if (slotHolders_[i].get() == t) return static_cast<int>(i);
  return -1;
}

void CsPlayController::releaseSlot(const eng::Text* t) noexcept {
  const int i = slotOf(t);
  if (i >= 0) slotHolders_[static_cast<size_t>(i)] = {};
}

bool CsPlayController::placeNumber(eng::Text& t) {
  eng::GameObject* o = t.gameObject();
  const eng::Vec2 hit{o->localPosition.x, o->localPosition.y};
  if (!hudSlots.empty()) {
    slotHolders_.resize(hudSlots.size());
    int best = -1;
    float bestD = 0;
    for (size_t i = 0; i < hudSlots.size(); ++i) {
      if (slotHolders_[i]) continue;
      const float dx = hudSlots[i].x - hit.x, dy = hudSlots[i].y - hit.y;
      const float d = dx * dx + dy * dy;
      if (best < 0 || d < bestD) {
        best = static_cast<int>(i);
        bestD = d;
      }
    }
    if (best < 0) return false;
    slotHolders_[static_cast<size_t>(best)] = &t;
    const eng::Vec2 at = hudSlots[static_cast<size_t>(best)];
    o->localPosition = {at.x, at.y, 0};
    return true;
  }
  const eng::Vec2 off = numberOffset();
  eng::Vec2 at{hit.x + off.x, hit.y + off.y};
  if (hudArea) {
    const eng::RectTransform::Box& a = *hudArea;
    const eng::RectTransform::Box b = numberBox(t, at);
    // a number wider than the area is centred on it
    if (b.x1 - b.x0 > a.x1 - a.x0) at.x += (a.x0 + a.x1) * 0.5f - (b.x0 + b.x1) * 0.5f;
    else if (b.x0 < a.x0) at.x += a.x0 - b.x0;
    else if (b.x1 > a.x1) at.x -= b.x1 - a.x1;
    if (b.y1 - b.y0 > a.y1 - a.y0) at.y += (a.y0 + a.y1) * 0.5f - (b.y0 + b.y1) * 0.5f;
    else if (b.y0 < a.y0) at.y += a.y0 - b.y0;
    else if (b.y1 > a.y1) at.y -= b.y1 - a.y1;
  }
  o->localPosition = {at.x, at.y, 0};
  return true;
}

void CsPlayController::Hud_On(eng::Vec3 position, int64_t d, int32_t t) { showNumber(position, d, t, true); }

eng::Text* CsPlayController::showNumber(eng::Vec3 position, int64_t d, int32_t t, bool laidOut) {
  // every hit is heard, whether or not a number is free to show it
  eng::playSound(world(), isCriticalMarker(t) ? eng::Sfx::Critical : eng::Sfx::Hit);
  Manager* m = Manager::of(world());
  if (m) m->stats.hit(d);
  eng::Text* text = takeFront(hud_texts);
  if (!text) return nullptr;
  eng::GameObject* o = text->gameObject();
  myRectTrans = o->getComponent<eng::RectTransform>();
  placeOverWorld(o, position);
  text->text = m ? m->counterText(d) : eng::formatGrouped(d);
  text->outline = true;
  text->outlineColor = hudOutline(t);
  if (const CsFont* f = o->getComponent<CsFont>()) {
    const float size = isCriticalMarker(t) && f->criticalSize > 0.0f ? f->criticalSize : f->size;
    if (size > 0.0f) text->fontSize = size;
  }
  // with no free place the number is left out; the text goes back to the pool's end
  if (laidOut && !placeNumber(*text)) {
    hud_texts.emplace_back(text);
    return nullptr;
  }
  o->setActive(true);
  return text;
}

void CsPlayController::onApplicationPause(bool paused) {
  // Hold fire does not resume by itself after a pause; it takes a new press.
  if (paused) press = false;
}

// --- scene wiring ---

eng::GameObject* CsPlayController::sceneObject(std::string_view name) const {
  const int scene = gameObject()->sceneId();
  // The world lists objects of other scenes and destroyed ones too, so both are filtered out;
  // among equal names the first listed wins.
  for (eng::GameObject* o : world().objects())
    if (!o->destroyed() && o->sceneId() == scene && o->name == name) return o;
  return nullptr;
}

bool CsPlayController::isShown(const eng::Ref<eng::GameObject>& o) noexcept {
  const eng::GameObject* p = o.get();
  return p && p->activeInHierarchy();
}

void CsPlayController::show(const eng::Ref<eng::GameObject>& o, bool on) {
  if (eng::GameObject* p = o.get()) p->setActive(on);
}

size_t CsPlayController::indexOr0(int64_t i, size_t size) noexcept {
  // The sign is tested before the cast, which would turn -1 into a huge number. An empty list also
  // gives 0, so the caller must rule that out before indexing.
  return i >= 0 && static_cast<uint64_t>(i) < size ? static_cast<size_t>(i) : 0;
}
