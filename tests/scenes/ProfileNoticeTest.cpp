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
    host.reset();
    fs::remove_all(dir_);
    HostOptions o;
    o.dataDir = dir_;
    o.logFile = false;
    const bool full = c.storeFull;
    o.storeFaults = [full](std::string_view step) { return full && step != "open" ? ENOSPC : 0; };
    host = std::make_unique<GameHost>(o);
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

}  // namespace
