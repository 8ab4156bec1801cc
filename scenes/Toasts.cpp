// The milestone notices: what changed in the record, the words and pictures for it,
// and the strip that shows them one after another.
#include "scenes/Toasts.h"

#include <algorithm>
#include <deque>
#include <string>

#include "core/Manager.h"
#include "core/UserInfo.h"
#include "engine/Audio.h"
#include "engine/Format.h"
#include "field/FieldRules.h"
#include "scenes/Art.h"
#include "scenes/UiKit.h"
#include "stage/CsStageMonster.h"

namespace scenes {

std::string achievementTitle(int n, const std::array<int32_t, 19>& th) {
  const std::string v = n >= 1 && n <= 19 ? eng::formatGrouped(th[static_cast<size_t>(n - 1)]) : "";
  switch (n) {
    case 1: return std::string(kPlanetKindNames[0]) + " " + v + "개 파괴";
    case 6: return std::string(kPlanetKindNames[1]) + " " + v + "개 파괴";
    case 9: return std::string(kPlanetKindNames[2]) + " " + v + "개 파괴";
    case 13: return std::string(kPlanetKindNames[3]) + " " + v + "개 파괴";
    case 16: return std::string(kPlanetKindNames[4]) + " " + v + "개 파괴";
    case 3: case 8: case 11: case 18: return "골드 " + v + " 모으기";
    case 4: case 14: return "발사 버튼 " + v + "번 누르기";
    case 5: return "차원이동 " + v + "번";
    case 20: return "모든 업적 달성";
    default: return "보스 " + v + "마리 처치";
  }
}

RecordMarks marksOf(const userInfo& u) {
  RecordMarks r;
  r.achievements = u.achievements;
  r.relic = u.Relic;
  r.bossCount = u.bossCount;
  r.dim = u._dim;
  r.stone = u.stone;
  r.stageCount = u._stageCount;
  return r;
}

namespace {

// One step of play raises a count by one at most and never lowers it.
template <class T>
bool playStep(T was, T now) {
  return now >= was && now - was <= 1;
}

bool replacedFromOutside(const RecordMarks& was, const RecordMarks& now) {
  if (!playStep(was.relic, now.relic) || !playStep(was.bossCount, now.bossCount) || !playStep(was.dim, now.dim))
    return true;
  for (size_t i = 0; i < now.achievements.size(); ++i)
    if (was.achievements[i] == 1 && now.achievements[i] != 1) return true;
  return false;
}

}  // namespace

std::vector<Notice> noticesBetween(const RecordMarks& was, const RecordMarks& now,
                                   const std::array<int32_t, 19>& thresholds,
                                   const std::array<int32_t, 10>& relicPower) {
  std::vector<Notice> out;
  if (replacedFromOutside(was, now)) return out;
  for (size_t i = 0; i < now.achievements.size(); ++i) {
    if (was.achievements[i] == 1 || now.achievements[i] != 1) continue;
    const int n = static_cast<int>(i) + 1;
    out.push_back({NoticeKind::Achievement, n, "업적 달성!", achievementTitle(n, thresholds) + " · 공격력 +10%"});
  }
  if (now.relic == was.relic + 1 && now.relic >= 1 && now.relic <= static_cast<int32_t>(relicPower.size())) {
    const int32_t power = relicPower[static_cast<size_t>(now.relic - 1)];
    out.push_back({NoticeKind::Relic, now.relic, "유물 획득!",
                   "유물 " + std::to_string(now.relic) + " · 공격력 +" + std::to_string(power) + "%"});
  }
  if (now.bossCount == was.bossCount + 1 && now.bossCount >= 1 && now.bossCount < art::kAvatars)
    out.push_back({NoticeKind::Avatar, now.bossCount, "새 아바타!", "옷장에서 입을 수 있습니다"});
  if (now.bossCount == was.bossCount + 1 && now.bossCount >= 1 && now.bossCount < art::kBulletSkins)
    out.push_back({NoticeKind::Bullet, now.bossCount, "새 탄환!", "옷장에서 고를 수 있습니다"});
  // The video pays its stones alone; a rebirth or the end of the game that pays as
  // much also moves the stage back.
  if (now.stone - was.stone == 100 && now.stageCount == was.stageCount)
    out.push_back({NoticeKind::VideoStones, 100, "보상 획득!", "강화석 +100"});
  if (now.dim == was.dim + 1) {
    std::string line = field::dimHeadline(now.dim);
    std::replace(line.begin(), line.end(), '\n', ' ');
    out.push_back({NoticeKind::Dimension, now.dim, "차원이동!", line});
  }
  return out;
}

namespace {

// Above every scene's canvases, under the store's notice and the video overlay.
constexpr int kSortingOrder = 890;
constexpr eng::Vec2 kSize{530, 84};
// Right of the dimension's pill, left of the story and video buttons.
constexpr float kTopX = 50;
constexpr float kTopY = 246;
constexpr float kBottomY = -314;
// How far a notice slides as it comes in.
constexpr float kSlide = 26;

eng::Sprite iconOf(const Notice& n) {
  const int i = static_cast<int>(std::clamp<int64_t>(n.index, 0, 1000));
  switch (n.kind) {
    case NoticeKind::Achievement: return art::icon("achievement");
    case NoticeKind::Relic: return art::relic(i - 1);
    case NoticeKind::Avatar: return art::avatarPortrait(i);
    case NoticeKind::Bullet: return art::bullet(i);
    case NoticeKind::VideoStones: return art::icon("stone");
    case NoticeKind::Dimension: return art::icon("dimension");
  }
  return art::icon("achievement");
}

class Toasts : public eng::Component {
 public:
  eng::Ref<eng::GameObject> panel;
  eng::Ref<eng::Image> back, icon;
  eng::Ref<eng::Text> title, detail;

