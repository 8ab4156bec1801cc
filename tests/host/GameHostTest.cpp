// Two games in one process: each host owns its world, record, services and random
// stream, so neither sees the other's state whatever order their frames run in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "boss/CsBossManager.h"
#include "combat/CsPlayer.h"
#include "core/Manager.h"
#include "engine/Ui.h"
#include "field/CsGameManager.h"
#include "engine/Random.h"
#include "host/FrontEnd.h"
#include "host/GameHost.h"
#include "platform/GamesService.h"
#include "platform/Paths.h"
#include "platform/SavedGames.h"
#include "tests/support/ScopedEnv.h"

namespace {

std::filesystem::path freshDir(const std::string& name) {
  auto d = std::filesystem::temp_directory_path() / ("pi-host-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(d);
  return d;
}

std::unique_ptr<GameHost> makeGame(const std::filesystem::path& dir, uint64_t seed) {
  HostOptions o;
  o.dataDir = dir;
  o.seed = seed;
  o.fakeGames = true;
  o.logFile = false;
  auto h = std::make_unique<GameHost>(o);
  h->boot();
  return h;
}

// Runs one frame of each game in turn, so their frames interleave.
void interleave(GameHost& a, GameHost& b, int frames) {
  for (int i = 0; i < frames; ++i) {
    a.frame(1.0f / 60.0f);
    b.frame(1.0f / 60.0f);
  }
}

class TwoGamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dirA_ = freshDir("a");
    dirB_ = freshDir("b");
  }
  void TearDown() override {
    a.reset();
    b.reset();
    std::filesystem::remove_all(dirA_);
    std::filesystem::remove_all(dirB_);
  }
  std::filesystem::path dirA_, dirB_;
  std::unique_ptr<GameHost> a, b;
};

TEST_F(TwoGamesTest, EachGameHasItsOwnManagerRecordAndServices) {
  a = makeGame(dirA_, 1);
  b = makeGame(dirB_, 1);
  interleave(*a, *b, 90);
  Manager* ma = nullptr;
  Manager* mb = nullptr;
  {
    auto scope = a->enter();
    ma = Manager::instance.get();
    ASSERT_NE(ma, nullptr);
    ma->user.gold = 12345;
    ma->SaveUserInfo();
    EXPECT_EQ(services().store, &a->store());
  }
  {
    auto scope = b->enter();
    mb = Manager::instance.get();
    ASSERT_NE(mb, nullptr);
    EXPECT_NE(ma, mb);
    EXPECT_EQ(mb->user.gold, 0);
    EXPECT_EQ(services().store, &b->store());
  }
  interleave(*a, *b, 10);
  EXPECT_NE(a->store().getString("json").value_or("").find("\"gold\":12345"), std::string::npos);
  EXPECT_EQ(b->store().getString("json").value_or("").find("\"gold\":12345"), std::string::npos);
}

TEST_F(TwoGamesTest, RandomStreamsAreIndependentOfTheOtherGamesDraws) {
  // a game alone, and the same game beside another that draws a lot: same numbers
  auto solo = makeGame(dirA_, 7);
  solo->frame(1.0f / 60.0f);
  int alone[8];
  {
    auto scope = solo->enter();
    for (int& v : alone) v = eng::random().range(0, 1000000);
  }
  solo.reset();
  std::filesystem::remove_all(dirA_);

  a = makeGame(dirA_, 7);
  b = makeGame(dirB_, 99);
  a->frame(1.0f / 60.0f);
  b->frame(1.0f / 60.0f);
  {
    auto scope = b->enter();
    for (int i = 0; i < 1000; ++i) (void)eng::random().range(0, 10);
  }
  auto scope = a->enter();
  for (int v : alone) EXPECT_EQ(eng::random().range(0, 1000000), v);
}

