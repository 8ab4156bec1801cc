// The global manager: one instance for the whole run, music, the record in the store,
// the balance tables with their documents-folder overrides, achievements.
#include <gtest/gtest.h>

#include <fstream>

#include "core/Manager.h"
#include "core/Services.h"
#include "engine/Log.h"
#include "platform/FakeGamesService.h"
#include "platform/GamesService.h"
#include "tests/support/GameFixture.h"

namespace {

// The tests on this fixture use what GameFixture sets up. A live Manager already exists when a
// test body starts, so a case can take Manager::instance or manager() at once.
class ManagerTest : public GameFixture {};

TEST_F(ManagerTest, SecondManagerInALaterSceneRemovesItselfAndTheFirstSurvives) {
  Manager* first = Manager::instance.get();
  ASSERT_NE(first, nullptr);
  // The second Manager arrives the way a scene change brings one in: the scene's builder creates
  // it during loadScene. Two frames then run, so the newcomer has had time to notice the first one
  // and remove itself before anything is counted.
  world().registerScene("WithManager", [](eng::World& w) { w.createObject("Manager")->addComponent<Manager>(); });
  world().loadScene("WithManager");
  frames(2);
  EXPECT_EQ(Manager::instance.get(), first);
  int live = 0;
  // An object marked destroyed can still be listed in the world, so only the others count.
  for (auto* o : world().objects())
    if (!o->destroyed() && o->getComponent<Manager>()) ++live;
  EXPECT_EQ(live, 1);
  EXPECT_EQ(Manager::GetInstance(), first);
}

TEST(ManagerInstance, GetInstanceLogsNullWhenThereIsNone) {
  eng::World w;
  // GetInstance has two sources, the static and a search for a live Manager. The bare world leaves
  // the second empty, and this reset empties the first.
  Manager::instance.reset();
  eng::LogCapture log;
  EXPECT_EQ(Manager::GetInstance(), nullptr);
  EXPECT_TRUE(log.contains("null"));
}

TEST_F(ManagerTest, GetInstanceFindsTheLiveManagerWhenTheStaticIsEmpty) {
  Manager* m = Manager::instance.get();
  // Only the static is cleared; the object stays in the world. GetInstance has to find it there
  // and, as the last check shows, store it in the static again.
  Manager::instance.reset();
  EXPECT_EQ(Manager::GetInstance(), m);
  EXPECT_EQ(Manager::instance.get(), m);
}

TEST_F(ManagerTest, MusicSwitchesTrackOnlyWhenItChangesAndTakesTheMuteSwitch) {
  Manager& m = manager();
  eng::AudioSource* a = m.audioSource.get();
  ASSERT_NE(a, nullptr);
  m.bgmPlay(0);
  EXPECT_EQ(a->clip, m.audioClips[0]);
  EXPECT_FALSE(a->mute);
  // The count is taken after the first bgmPlay, so the checks below measure only later starts and
  // don't depend on what played during setup.
  const int starts = a->playCount();
  m.bgmPlay(0);
  EXPECT_EQ(a->playCount(), starts) << "the same track runs on without a restart";
  // A value of 1 in the record means muted. It is set before the call because the checks expect
  // bgmPlay to carry it over to the audio source.
  m.user.bgm = 1;
  m.bgmPlay(1);
  EXPECT_EQ(a->clip, m.audioClips[1]);
  EXPECT_TRUE(a->mute);
  EXPECT_EQ(a->playCount(), starts + 1);
  m.bgmPlay(7);  // no such track: nothing changes
  EXPECT_EQ(a->clip, m.audioClips[1]);
}

TEST_F(ManagerTest, CreateSaveAndLoadTheRecordThroughTheStore) {
  frames(1);
  Manager& m = manager();
  m.CreateUserInfo();
  auto& st = host->store();
  ASSERT_TRUE(st.getString("json").has_value());
  EXPECT_EQ(st.getString("id"), m.user.Id);
  EXPECT_EQ(m.user.Id, host->games().playerId());
  EXPECT_EQ(m.user.PlayTime, 600.0f);
  // 2^60 + 3 needs more than the 53 bits a double holds. If the stored text passed through a
  // double, the 3 would be lost.
  m.user.gold = (int64_t{1} << 60) + 3;
  m.user.Ads1TIme = 299.98334f;
  m.SaveUserInfo();
  // Clearing the record means the values checked after the load can only have come from the store.
  m.user = userInfo{};
  m.LoadUserInfo();
  EXPECT_EQ(m.user.gold, (int64_t{1} << 60) + 3);
  EXPECT_EQ(m.user.Ads1TIme, 299.98334f);
}

TEST_F(ManagerTest, UnreadableRecordIsKeptAsideAndAFreshOneStarts) {
  frames(1);
  Manager& m = manager();
  auto& st = host->store();
  st.setString("id", "x");
  // The text has no closing brace, so it isn't valid JSON.
  st.setString("json", "{\"gold\": \"lots\"");
  eng::LogCapture log;
  // 99 marks the old record. If the load failed and left m.user alone, the check for 0 would catch
  // it.
  m.user.gold = 99;
  m.LoadUserInfo();
  EXPECT_EQ(m.user.gold, 0);
  EXPECT_EQ(m.user.NowStage, "Game");
  EXPECT_EQ(st.getString("json.unreadable"), "{\"gold\": \"lots\"");
  // the fresh record replaces the torn text in the store
  auto again = parseUserInfo(*st.getString("json"));
  EXPECT_TRUE(again.record.has_value());
  bool said = false;
  for (auto& l : log.lines()) said |= l.find("cannot be read") != std::string::npos;
  EXPECT_TRUE(said);
}

TEST_F(ManagerTest, AchievementTwentyNeedsExactlyNineteenAndChecksWideCounters) {
  Manager& m = manager();
  m.achievements.fill(10);
  m.user.tPlanet1 = 9;
  m.achievement1();
  EXPECT_EQ(m.user.achievements[0], 0);
  m.user.tPlanet1 = 10;
  m.achievement1();
  EXPECT_EQ(m.user.achievements[0], 1);
  // a 64-bit counter is compared at its full width: its low 32 bits are 5, or negative
  for (const int64_t gold : {(int64_t{1} << 32) + 5, int64_t{2'500'000'000}}) {
    m.user.achievements[2] = 0;
    m.user.gold = gold;
    m.achievement3();
    EXPECT_EQ(m.user.achievements[2], 1) << gold;
  }
  for (int i = 0; i < 18; ++i) m.user.achievements[static_cast<size_t>(i)] = 1;
  m.achievement20();
  EXPECT_EQ(m.user.achievements[19], 0);
  m.user.achievements[18] = 1;
  m.achievement20();
  EXPECT_EQ(m.user.achievements[19], 1);
}

TEST_F(ManagerTest, LeaderboardsReceiveBossesAndStage) {
  auto& fake = static_cast<plat::FakeGamesService&>(host->games());
  Manager& m = manager();
  m.user.bossCount = 4;
  m.user._stageCount = 77;
  m.leaderboard01();
  m.leaderboard02();
  auto r = fake.reports();
  // Must stop the test on failure, because the lines below index both reports. They appear in the
  // order of the calls.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].first, services().settings.leaderboardBosses);
  EXPECT_EQ(r[0].second, 4);
  EXPECT_EQ(r[1].first, services().settings.leaderboardStage);
  EXPECT_EQ(r[1].second, 77);
}

class TablesTest : public GameFixture {
 protected:
  // Call this before Loadxml. The temporary stream closes at the end of the statement, so the
  // whole text is in the file by the time the tables are read.
  void writeDoc(const std::string& file, const std::string& text) {
    std::ofstream(host->dataDir() / file) << text;
  }
};

TEST_F(TablesTest, BuiltInTablesLoadWhenNoDocumentsFilesExist) {
  Manager& m = manager();
  m.Loadxml();
  for (auto f : {"UserReinforce", "UserDimention", "UserBoss", "UserPat", "UserMonster"})
    EXPECT_EQ(m.tableOrigin(f), TableOrigin::BuiltIn) << f;
  // The row counts are lower bounds, so the built-in tables can grow without breaking this test.
  EXPECT_GE(m.UserBoss.r.size(), 30u);
  EXPECT_GE(m.UserMonster.r.size(), 1001u);
  EXPECT_GE(m.UserReinforce.r.size(), 1u);
}

TEST_F(TablesTest, DocumentsFileOverridesOnlyItsTableAndAMalformedOneFallsBack) {
  writeDoc("xml_pat.xml",
           "<UnitSet><Unit><pat><pat1>1.5</pat1><pat2>2</pat2><pat3>3</pat3><skin>10</skin><stone>20</stone></pat>"
           "</Unit></UnitSet>");
  // The Unit and UnitSet tags are never closed. The boss table must therefore come from the
  // built-in data with its 30 or more rows, not from the single row with hp 12.
  writeDoc("xml_boss.xml", "<UnitSet><Unit><boss><hp>12</hp></boss>");
  Manager& m = manager();
  m.Loadxml();
  EXPECT_EQ(m.tableOrigin("UserPat"), TableOrigin::Documents);
  ASSERT_EQ(m.UserPat.r.size(), 1u);
  EXPECT_EQ(m.UserPat.r[0].pat1, 1.5f);
  EXPECT_EQ(m.UserPat.r[0].stone, 20);
  EXPECT_EQ(m.tableOrigin("UserBoss"), TableOrigin::BuiltIn);
  EXPECT_GE(m.UserBoss.r.size(), 30u);
  EXPECT_EQ(m.tableOrigin("UserReinforce"), TableOrigin::BuiltIn);
}

TEST(DocumentsPath, DesktopUsesTheDataFolder) {
  eng::World w;
  services().platform = Platform::Android;
  services().persistentDataPath = "/data/data/com.studio.game/files";
  auto* m = w.createObject("Manager")->addComponent<Manager>();
  // On Android the last folder of persistentDataPath is dropped: ".../com.studio.game/files" gives
  // ".../com.studio.game/xml_boss.xml". On the other platform the file name is appended to
  // dataPath as it stands.
  EXPECT_EQ(m->pathForDocumentsFile("xml_boss.xml"), "/data/data/com.studio.game/xml_boss.xml");
  services().platform = Platform::Other;
  services().dataPath = "/home/p/.local/share/planet-idle";
  EXPECT_EQ(m->pathForDocumentsFile("xml_boss.xml"), "/home/p/.local/share/planet-idle/xml_boss.xml");
}

}  // namespace

namespace {

class FileStoreManagerTest : public GameFixture {
 protected:
  // Switches the fixture from the memory store to the file store, which can go back to an earlier
  // good copy. With the memory store, an unreadable record ends in a fresh one with gold 0.
  bool useMemoryStore() const override { return false; }
};

TEST_F(FileStoreManagerTest, UnreadableRecordFallsBackToTheLastGoodCopy) {
  Manager& m = manager();
  m.user.gold = 4242;
  m.SaveUserInfo();
  // Writes the bad text straight to the key, past SaveUserInfo. With m.user cleared as well, 4242
  // can only come back from the copy the store kept.
  host->store().setString("json", "not json at all");
  host->store().flush();
  m.user = userInfo{};
  m.LoadUserInfo();
  EXPECT_EQ(m.user.gold, 4242);
  EXPECT_EQ(host->store().getString("json.unreadable"), "not json at all");
}

}  // namespace
