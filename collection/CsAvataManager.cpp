// The wardrobe's controller and its entries: lists built from the scene at every
// visit, locks by bosses beaten, the worn choice saved the moment it is made.
#include "collection/CsAvataManager.h"

#include <limits>
#include <string>

#include "core/Manager.h"
#include "engine/World.h"

namespace {
// Accepts null, so a scene reference left unset is simply skipped.
void show(eng::GameObject* o, bool on) {
  if (o) o->setActive(on);
}
void show(const eng::Ref<eng::GameObject>& o, bool on) { show(o.get(), on); }
}  // namespace

// --- entries ---

CsWardrobeItem::CsWardrobeItem() {
  bindOp("Setting", [this](std::string_view) { Setting(); });
  bindOp("Selected", [this](std::string_view) { Selected(); });
}

// With two bosses beaten, entry 2 is open and entry 3 is locked. The test on index keeps entry 0
// open whatever the count says.
bool CsWardrobeItem::locked(const userInfo& u) const noexcept { return index > 0 && u.bossCount < index; }

void CsWardrobeItem::Setting() {
  Manager* m = Manager::of(world());
  if (!m) return;
  const bool isLocked = locked(m->user);
  if (eng::Button* b = button.get()) b->gameObject()->setActive(!isLocked);
  // a locked entry shows its picture as a silhouette
  if (eng::Image* img = image.get()) img->color = isLocked ? eng::Color{0, 0, 0, 1} : eng::Color{1, 1, 1, 1};
  // a worn number the list has no entry for is none of them (the play scenes still
  // wear entry 0 for it)
  const bool worn = wornIn(m->user) == index;
  if (eng::Button* b = button.get())
    if (auto* bi = b->gameObject()->getComponent<eng::Image>()) bi->sprite = sprites[worn ? 1 : 0];
  if (eng::Text* t = text.get()) t->text = worn ? "착용중" : "선택";
  if (eng::Image* c = card.get(); c && cardSprites[worn ? 1 : 0]) c->sprite = cardSprites[worn ? 1 : 0];
}

void CsWardrobeItem::Selected() {
  Manager* m = Manager::of(world());
  if (!m) return;
  // its button is hidden while locked; no other way wears it either
  if (locked(m->user)) return;
  int32_t& worn = wornIn(m->user);
  if (worn == index) return;
  worn = index;
  m->SaveUserInfo();
  refreshList();
}

// This is how the shared Setting and Selected reach the avatar number without knowing which kind
// of entry they serve.
int32_t& CsAvataItem::wornIn(userInfo& u) const { return u.wearAvater; }
size_t CsAvataItem::listSize() const { return csAvata ? csAvata->csAvataItems.size() : 0; }
void CsAvataItem::refreshList() {
  // The controller reference is set in CsAvataManager::start; without it there is no list to
  // refresh.
  if (CsAvataManager* a = csAvata.get()) a->avataAll();
}

// The skin number is separate from the avatar number, so choosing a skin leaves the avatar as it
// is.
int32_t& CsBulletItem::wornIn(userInfo& u) const { return u.wearBullet; }
size_t CsBulletItem::listSize() const { return csAvata ? csAvata->csBulletItems.size() : 0; }
void CsBulletItem::refreshList() {
  if (CsAvataManager* a = csAvata.get()) a->bulletAll();
}

// --- the controller ---

CsAvataManager::CsAvataManager() {
  bindOp("avataAll", [this](std::string_view) { avataAll(); });
  bindOp("bulletAll", [this](std::string_view) { bulletAll(); });
  bindOp("aOpen", [this](std::string_view) { aOpen(); });
  bindOp("bOpen", [this](std::string_view) { bOpen(); });
  bindOp("LoadScene", [this](std::string_view) { LoadScene(); });
}

// With 5 entries, 4 stays 4 while 5 and -1 become 0. An empty list gives 0 as well, so callers
// still check the result against their picture list.
int32_t CsAvataManager::wornEntry(int32_t worn, size_t entries) noexcept {
  return worn >= 0 && static_cast<size_t>(worn) < entries ? worn : 0;
}

void CsAvataManager::SetDragThreshold() {
  eng::EventSystem* es = eventSystem.get();
  if (!es) return;
  // At 254 dpi, 0.5 cm gives 0.5 * 254 / 2.54 = 50 pixels. An infinite or NaN result, as a zero
  // inchToCm would give, fails the range test below and leaves the threshold unchanged.
  const float px = dragThresholdCM * world().screenDpi / inchToCm;
  // truncated toward zero; a density beyond reason cannot overflow the integer
  if (!(px > -2147483648.0f && px < 2147483648.0f)) return;
  es->pixelDragThreshold = static_cast<int>(px);
}

