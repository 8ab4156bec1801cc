// The milestones, as a player meets them: each one brings one notice with its sound,
// several at once come one after another, none covers a button of the scene, the
// record and its saves are the same with or without them, and the boss's clear
// panel shows what the win opens. The title theme greets the first run and the
// ending has a theme of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/Manager.h"
#include "engine/Audio.h"
#include "engine/Ui.h"
#include "headless/Scenario.h"
#include "host/GameHost.h"
#include "host/StateDump.h"
#include "scenes/Art.h"
#include "scenes/Music.h"
#include "scenes/Toasts.h"

namespace {

namespace fs = std::filesystem;
using scenes::Notice;
using scenes::NoticeKind;
using scenes::RecordMarks;

// --- what a change of the record earns ---

const std::array<int32_t, 19> kThresholds = defaultAchievementThresholds();
const std::array<int32_t, 10> kRelicPower{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};

RecordMarks withAchievements(RecordMarks r, std::initializer_list<int> numbers) {
  for (int n : numbers) r.achievements[static_cast<size_t>(n - 1)] = 1;
  return r;
}

TEST(Notices, EachMilestoneOfOneStepOfPlayAndNothingFromARecordReplacedFromOutside) {
  RecordMarks base;
  base.bossCount = 3;
  base.relic = 2;
  base.dim = 4;
  base.stone = 250;
  base.stageCount = 420;
  base = withAchievements(base, {1, 2});
  struct Expected {
    NoticeKind kind;
    const char* title;
    const char* detail;
  };
  struct Case {
    const char* what;
    RecordMarks now;
    std::vector<Expected> notices;
  };
  auto changed = [&](auto edit) {
    RecordMarks r = base;
    edit(r);
    return r;
  };
  const Case cases[] = {
      {"nothing changed", base, {}},
      {"an achievement",
       withAchievements(base, {4}),
       {{NoticeKind::Achievement, "업적 달성!", "발사 버튼 100번 누르기 · 공격력 +10%"}}},
      {"a boss win: its achievements by number, then the avatar and the projectile",
       changed([](RecordMarks& r) {
         r = withAchievements(r, {10, 7});
         r.bossCount = 4;
       }),
       {{NoticeKind::Achievement, "업적 달성!", "보스 5마리 처치 · 공격력 +10%"},
        {NoticeKind::Achievement, "업적 달성!", "보스 10마리 처치 · 공격력 +10%"},
        {NoticeKind::Avatar, "새 아바타!", "옷장에서 입을 수 있습니다"},
        {NoticeKind::Bullet, "새 탄환!", "옷장에서 고를 수 있습니다"}}},
      {"a relic", changed([](RecordMarks& r) { r.relic = 3; }),
       {{NoticeKind::Relic, "유물 획득!", "유물 3 · 공격력 +30%"}}},
      {"the video's stones", changed([](RecordMarks& r) { r.stone += 100; }),
       {{NoticeKind::VideoStones, "보상 획득!", "강화석 +100"}}},
      {"a dimension shift", changed([](RecordMarks& r) { r.dim = 5; }),
       {{NoticeKind::Dimension, "차원이동!", "5차원 (골드 50% 증가)"}}},
      {"a rebirth that pays 100 stones moves the stage back",
       changed([](RecordMarks& r) {
         r.stone += 100;
         r.stageCount = 0;
       }),
       {}},
      {"stones spent", changed([](RecordMarks& r) { r.stone -= 100; }), {}},
      {"a count that climbs by more than one", changed([](RecordMarks& r) {
         r.bossCount = 30;
         r = withAchievements(r, {7, 10, 12});
       }),
       {}},
      {"a count that falls", changed([](RecordMarks& r) {
         r.relic = 1;
         r = withAchievements(r, {5});
       }),
       {}},
      {"an achievement lost", changed([](RecordMarks& r) {
         r.achievements[0] = 0;
         r.dim = 5;
       }),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Notice> got = scenes::noticesBetween(base, c.now, kThresholds, kRelicPower);
    ASSERT_EQ(got.size(), c.notices.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.notices[i].kind) << i;
      EXPECT_EQ(got[i].title, c.notices[i].title) << i;
      EXPECT_EQ(got[i].detail, c.notices[i].detail) << i;
    }
  }
}

// --- in a running game ---

// A game on a fresh data folder, driven by script lines.
class Game {
 public:
  explicit Game(bool notices = true) {
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() / ("pi-toasts-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir_);
    launch();
    if (!notices)
      if (eng::GameObject* panel = world().find("toastPanel", true)) panel->parent()->setActive(false);
  }
  ~Game() {
    runner_.reset();
    host_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The next launch on the same data folder.
  void launch() {
    runner_.reset();
    host_.reset();
    HostOptions o;
    o.dataDir = dir_;
    o.seed = 1;
    o.logFile = false;
    host_ = std::make_unique<GameHost>(o);
    host_->boot();
    runner_ = std::make_unique<scenario::Runner>(*host_, 60, out_, err_);
  }
  eng::World& world() { return host_->world(); }
  GameHost& host() { return *host_; }
  // Runs script lines; false (with the runner's message) when one fails.
  ::testing::AssertionResult play(const std::string& script) {
    std::istringstream in(script);
    if (runner_->run(in, "toasts") == scenario::Exit::Ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << err_.str();
  }
  // From the splash to the planet field, as a first launch goes.
  ::testing::AssertionResult toField() {
    return play(
        "wait 0.1\nset record.tutorial 4\nwait 1.3\n"
        "click introPages[0]\nclick introPages[1]\nclick introPages[2]\n"
        "wait-until scene == Game 3\nwait 0.1\n");
  }
  Manager& manager() { return *Manager::instance.get(); }
  void frame() { host_->frame(1.0f / 60.0f); }

  eng::GameObject* panel() { return world().find("toastPanel", true); }
  bool shown() {
    eng::GameObject* p = panel();
    return p && p->activeInHierarchy();
  }
  std::string text(const char* name) {
    eng::GameObject* o = world().find(name, true);
    auto* t = o ? o->getComponent<eng::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  uint64_t noticeSounds() {
    const eng::SoundCues& cues = world().slot<eng::SoundCues>();
    uint64_t n = 0;
    for (uint64_t i = cues.count() > eng::SoundCues::kKept ? cues.count() - eng::SoundCues::kKept : 0; i < cues.count(); ++i)
      n += cues.at(i) == eng::Sfx::Notice;
    return n;
  }
  // The titles and texts of the notices that come up over `seconds`, in order, and
  // whether two ever showed at once.
  std::vector<std::string> watch(float seconds) {
    std::vector<std::string> seen;
    bool was = shown();
    std::string last = was ? text("toastTitle") + " | " + text("toastText") : "";
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
      frame();
      const bool now = shown();
      const std::string what = now ? text("toastTitle") + " | " + text("toastText") : "";
      if (now && (!was || what != last)) seen.push_back(what);
      was = now;
      last = what;
    }
    return seen;
  }

 private:
  fs::path dir_;
  std::unique_ptr<GameHost> host_;
  std::ostringstream out_, err_;
  std::unique_ptr<scenario::Runner> runner_;
};

TEST(Toasts, AMilestoneComesUpOnceWithItsSoundAndGoesAway) {
  Game g;
  ASSERT_TRUE(g.toField());
  EXPECT_FALSE(g.shown()) << "a notice for a record that was only read at launch";
  const uint64_t sounds = g.noticeSounds();
  {
    auto scope = g.host().enter();
    g.manager().user.achievements[0] = 1;
  }
  g.frame();
  ASSERT_TRUE(g.shown());
  EXPECT_EQ(g.text("toastTitle"), "업적 달성!");
  EXPECT_EQ(g.text("toastText"), "암석 행성 100개 파괴 · 공격력 +10%");
  EXPECT_EQ(g.noticeSounds(), sounds + 1);
  // It stays, goes, and does not come back for the same milestone.
  EXPECT_TRUE(g.watch(scenes::kToastSeconds * 0.9f).empty());
  EXPECT_TRUE(g.shown());
  EXPECT_TRUE(g.watch(10).empty());
  EXPECT_FALSE(g.shown());
  EXPECT_EQ(g.noticeSounds(), sounds + 1);
}

TEST(Toasts, TheMilestonesOfPlayComeOneAfterAnother) {
  Game g;
  ASSERT_TRUE(g.toField());
  // the shift of a dimension, which is also an achievement, and the stones of a video
  ASSERT_TRUE(g.play("set record.gold 8660\nclick dimensionButton\nwait 0.05\nclick _dim\nexpect record._dim == 1\n"));
  std::vector<std::string> seen = g.watch(0.5f);
  ASSERT_TRUE(g.play("click AdsButtons[2]\n"));
  for (const std::string& s : g.watch(15)) seen.push_back(s);
  const std::vector<std::string> want{"업적 달성! | 차원이동 1번 · 공격력 +10%", "차원이동! | 1차원 (골드 10% 증가)",
                                      "보상 획득! | 강화석 +100"};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(g.manager().user.stone, 100);
}

TEST(Toasts, ABossWinShowsItsNoticesInTurnAndItsPanelShowsWhatItOpens) {
  struct Case {
    int32_t before;  // bosses beaten before the fight
    std::vector<std::string> achievements;  // what the win also reaches
  } cases[] = {
      {0, {"업적 달성! | 보스 1마리 처치 · 공격력 +10%"}},
      // a count set beyond the bosses' achievements reaches them all at the next win
      {6, {"업적 달성! | 보스 1마리 처치 · 공격력 +10%", "업적 달성! | 보스 5마리 처치 · 공격력 +10%"}},
      {12, {"업적 달성! | 보스 1마리 처치 · 공격력 +10%", "업적 달성! | 보스 5마리 처치 · 공격력 +10%",
            "업적 달성! | 보스 10마리 처치 · 공격력 +10%"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    Game g;
    ASSERT_TRUE(g.toField());
    ASSERT_TRUE(g.play("set record._inc 600\nset record.bossCount " + std::to_string(c.before) +
                       "\nclick bossRoom\nwait-until scene == Boss 3\nwait 0.1\ndown fireButton\n"
                       "wait-until record.bossCount > " + std::to_string(c.before) + " 20\nup fireButton\n"));
    std::vector<std::string> seen = g.watch(0.1f);
    ASSERT_TRUE(g.play("wait-until active(CelarPanel) == true 8\n"));
    const int k = c.before + 1;
    auto picture = [&](const char* path) {
      eng::GameObject* o = g.world().find(path);
      auto* img = o ? o->getComponent<eng::Image>() : nullptr;
      return img ? img->sprite : eng::Sprite{};
    };
    EXPECT_EQ(picture("unlockAvatar/picture").get(), art::avatarPortrait(k).get());
    EXPECT_EQ(picture("unlockBullet/picture").get(), art::bullet(k).get());
    EXPECT_EQ(g.text("unlockAvatar/name"), "아바타 " + std::to_string(k));
    EXPECT_EQ(g.text("unlockBullet/name"), "탄환 " + std::to_string(k));
    for (const std::string& s : g.watch(20)) seen.push_back(s);
    std::vector<std::string> want = c.achievements;
    want.push_back("새 아바타! | 옷장에서 입을 수 있습니다");
    want.push_back("새 탄환! | 옷장에서 고를 수 있습니다");
    EXPECT_EQ(seen, want);
  }
}

using Box = eng::RectTransform::Box;
bool overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

TEST(Toasts, ANoticeCoversNoButtonOfTheSceneItShowsIn) {
  struct Case {
    const char* scene;
    const char* enter;
    bool fire = true;  // a play scene, with its fire button
  } cases[] = {
      {"Game", ""},
      {"Stage", "set record.bossCount 30\nset record._Planet 1\ncall LoadScene Stage\nwait-until scene == Stage 5\n"},
      {"Boss", "click bossRoom\nwait-until scene == Boss 3\n"},
      {"Avata", "call LoadScene Avata\nwait-until scene == Avata 3\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Game g;
    ASSERT_TRUE(g.toField());
    ASSERT_TRUE(g.play(std::string(c.enter) + "wait 0.5\n"));
    {
      auto scope = g.host().enter();
      g.manager().user.achievements[3] = 1;
    }
    // fully in
    g.watch(scenes::kToastIn + 0.1f);
    ASSERT_TRUE(g.shown());
    const Box toast = g.panel()->getComponent<eng::RectTransform>()->canvasBox();
    const Box want = scenes::toastBox(c.scene);
    EXPECT_NEAR(toast.x0, want.x0, 0.5f);
    EXPECT_NEAR(toast.y1, want.y1, 0.5f);
    // inside the screen
    EXPECT_GE(toast.x0, -640.0f);
    EXPECT_LE(toast.x1, 640.0f);
    EXPECT_GE(toast.y0, -360.0f);
    EXPECT_LE(toast.y1, 360.0f);
    if (c.fire) {
      eng::GameObject* fire = g.world().find("fireButton");
      ASSERT_NE(fire, nullptr);
      EXPECT_FALSE(overlap(toast, fire->getComponent<eng::RectTransform>()->canvasBox())) << "over the fire button";
    }
    int buttons = 0;
    for (eng::GameObject* o : g.world().objects()) {
      if (o->destroyed() || !o->activeInHierarchy() || !o->getComponent<eng::Button>()) continue;
      auto* rt = o->getComponent<eng::RectTransform>();
      if (!rt) continue;
      const Box b = rt->canvasBox();
      // a full-screen catcher (a page to tap through) lies under everything
      if (b.x1 - b.x0 >= 1280 && b.y1 - b.y0 >= 720) continue;
      ++buttons;
      EXPECT_FALSE(overlap(toast, b)) << "over " << o->name;
    }
    EXPECT_GE(buttons, 2) << "the buttons of the scene were not looked at";
  }
}

// The same scripted run, with notices and with the notices switched off from the
// start: the record, what the store holds and how often it was written are the same,
// and so is everything the state dump shows but the notices themselves.
TEST(Toasts, TheRecordAndItsSavesAreTheSameWithAndWithoutNotices) {
  const std::string run =
      "down fireButton\nwait 20\nup fireButton\n"
      "set record.gold 8660\nclick dimensionButton\nwait 0.05\nclick _dim\n"
      "click AdsButtons[2]\nwait-until record.stone == 100 15\n"
      "set record._inc 300\nclick bossRoom\nwait-until scene == Boss 3\nwait 0.1\ndown fireButton\n"
      "wait-until active(CelarPanel) == true 20\nup fireButton\nclick clearButton\n"
      "wait-until scene == Game 3\nwait 1\n";
  struct Outcome {
    std::string stored;
    uint64_t saves = 0;
    std::string dump;
    bool noticed = false;
  };
  auto playOnce = [&](bool notices) {
    Game g(notices);
    Outcome o;
    EXPECT_TRUE(g.toField());
    std::istringstream lines(run);
    std::string line;
    // a notice seen on the way (so the run is one that has them)
    while (std::getline(lines, line)) {
      EXPECT_TRUE(g.play(line + "\n"));
      o.noticed = o.noticed || g.shown();
    }
    const bool last = !g.watch(0.1f).empty();
    o.noticed = o.noticed || last;
    // the player id the local games service makes is the machine's own
    auto stored = nlohmann::ordered_json::parse(g.host().store().getString("json").value_or("{}"), nullptr, false);
    if (stored.is_object()) stored.erase("Id");
    o.stored = stored.dump();
    o.saves = g.manager().saves();
    auto dump = nlohmann::ordered_json::parse(host::comparableDump(host::dumpJson(g.world())));
    nlohmann::ordered_json kept = nlohmann::ordered_json::array();
    for (auto& obj : dump["objects"])
      if (obj["name"].get<std::string>().rfind("toast", 0) != 0) kept.push_back(obj);
    dump["objects"] = kept;
    o.dump = dump.dump();
    return o;
  };
  const Outcome with = playOnce(true), without = playOnce(false);
  EXPECT_TRUE(with.noticed);
  EXPECT_FALSE(without.noticed);
  EXPECT_NE(with.stored.find("\"_dim\":1"), std::string::npos) << with.stored;
  EXPECT_EQ(with.stored, without.stored);
  EXPECT_EQ(with.saves, without.saves);
  EXPECT_EQ(with.dump, without.dump);
}

// --- the themes ---

int32_t track(Game& g) {
  const Manager& m = g.manager();
  for (size_t i = 0; i < m.audioClips.size(); ++i)
    if (m.audioSource->clip == m.audioClips[i]) return static_cast<int32_t>(i);
  return -1;
}

TEST(Themes, TheTitleThemeGreetsTheEmblemAndTheStoryPagesUntilTheFieldPlaysItsOwn) {
  Game g;
  g.frame();
  ASSERT_EQ(g.manager().audioClips.size(), static_cast<size_t>(music::kTracks));
  EXPECT_EQ(track(g), music::kTrackTitle);
  EXPECT_TRUE(g.manager().audioSource->isPlaying());
  EXPECT_FALSE(g.manager().audioSource->mute);
  ASSERT_TRUE(g.play("wait 1.4\nexpect active(introPages[0]) == true\n"));
  EXPECT_EQ(track(g), music::kTrackTitle);
  EXPECT_EQ(g.manager().audioSource->playCount(), 1) << "the theme started over on the way";
  ASSERT_TRUE(g.play("click introPages[0]\nclick introPages[1]\nclick introPages[2]\nwait-until scene == Game 3\nwait 0.1\n"));
  EXPECT_EQ(track(g), music::kTrackField);
}

TEST(Themes, APlayerWhoSwitchedTheMusicOffHearsNoTitleTheme) {
  Game g;
  ASSERT_TRUE(g.toField());
  ASSERT_TRUE(g.play("set record.bgm 1\nsave\n"));
  g.launch();
  ASSERT_TRUE(g.play("frames 3\n"));
  EXPECT_EQ(track(g), music::kTrackTitle);
  EXPECT_TRUE(g.manager().audioSource->mute);
  ASSERT_TRUE(g.play("wait-until active(title) == true 3\n"));
  EXPECT_TRUE(g.manager().audioSource->mute);
}

TEST(Themes, TheEndingHasItsThemeFromTheLastKillUntilTheFieldOpens) {
  Game g;
  ASSERT_TRUE(g.toField());
  ASSERT_TRUE(g.play(
      "set record.bossCount 30\nset record._Planet 1\nset record._inc 900\nset record._per 900\n"
      "set record._pro 900\nset record.NowStage \"Stage\"\nsave\ncall LoadScene Stage\nwait-until scene == Stage 5\nwait 0.1\n"));
  EXPECT_EQ(track(g), music::kTrackStage);
  ASSERT_TRUE(g.play("set record._stageCount 1000\ndown fireButton\nwait-until record._stageCount == 1001 10\nup fireButton\nframes 2\n"));
  EXPECT_EQ(track(g), music::kTrackEnding);
  // the credits, whose line rolls on
  ASSERT_TRUE(g.play("wait-until active(endingcredit) == true 6\n"));
  const std::string first = g.text("thanks");
  ASSERT_TRUE(g.play("wait 4.5\n"));
  EXPECT_NE(g.text("thanks"), first) << "the credits stand still";
  EXPECT_EQ(track(g), music::kTrackEnding);
  // back in the stage with the credits waiting, the theme is there again
  g.launch();
  ASSERT_TRUE(g.play("wait-until scene == Stage 5\nwait 0.2\nexpect active(endingcredit) == true\n"));
  EXPECT_EQ(track(g), music::kTrackEnding);
  ASSERT_TRUE(g.play("click endButton\nwait-until scene == Game 3\nwait 0.1\n"));
  EXPECT_EQ(track(g), music::kTrackField);
}

}  // namespace
