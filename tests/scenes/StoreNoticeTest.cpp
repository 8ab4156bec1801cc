// The notice that progress cannot be saved, through a real host whose preference
// file is made to fail the way a full disk or an unwritable file does: shown in every
// scene while the store says why, logged once per change, gone when saves land.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/Manager.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "host/GameHost.h"
#include "scenes/StoreNotice.h"

namespace {

namespace fs = std::filesystem;

class StoreNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() / ("pi-notice-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir_);
  }
  void TearDown() override {
    host.reset();
    fs::remove_all(dir_);
  }

  // A game on the data folder whose store asks `faults` before each step it writes.
  void launch(std::function<int(std::string_view)> faults) {
    host.reset();
    HostOptions o;
    o.dataDir = dir_;
    o.fakeGames = true;
    o.logFile = false;
    o.storeFaults = std::move(faults);
    host = std::make_unique<GameHost>(o);
    host->boot();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) host->frame(1.0f / 60.0f);
  }
  // A change to the record, saved (an unchanged one would write nothing).
  void save() {
    auto scope = host->enter();
    Manager* m = Manager::instance.get();
    ++m->user.gold;
    m->SaveUserInfo();
  }
  bool shown() {
    eng::GameObject* o = host->world().find("storeNoticePanel", true);
    return o != nullptr && o->activeInHierarchy();
  }
  std::string text(const char* name) {
    eng::GameObject* o = host->world().find(name, true);
    auto* t = o ? o->getComponent<eng::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  int logged(std::string_view what) {
    int n = 0;
    for (const auto& line : log.lines()) n += line.find(what) != std::string::npos;
    return n;
  }

  eng::LogCapture log;
  std::unique_ptr<GameHost> host;
  fs::path dir_;
};

TEST_F(StoreNoticeTest, AFullDiskShowsTheNoticeInEverySceneUntilSavesLandAgain) {
  bool full = true;
  launch([&](std::string_view step) { return full && step != "open" ? ENOSPC : 0; });
  frames(60);  // signed in: the new record's first save has failed
  ASSERT_TRUE(shown()) << "no notice while nothing can be saved";
  EXPECT_EQ(text("storeNoticeTitle"), "진행 상황을 저장할 수 없습니다");
  EXPECT_NE(text("storeNoticeReason").find("No space left on device"), std::string::npos) << text("storeNoticeReason");
  // Every scene, however many saves keep failing: one line for the log.
  for (const char* scene : {"Game", "Stage", "Boss", "Avata", "Splash"}) {
    SCOPED_TRACE(scene);
    {
      auto scope = host->enter();
      host->world().loadScene(scene);
    }
    frames(2);
    save();
    frames(1);
    EXPECT_TRUE(shown());
  }
  EXPECT_EQ(logged("store notice: progress cannot be saved"), 1);

  full = false;
  save();
  frames(1);
  EXPECT_FALSE(shown()) << "the notice stayed after a save landed";
  EXPECT_EQ(logged("store notice: progress is saved again"), 1);
  full = true;
  save();
  frames(1);
  EXPECT_TRUE(shown()) << "a new failure is told again";
  EXPECT_EQ(logged("store notice: progress cannot be saved"), 2);
}

TEST_F(StoreNoticeTest, AFileTheSystemWillNotLetBeWrittenIsToldFromTheFirstFrame) {
  launch({});
  frames(60);
  EXPECT_FALSE(shown()) << "a notice while saves land";
  ASSERT_TRUE(fs::exists(dir_ / "prefs.dat"));
  EXPECT_EQ(logged("store notice"), 0);

  // The next launch may read the file but not write it (mode 0400, a read-only disk).
  launch([](std::string_view step) { return step == "open" ? EACCES : 0; });
  frames(1);
  ASSERT_TRUE(shown());
  EXPECT_NE(text("storeNoticeReason").find("cannot be written (Permission denied)"), std::string::npos)
      << text("storeNoticeReason");
  frames(120);
  save();
  frames(1);
  EXPECT_TRUE(shown()) << "the store stays unwritable for the whole run";
  EXPECT_EQ(logged("store notice: progress cannot be saved"), 1);
}

}  // namespace