TEST_F(TwoGamesTest, EndingOneGameLeavesTheOtherRunning) {
  a = makeGame(dirA_, 1);
  b = makeGame(dirB_, 2);
  interleave(*a, *b, 60);
  a.reset();
  for (int i = 0; i < 120; ++i) b->frame(1.0f / 60.0f);
  auto scope = b->enter();
  EXPECT_NE(Manager::instance.get(), nullptr);
  EXPECT_GT(b->world().frameCount(), 0u);
}

// A front end that counts what the host asks of it.
class CountingFrontEnd final : public host::FrontEnd {
 public:
  int pumps = 0, presents = 0;
  bool open = true;
  bool pumpInput(eng::World&) override {
    ++pumps;
    return open;
  }
  float frameSeconds() override { return 1.0f / 60.0f; }
  void present(eng::World&) override { ++presents; }
  bool screenshot(eng::World&, const std::string&) override { return false; }
};

TEST_F(TwoGamesTest, RunFrameDrivesOneFrameAndStopsWhenClosedOrAskedToQuit) {
  a = makeGame(dirA_, 1);
  CountingFrontEnd fe;
  const uint64_t before = a->world().frameCount();
  EXPECT_TRUE(host::runFrame(*a, fe));
  EXPECT_EQ(a->world().frameCount(), before + 1);
  EXPECT_EQ(fe.presents, 1);
  fe.open = false;
  EXPECT_FALSE(host::runFrame(*a, fe));
  EXPECT_EQ(a->world().frameCount(), before + 1);
  fe.open = true;
  a->services().quit();
  EXPECT_FALSE(host::runFrame(*a, fe));
}

// A front end that looks at every picture it is asked to draw: a play scene must
// show its avatar, which its start-up puts in.
class LookingFrontEnd final : public host::FrontEnd {
 public:
  int presents = 0;
  std::vector<std::string> unfinished;
  bool pumpInput(eng::World&) override { return true; }
  float frameSeconds() override { return 1.0f / 60.0f; }
  void present(eng::World& w) override {
    ++presents;
    if (w.sceneName() == "Splash") return;
    if (!w.findComponent<CsPlayer>()) unfinished.push_back(w.sceneName() + " at frame " + std::to_string(w.frameCount()));
  }
  bool screenshot(eng::World&, const std::string&) override { return false; }
};

TEST_F(TwoGamesTest, ASceneIsFirstDrawnAfterItsStartUpHasRun) {
  a = makeGame(dirA_, 1);
  LookingFrontEnd fe;
  auto runUntil = [&](const char* scene) {
    for (int i = 0; i < 600 && a->world().sceneName() != scene; ++i) ASSERT_TRUE(host::runFrame(*a, fe));
    ASSERT_EQ(a->world().sceneName(), scene);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(host::runFrame(*a, fe));
  };
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(host::runFrame(*a, fe));
  {
    auto scope = a->enter();
    for (const char* page : {"introPages[0]", "introPages[1]", "introPages[2]"})
      a->world().find(page)->getComponent<eng::Button>()->click();
  }
  runUntil("Game");
  {
    auto scope = a->enter();
    a->world().findComponent<CsGameManager>()->LoadScene("Boss");
  }
  runUntil("Boss");
  {
    auto scope = a->enter();
    a->world().findComponent<CsBossManager>()->LoadScene();
  }
  runUntil("Game");
  EXPECT_TRUE(fe.unfinished.empty()) << fe.unfinished.front();
  // only the frames that ended in a new scene were not drawn
  EXPECT_EQ(fe.presents, static_cast<int>(a->world().frameCount()) - a->world().scenesLoaded() + 1);
}

