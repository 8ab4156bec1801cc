// Which games service a game signs in with: the server given on the command line,
// else the one settings.txt names, else this machine's own; an address that is no
// address keeps the game on this machine's service and says why. A game on a server
// signs in there and its player is the server's.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "engine/Log.h"
#include "host/GameHost.h"
#include "host/ServerSetting.h"
#include "platform/GamesService.h"
#include "platform/OnlineAccount.h"
#include "platform/OnlineWire.h"
#include "tests/support/FakeGamesServer.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(ServerSettingTest, TheServerLineOfTheSettingsIsRead) {
  struct Case {
    const char* text;
    std::optional<std::string> server;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"server = http://h:1\n", "http://h:1"},
      {"  server=http://h:1  \r\n", "http://h:1"},
      {"# server = http://commented:1\n", std::nullopt},
      {"volume = 3\nserver = http://a:1\nserver = http://b:2", "http://b:2"},
      {"server =\n", ""},
      {"servers = http://h:1\n", std::nullopt},
      {"server http://h:1\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(host::serverOfSettings(c.text), c.server) << c.text;
}

class ServerChoiceTest : public ::testing::Test {
 protected:
  testsupport::FakeGamesServer server_;
  plat::testing::TempFolder folder_;

  std::unique_ptr<GameHost> game(std::optional<std::string> server) {
    HostOptions o;
    o.dataDir = folder_.path();
    o.memoryStore = true;
    o.logFile = false;
    o.server = std::move(server);
    return std::make_unique<GameHost>(o);
  }
  void settings(const std::string& text) { std::ofstream(folder_ / "settings.txt") << text; }
};

TEST_F(ServerChoiceTest, TheCommandLineComesBeforeTheSettingsAndAnEmptyOneKeepsThisDevicesService) {
  settings("server = http://127.0.0.1:1\n");
  struct Case {
    const char* what;
    std::optional<std::string> given;
    std::string expected;  // empty: this machine's own service
  };
  const Case cases[] = {
      {"the settings' server", std::nullopt, "http://127.0.0.1:1"},
      {"the command line's", server_.url() + "/", server_.url()},
      {"an empty one", std::string(), ""},
      {"an address that is none", std::string("ftp://x"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto g = game(c.given);
    ASSERT_TRUE(g->ok());
    EXPECT_EQ(g->server(), c.expected);
    EXPECT_EQ(g->games().account() != nullptr, !c.expected.empty());
    // the scripts' switches belong to this machine's services alone
    EXPECT_EQ(g->gameSwitches() != nullptr, c.expected.empty());
  }
}

TEST_F(ServerChoiceTest, WithoutAServerNamedTheGameKeepsThisDevicesService) {
  auto g = game(std::nullopt);
  EXPECT_TRUE(g->server().empty());
  EXPECT_EQ(g->games().account(), nullptr);
}

TEST_F(ServerChoiceTest, AGameOnAServerSignsInThereAsTheServersPlayer) {
  settings("server = " + server_.url() + "\n");
  auto g = game(std::nullopt);
  g->boot();
  for (int i = 0; i < 600 && !g->games().signedIn(); ++i) g->frame(1.0f / 60.0f);
  ASSERT_TRUE(g->games().signedIn());
  EXPECT_TRUE(plat::online::validServerPlayerId(g->games().playerId())) << g->games().playerId();
  EXPECT_EQ(server_.players(), 1u);
  EXPECT_TRUE(g->games().account()->accountStatus().online);
}

}  // namespace
