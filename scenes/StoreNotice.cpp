// The store notice: what it looks like, and the watch that shows it once per change.
#include "scenes/StoreNotice.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/Manager.h"
#include "core/Services.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "engine/Utf8.h"
#include "platform/GamesService.h"
#include "scenes/Art.h"
#include "scenes/UiKit.h"

namespace scenes {
namespace {

// Above every scene's canvases, below the video overlay (which covers everything).
constexpr int kSortingOrder = 900;
// Below the counters along the top, clear of the buttons down both sides.
constexpr eng::Vec2 kAt{0, 168};
constexpr eng::Vec2 kSize{640, 96};
// The reason is the store's own text; one longer than the strip holds is cut.
constexpr std::size_t kMaxReasonBytes = 120;

// Cut at a character boundary.
std::string shortened(const std::string& reason) {
  if (reason.size() <= kMaxReasonBytes) return reason;
  std::size_t end = 0;
  for (std::size_t n; end < kMaxReasonBytes - 3 && (n = eng::utf8Sequence(reason, end)) > 0 &&
                      end + n <= kMaxReasonBytes - 3;)
    end += n;
  return reason.substr(0, end) + "...";
}

class StoreNotice : public eng::Component {
 public:
  eng::Ref<eng::GameObject> panel;
  eng::Ref<eng::Text> reason;

  void update() override {
    eng::KeyValueStore* store = services(world()).store;
    std::string now = store ? store->problem() : std::string();
    // The profile tells the player's id: told when the record is kept but it is not.
    if (plat::GamesService* games = services(world()).games; now.empty() && games) now = games->problem();
    if (now == shown_) return;
    // Once per change: the strip and one line for the log.
    if (now.empty())
      eng::log("store notice: progress is saved again; the notice is hidden");
    else
      eng::log("store notice: progress cannot be saved (" + now + "); the notice stays on screen while it lasts");
    shown_ = std::move(now);
    // The reason, and under it how to mend it when the store says.
    const std::size_t cut = shown_.find('\n');
    std::string lines = shortened(shown_.substr(0, cut));
    if (cut != std::string::npos) lines += "\n" + shortened(shown_.substr(cut + 1));
    if (eng::Text* t = reason.get()) t->text = eng::escapeBadBytes(lines);
    if (eng::GameObject* p = panel.get()) p->setActive(!shown_.empty());
  }

 // Whether the strip is on the screen (the store or the profile cannot keep what
  // the game gives them).
  [[nodiscard]] bool showing() const noexcept { return !shown_.empty(); }

 private:
  std::string shown_;
};

// The mark that the record was saved: a check and a word in the gap of the top row,
// shown for a moment when a save lands and the store keeps it. Saves come with every
// purchase, so it shows at most once in kQuiet seconds, and never over the strip.
class SaveMark : public eng::Component {
 public:
  static constexpr float kShown = 1.6f;   // seconds on the screen, its fade included
  static constexpr float kFade = 0.4f;
  static constexpr float kQuiet = 20.0f;  // between two showings
  eng::Ref<eng::GameObject> mark;
  eng::Ref<eng::Image> icon;
  eng::Ref<eng::Text> word;
  // the strip's watch, which reads the store each frame: it runs first
  eng::Ref<StoreNotice> notice;

  void update() override {
    const float dt = world().deltaTime();
    sinceShown_ += dt;
    const Manager* m = Manager::of(world());
    const std::uint64_t saves = m ? m->saves() : 0;
    const eng::KeyValueStore* store = services(world()).store;
    const StoreNotice* strip = notice.get();
    const bool kept = store && store->keepsValues() && strip && !strip->showing();
    if (saves != seen_) {
      seen_ = saves;
      if (kept && sinceShown_ >= kQuiet) {
        sinceShown_ = 0.0f;
        left_ = kShown;
      }
    }
    eng::GameObject* o = mark.get();
    if (!o) return;
    if (left_ <= 0.0f || !kept) {
      left_ = 0.0f;
      if (o->activeSelf()) o->setActive(false);
      return;
    }
    left_ -= dt;
    const float elapsed = kShown - left_;
    const float alpha = std::clamp(std::min(elapsed, left_) / kFade, 0.0f, 1.0f) * 0.85f;
    if (!o->activeSelf()) o->setActive(true);
    if (eng::Image* i = icon.get()) i->color.a = alpha;
    if (eng::Text* t = word.get()) t->color.a = alpha;
  }

 private:
  std::uint64_t seen_ = 0;
  float left_ = 0.0f;
  float sinceShown_ = kQuiet;
};

}  // namespace

eng::GameObject* installStoreNotice(eng::World& w) {
  // Unnamed: while the strip is hidden, nothing of it shows in a scenario's dump.
  eng::GameObject* root = ui::canvas(w, "", kSortingOrder);
  auto* watch = root->addComponent<StoreNotice>();
  eng::Image* strip = ui::image(root, "storeNoticePanel", kAt, kSize, nullptr, {0.28f, 0.04f, 0.06f, 0.82f});
  // A notice, not a dialog: touches go through to the game beneath.
  strip->raycastTarget = false;
  eng::GameObject* p = strip->gameObject();
  ui::text(p, "storeNoticeTitle", std::string(kStoreNoticeTitle), {0, 25}, {kSize.x - 24, 34}, 24,
           {1.0f, 0.86f, 0.42f, 1})
      ->bold = true;
  watch->reason = ui::text(p, "storeNoticeReason", "", {0, -19}, {kSize.x - 24, 48}, 15, {1, 1, 1, 0.9f});
  watch->panel = p;
  p->setActive(false);

  auto* saved = root->addComponent<SaveMark>();
  // as large as the game's smallest readable words, which a phone shows at 12 CSS px
  eng::GameObject* mark = ui::node(root, "saveMark", {100, 282}, {140, 34});
  eng::Image* check = ui::image(mark, "icon", {-50, 0}, {28, 28}, art::icon("check"));
  check->raycastTarget = false;
  eng::Text* word = ui::text(mark, "text", "저장됨", {14, 0}, {100, 32}, 23, {1, 1, 1, 1});
  saved->mark = mark;
  saved->icon = check;
  saved->word = word;
  saved->notice = watch;
  mark->setActive(false);
  w.dontDestroyOnLoad(root);
  return root;
}

}  // namespace scenes