// The order matters: both lists are collected first, then each entry gets its controller and
// number before its first Setting, and the header comes last because it needs the finished list
// sizes.
void CsAvataManager::start() {
  SetDragThreshold();
  // Emptied first, so that a second run cannot list the entries twice.
  csAvataItems.clear();
  csBulletItems.clear();
  // A child without the entry component is passed over and uses up no number, so an index is the
  // place among entries, not among children.
  if (const eng::GameObject* f = avataform.get())
    for (eng::GameObject* c : f->children())
      if (auto* it = c->getComponent<CsAvataItem>()) csAvataItems.emplace_back(it);
  if (const eng::GameObject* f = bulletform.get())
    for (eng::GameObject* c : f->children())
      if (auto* it = c->getComponent<CsBulletItem>()) csBulletItems.emplace_back(it);

  for (size_t i = 0; i < csAvataItems.size(); ++i) {
    CsAvataItem* it = csAvataItems[i].get();
    it->csAvata = this;
    it->index = static_cast<int32_t>(i);
    it->Setting();
  }
  for (size_t i = 0; i < csBulletItems.size(); ++i) {
    CsBulletItem* it = csBulletItems[i].get();
    it->csAvata = this;
    it->index = static_cast<int32_t>(i);
    // entry 0 keeps the caption and the picture the scene gives it
    if (i > 0) {
      // Entry 3 names boss 3, which matches the rule in locked: it opens at a count of 3.
      if (eng::Text* t = it->maintext.get()) t->text = std::to_string(i) + "단계 보스 클리어시 획득";
      if (eng::Image* img = it->image.get(); img && i < bulletSprites.size()) {
        img->sprite = bulletSprites[i];
        // Comes after the new sprite is in place, since the native size is taken from it.
        img->setNativeSize();
      }
    }
    it->Setting();
  }
  refreshWorn();
}

void CsAvataManager::update() {
  if (world().backKeyDown()) LoadScene();
}

void CsAvataManager::avataAll() {
  for (auto& r : csAvataItems)
    if (CsAvataItem* it = r.get()) it->Setting();
  refreshWorn();
}

void CsAvataManager::bulletAll() {
  for (auto& r : csBulletItems)
    if (CsBulletItem* it = r.get()) it->Setting();
  refreshWorn();
}

void CsAvataManager::refreshWorn() {
  const Manager* m = Manager::of(world());
  if (!m) return;
  if (eng::Image* img = wornAvata.get()) {
    const auto i = static_cast<size_t>(wornEntry(m->user.wearAvater, csAvataItems.size()));
    if (i < avataPortraits.size()) img->sprite = avataPortraits[i];
  }
  if (eng::Image* img = wornBullet.get()) {
    const auto i = static_cast<size_t>(wornEntry(m->user.wearBullet, csBulletItems.size()));
    if (i < bulletSprites.size()) img->sprite = bulletSprites[i];
  }
}

void CsAvataManager::showTab(int open) {
  eng::ScrollRect* lists[2] = {ascrollRect.get(), bscrollRect.get()};
  for (int k = 0; k < 2; ++k) {
    eng::ScrollRect* s = lists[k];
    if (!s) continue;
    s->gameObject()->setActive(k == open);
    // scrolled back beyond its start, which the view stops at its left end
    if (k == open) s->scrollBy(-std::numeric_limits<float>::max());
  }
  // A loop of its own, so the tab pictures switch even when a scroll list is missing and was
  // skipped above.
  for (int k = 0; k < 2; ++k)
    if (eng::Button* b = buttons[static_cast<size_t>(k)].get())
      if (auto* img = b->gameObject()->getComponent<eng::Image>()) img->sprite = sprites[k == open ? 0 : 1];
}

void CsAvataManager::aOpen() { showTab(0); }

void CsAvataManager::bOpen() { showTab(1); }

std::string CsAvataManager::returnScene() const {
  const Manager* m = Manager::of(world());
  const std::string name = m ? m->sceneName : std::string();
  // the wardrobe never returns into itself
  if (name.empty() || name == "Avata" || !world().hasScene(name)) return "Game";
  return name;
}

// The flag is never cleared again, so pressing the button and the back key together, or
// repeatedly, starts a single load.
void CsAvataManager::LoadScene() {
  if (leaving_) return;
  leaving_ = true;
  show(loading, true);
  startCoroutine(leave(), "CsAvataManager.leave");
}

eng::Task CsAvataManager::leave() {
  // Gives the loading picture switched on in LoadScene a frame to appear before the load begins.
  co_await eng::nextFrame();
  auto op = world().loadSceneAsync(returnScene());
  // Holds the finished scene back until activateWhenReady lets it in.
  op->allowSceneActivation = false;
  co_await eng::activateWhenReady(op);
}