// The saved games are filed under the player id. A profile damaged between two
// launches must not make a new player of the one the record names: the game signs
// in as that player and finds their saved game.
TEST(GameHostProfile, ADamagedProfileSignsInAsThePlayerTheRecordNames) {
  testsupport::ScopedEnv noCloudDir(plat::kCloudDirVariable, nullptr);
  const auto dir = freshDir("profile");
  HostOptions o;
  o.dataDir = dir;
  o.logFile = false;
  auto signedIn = [](GameHost& h) {
    for (int i = 0; i < 600 && !h.games().signedIn(); ++i) h.frame(1.0f / 60.0f);
    return h.games().signedIn();
  };
  std::string id;
  {
    GameHost first(o);
    first.boot();
    ASSERT_TRUE(signedIn(first));
    id = first.games().playerId();
    // the record is made once the sign-in has answered
    for (int i = 0; i < 60 && !first.store().hasKey("json"); ++i) first.frame(1.0f / 60.0f);
    ASSERT_NE(first.store().getString("json").value_or("").find("\"Id\":\"" + id + "\""), std::string::npos);
  }
  const auto file = plat::savedGameFileName(id);
  ASSERT_TRUE(file);
  std::filesystem::create_directories(dir / "cloud");
  {
    const std::string bytes = plat::encodeSavedGameFile({std::chrono::hours(30), "from another device", {7, 7, 7}});
    std::ofstream(dir / "cloud" / *file, std::ios::binary) << bytes;
    std::ofstream(dir / "profile.json", std::ios::binary | std::ios::trunc) << "{\"playerId\": \"loc";
  }

  GameHost second(o);
  second.boot();
  ASSERT_TRUE(signedIn(second));
  EXPECT_EQ(second.games().playerId(), id) << "a new player was made";
  EXPECT_EQ(plat::keptAside(dir / "profile.json", "bad").size(), 1u) << "the damaged profile is kept";
  std::optional<plat::SavedGameStatus> status;
  std::vector<std::uint8_t> read;
  second.games().savedGames()->read(plat::SavedGameInfo{id, {}, {}},
                                    [&](plat::SavedGameStatus s, std::vector<std::uint8_t> bytes) {
                                      status = s;
                                      read = std::move(bytes);
                                    });
  for (int i = 0; i < 10 && !status; ++i) second.frame(1.0f / 60.0f);
  EXPECT_EQ(status, plat::SavedGameStatus::Success);
  EXPECT_EQ(read, (std::vector<std::uint8_t>{7, 7, 7})) << "the saved game under the player's id is not found";
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// Without a games service the game meets the null one: sign-in fails at once and the
// splash stops at its failure panel, exactly as when a real sign-in fails.
TEST(GameHostServices, WithoutAGamesServiceTheSplashStopsAtTheFailurePanel) {
  HostOptions o;
  o.memoryStore = true;
  o.noGamesService = true;
  o.logFile = false;
  o.dataDir = freshDir("null");
  GameHost game(o);
  game.boot();
  for (int i = 0; i < 120; ++i) game.frame(1.0f / 60.0f);
  eng::GameObject* fail = game.world().find("FailPanel", true);
  ASSERT_NE(fail, nullptr);
  EXPECT_TRUE(fail->activeInHierarchy());
  EXPECT_FALSE(game.store().hasKey("json"));
  std::filesystem::remove_all(*o.dataDir);
}

}  // namespace

namespace {

// The statistics page's figures live in a file of their own beside the record: a
// second launch on the folder goes on from what the first one played.
TEST(GameHostStatistics, PlayedTimeIsKeptAcrossLaunchesInItsOwnFile) {
  const auto dir = freshDir("statistics");
  HostOptions o;
  o.dataDir = dir;
  o.fakeGames = true;
  o.logFile = false;
  std::int64_t first = 0;
  {
    GameHost game(o);
    game.boot();
    for (int i = 0; i < 120; ++i) game.frame(1.0f / 60.0f);
    first = Manager::instance.get() ? Manager::instance.get()->stats.figures().playedMs : 0;
  }
  EXPECT_GE(first, 1900);
  ASSERT_TRUE(std::filesystem::exists(dir / statistics::kFileName));
  {
    GameHost game(o);
    game.boot();
    for (int i = 0; i < 60; ++i) game.frame(1.0f / 60.0f);
    ASSERT_NE(Manager::instance.get(), nullptr);
    const PlayStatistics& s = Manager::instance.get()->stats.figures();
    EXPECT_GE(s.playedMs, first + 900) << "the second launch started the count again";
    EXPECT_LT(s.longestSessionMs, s.playedMs);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
