// The account panel of a game on a games server: who is signed in, a transfer code
// shown on one device and typed on the other's keys, after which the second device is
// the same player and the cloud copy comes through the settings' load question, which
// asks before it replaces the record.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/Manager.h"
#include "engine/Ui.h"
#include "host/GameHost.h"
#include "platform/GamesService.h"
#include "platform/OnlineWire.h"
#include "tests/support/FakeGamesServer.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// One game on the server, in the planet field with the tutorial done.
struct Device {
  plat::testing::TempFolder folder;
  std::unique_ptr<GameHost> host;

  Device(const std::string& server, int bossCount) {
    HostOptions o;
    o.dataDir = folder.path();
    o.memoryStore = true;
    o.logFile = false;
    o.server = server;
    host = std::make_unique<GameHost>(o);
    host->boot();
    EXPECT_TRUE(until([&] { return host->games().signedIn() && Manager::instance.get() != nullptr; }));
    {
      auto scope = host->enter();
      userInfo u;
      u.tutorial = 4;
      u.bossCount = bossCount;
      Manager::instance->user = u;
      host->world().loadScene("Game");
    }
    frames(2);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) host->frame(kFrame);
  }
  // Frames until `done` holds, with a bound far beyond what the requests need.
  bool until(const std::function<bool()>& done) {
    for (int i = 0; i < 3000; ++i) {
      {
        auto scope = host->enter();
        if (done()) return true;
      }
      host->frame(kFrame);
    }
    return false;
  }
  bool shown(const std::string& path) {
    auto scope = host->enter();
    eng::GameObject* o = host->world().find(path, false);
    return o != nullptr && o->activeInHierarchy();
  }
  void click(const std::string& path) {
    {
      auto scope = host->enter();
      eng::GameObject* o = host->world().find(path, false);
      ASSERT_NE(o, nullptr) << path << " is not shown";
      o->getComponent<eng::Button>()->click();
    }
    frames(1);
  }
  std::string text(const std::string& path) {
    auto scope = host->enter();
    eng::GameObject* o = host->world().find(path, true);
    eng::Text* t = o ? o->getComponentInChildren<eng::Text>() : nullptr;
    return t ? t->text : std::string("<none>");
  }
  int bossCount() {
    auto scope = host->enter();
    return Manager::instance->user.bossCount;
  }
};

TEST(AccountPanelTest, ATransferCodeShownOnOneDeviceAndTypedOnAnotherBringsThePlayerAndTheCloudCopy) {
  testsupport::FakeGamesServer server;
  Device a(server.url(), 7);
  Device b(server.url(), 0);
  const std::string id = a.host->games().playerId();
  ASSERT_NE(id, b.host->games().playerId());

  // A keeps its record in the cloud through the settings' own save question
  a.click("settingButton");
  a.click("settingPanel/saveButton");
  a.click("savePanel/confirmButton");
  ASSERT_TRUE(a.until([&] { return server.save(id).has_value(); }));

  a.click("settingPanel/accountButton");
  ASSERT_TRUE(a.shown("accountPanel"));
  EXPECT_NE(a.text("accountPanel/statusText").find(id), std::string::npos) << a.text("accountPanel/statusText");
  EXPECT_NE(a.text("accountPanel/statusText").find("온라인"), std::string::npos);
  a.click("accountPanel/showCodeButton");
  ASSERT_TRUE(a.until([&] { return a.text("accountPanel/codeText").size() == 9; }));
  const std::string code = a.text("accountPanel/codeText");
  EXPECT_EQ(code[4], '-');
  EXPECT_EQ(a.text("accountPanel/expiryText"), "10분 동안 한 번 쓸 수 있습니다");

  b.click("settingButton");
  b.click("settingPanel/accountButton");
  ASSERT_TRUE(b.shown("accountPanel"));
  EXPECT_EQ(b.text("accountPanel/fieldText"), "____-____");
  // a wrong key and the erase key first: the field shows what will be sent
  b.click("accountPanel/key" + std::string(1, code[0]));
  b.click("accountPanel/keyZ");
  b.click("accountPanel/eraseButton");
  for (std::size_t i = 1; i < code.size(); ++i)
    if (code[i] != '-') b.click("accountPanel/key" + std::string(1, code[i]));
  EXPECT_EQ(b.text("accountPanel/fieldText"), code);
  b.click("accountPanel/claimButton");
  // once the server took the code, B is A's player and is asked before its record goes
  ASSERT_TRUE(b.until([&] { return b.shown("loadPanel"); }));
  EXPECT_EQ(b.host->games().playerId(), id);
  EXPECT_EQ(b.bossCount(), 0) << "replaced before the player said so";
  b.click("loadPanel/confirmButton");
  ASSERT_TRUE(b.until([&] { return b.bossCount() == 7; }));
}

TEST(AccountPanelTest, ACodeTheServerRefusesIsSaidAndChangesNothing) {
  testsupport::FakeGamesServer server;
  Device b(server.url(), 3);
  const std::string id = b.host->games().playerId();
  b.click("settingButton");
  b.click("settingPanel/accountButton");
  b.click("accountPanel/claimButton");
  EXPECT_EQ(b.text("accountPanel/messageText"), "코드는 8글자입니다");
  for (char c : std::string("ABCDEFGH")) b.click("accountPanel/key" + std::string(1, c));
  // a ninth key is not taken
  b.click("accountPanel/keyJ");
  EXPECT_EQ(b.text("accountPanel/fieldText"), "ABCD-EFGH");
  b.click("accountPanel/claimButton");
  ASSERT_TRUE(b.until([&] { return b.text("accountPanel/messageText") == "코드가 맞지 않거나 만료되었습니다"; }));
  EXPECT_EQ(b.host->games().playerId(), id);
  EXPECT_FALSE(b.shown("loadPanel"));
  EXPECT_EQ(b.bossCount(), 3);
}

TEST(AccountPanelTest, WithoutAServerTheSettingsHaveNoAccountButton) {
  plat::testing::TempFolder folder;
  HostOptions o;
  o.dataDir = folder.path();
  o.memoryStore = true;
  o.logFile = false;
  o.fakeGames = true;
  GameHost host(o);
  host.boot();
  host.frame(kFrame);
  auto scope = host.enter();
  host.world().loadScene("Game");
  host.frame(kFrame);
  EXPECT_NE(host.world().find("settingPanel", true), nullptr);
  EXPECT_EQ(host.world().find("settingPanel/accountButton", true), nullptr);
  EXPECT_EQ(host.world().find("accountPanel", true), nullptr);
}

}  // namespace

namespace {

TEST(AccountPanelOfflineTest, WhileTheServerIsAwayThePanelSaysSoAndTheCodeIsNotToBeHad) {
  testsupport::FakeGamesServer server;
  const std::string url = server.url();
  server.goDown();
  Device d(url, 0);
  d.click("settingButton");
  d.click("settingPanel/accountButton");
  ASSERT_TRUE(d.shown("accountPanel"));
  EXPECT_NE(d.text("accountPanel/statusText").find("오프라인"), std::string::npos) << d.text("accountPanel/statusText");
  d.click("accountPanel/showCodeButton");
  ASSERT_TRUE(d.until([&] { return d.text("accountPanel/messageText") == "서버에 연결할 수 없습니다"; }));
  EXPECT_EQ(d.text("accountPanel/codeText"), "");
}

}  // namespace
