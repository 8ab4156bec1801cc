// A first launch on a full disk, through a real host and the local games service:
// neither the profile nor the record can be written, and the game still leaves the
// splash, with the notice on screen saying why.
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
#include "platform/LocalGamesService.h"

namespace {

namespace fs = std::filesystem;

class ProfileNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() / ("pi-profile-notice-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(counter++));
    fs::remove_all(dir_);
  }
  void TearDown() override {
    host.reset();
    fs::remove_all(dir_);
  }
  // A new game on a fresh folder; on a full disk every write of the store fails.
  void start(bool diskFull, bool fakeGames) {
    host.reset();
    fs::remove_all(dir_);
    HostOptions o;
    o.dataDir = dir_;
    o.logFile = false;
    o.fakeGames = fakeGames;
    o.storeFaults = [diskFull](std::string_view step) { return diskFull && step != "open" ? ENOSPC : 0; };
    host = std::make_unique<GameHost>(o);
  }
  bool active(const char* name) {
    eng::GameObject* o = host->world().find(name, true);
    return o != nullptr && o->activeInHierarchy();
  }
  std::string text(const char* name) {
    eng::GameObject* o = host->world().find(name, true);
    auto* t = o ? o->getComponent<eng::Text>() : nullptr;
    return t ? t->text : "<none>";
  }

  eng::LogCapture log;
  std::unique_ptr<GameHost> host;
  fs::path dir_;
};

TEST_F(ProfileNoticeTest, AFullDiskAtTheFirstLaunchPlaysOnWithTheNotice) {
  struct Case {
    const char* name;
    bool storeFull;  // the record cannot be saved either
    const char* told;
  };
  const Case cases[] = {
      {"the whole disk is full", true, "prefs.dat"},
      {"only the profile cannot be written", false, "profile.json: cannot be written (No space left on device)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.storeFull, false);
    auto* local = dynamic_cast<plat::LocalGamesService*>(&host->games());
    ASSERT_NE(local, nullptr);
    local->setFileFaults([](std::string_view step) { return step == "write profile" ? ENOSPC : 0; });
    host->boot();
    for (int i = 0; i < 120; ++i) host->frame(1.0f / 60.0f);
    EXPECT_FALSE(active("FailPanel")) << "the sign-in failed";
    EXPECT_TRUE(active("introPages[0]")) << "the game stayed on the splash";
    EXPECT_TRUE(active("storeNoticePanel")) << "no word of the full disk";
    EXPECT_NE(text("storeNoticeReason").find(c.told), std::string::npos) << text("storeNoticeReason");
  }
}

// The mark that the record was saved shows for a moment when a save lands, at most
// once in twenty seconds however often the game saves, and never while the store
// cannot keep what it is given (the strip says so instead).
TEST_F(ProfileNoticeTest, TheSaveMarkShowsWhenSavesLandAndNeverOverTheStrip) {
  const struct {
    const char* name;
    bool storeFull;
    int fewest, most;  // showings in a minute of play
  } cases[] = {{"a store that keeps the record", false, 1, 3}, {"a full disk", true, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.storeFull, true);
    host->boot();
    int showings = 0;
    int shownFrames = 0;
    bool was = false;
    for (int i = 0; i < 60 * 60; ++i) {
      // a save every sixth of a second, as a player buying upgrades makes them
      if (Manager* m = Manager::instance.get(); m && i % 10 == 0) m->SaveUserInfo();
      host->frame(1.0f / 60.0f);
      const bool now = active("saveMark");
      if (now && !was) ++showings;
      if (now) ++shownFrames;
      if (now) {
        EXPECT_FALSE(active("storeNoticePanel")) << "the mark showed over the strip";
      }
      was = now;
    }
    EXPECT_GE(showings, c.fewest);
    EXPECT_LE(showings, c.most);
    // each showing is a moment, not a mark that stays while saves go on
    EXPECT_LE(shownFrames, c.most * 2 * 60) << "on screen for " << shownFrames << " of 3600 frames";
    EXPECT_EQ(active("storeNoticePanel"), c.storeFull);
  }
}

}  // namespace