  void update() override {
    watch();
    show();
  }

 private:
  void watch() {
    Manager* m = Manager::of(world());
    if (!m) {
      seen_ = false;
      return;
    }
    const RecordMarks now = marksOf(m->user);
    // The splash reads or makes the record: nothing there is earned.
    if (!seen_ || world().sceneName() == "Splash") {
      was_ = now;
      seen_ = true;
      return;
    }
    if (now == was_) return;
    std::array<int32_t, 10> power{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    if (const CsStageMonster* mo = world().findComponent<CsStageMonster>(true)) power = mo->PelicPower;
    for (Notice& n : noticesBetween(was_, now, m->achievements, power)) {
      if (queue_.size() >= kToastQueue) queue_.pop_front();
      queue_.push_back(std::move(n));
    }
    was_ = now;
  }

  void show() {
    eng::GameObject* p = panel.get();
    if (!p) return;
    if (!showing_) {
      if (queue_.empty()) return;
      const Notice n = std::move(queue_.front());
      queue_.pop_front();
      if (eng::Text* t = title.get()) t->text = n.title;
      if (eng::Text* t = detail.get()) t->text = n.detail;
      if (eng::Image* i = icon.get()) i->sprite = iconOf(n);
      showing_ = true;
      age_ = 0;
      p->setActive(true);
      eng::playSound(world(), eng::Sfx::Notice);
    } else {
      age_ += world().deltaTime();
    }
    if (age_ >= kToastSeconds) {
      showing_ = false;
      p->setActive(false);
      return;
    }
    // in: up from below its place and brighter; out: a plain fade
    const float in = std::min(1.0f, age_ / kToastIn);
    const float out = std::clamp((kToastSeconds - age_) / kToastOut, 0.0f, 1.0f);
    const float a = std::min(in, out);
    const eng::RectTransform::Box box = toastBox(world().sceneName());
    const float eased = 1 - (1 - in) * (1 - in);
    p->localPosition = {(box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f - kSlide * (1 - eased), 0};
    if (eng::Image* b = back.get()) b->color.a = 0.88f * a;
    if (eng::Image* i = icon.get()) i->color.a = a;
    for (eng::Text* t : {title.get(), detail.get()})
      if (t) {
        t->color.a = a;
        t->outlineColor.a = a;
      }
  }

  RecordMarks was_;
  bool seen_ = false;
  std::deque<Notice> queue_;
  bool showing_ = false;
  float age_ = 0;
};

}  // namespace

eng::RectTransform::Box toastBox(std::string_view scene) {
  const bool low = scene == "Boss" || scene == "Avata";
  const float x = low ? 0 : kTopX, y = low ? kBottomY : kTopY;
  return {x - kSize.x * 0.5f, y - kSize.y * 0.5f, x + kSize.x * 0.5f, y + kSize.y * 0.5f};
}

eng::GameObject* installToasts(eng::World& w) {
  // Unnamed and without a text of its own: while no notice shows, nothing of it is
  // in a scenario's dump.
  eng::GameObject* root = ui::canvas(w, "", kSortingOrder);
  auto* toasts = root->addComponent<Toasts>();
  eng::Image* strip = ui::image(root, "toastPanel", {kTopX, kTopY}, kSize, nullptr, {0.05f, 0.07f, 0.2f, 0.88f});
  strip->cornerRadius = 18;
  // A notice, not a dialog: touches go through to the game beneath.
  strip->raycastTarget = false;
  eng::GameObject* p = strip->gameObject();
  eng::Image* icon = ui::image(p, "toastIcon", {-kSize.x * 0.5f + 48, 0}, {68, 68}, art::icon("achievement"));
  icon->raycastTarget = false;
  icon->preserveAspect = true;
  eng::Text* title = ui::text(p, "toastTitle", "", {40, 17}, {kSize.x - 120, 34}, 25, {1.0f, 0.86f, 0.4f, 1},
                              eng::Align::Left);
  title->bold = true;
  title->outline = true;
  title->outlineColor = {0.1f, 0.05f, 0, 1};
  eng::Text* detail = ui::text(p, "toastText", "", {40, -17}, {kSize.x - 120, 30}, 20, {1, 1, 1, 1}, eng::Align::Left);
  detail->outline = true;
  detail->outlineColor = {0, 0, 0.1f, 1};
  toasts->panel = p;
  toasts->back = strip;
  toasts->icon = icon;
  toasts->title = title;
  toasts->detail = detail;
  p->setActive(false);
  w.dontDestroyOnLoad(root);
  return root;
}

}  // namespace scenes
