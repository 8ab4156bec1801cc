// --server as a player meets it: told in --help, an address that is none refused with
// the reason before anything starts, no place beside --replay; and a headless run on a
// games server signs in there and keeps the account in its data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/OnlineGamesService.h"
#include "platform/OnlineWire.h"
#include "tests/support/FakeGamesServer.h"
#include "tests/support/FileBytes.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(ServerOption, HelpTellsItAndAnAddressThatIsNoneIsRefusedBeforeAnythingStarts) {
  plat::testing::TempFolder dir;
  const auto help = testsupport::runGame("--help", dir.path());
  EXPECT_NE(help.out.find("--server URL"), std::string::npos);
  EXPECT_NE(help.out.find("server = URL"), std::string::npos);
  struct Case {
    const char* args;
    const char* reason;
  };
  const Case cases[] = {
      {"--server ftp://example.org --headless --script s.txt", "--server takes an address such as"},
      {"--server http://host:99999 --headless --script s.txt", "the port must be a number"},
      {"--server", "--server needs a value"},
      {"--replay r.rec --server http://127.0.0.1:1", "no --script, --record, --seed or --server"},
  };
  for (const Case& c : cases) {
    const auto r = testsupport::runGame("--data-dir " + (dir / "data").string() + " " + c.args, dir.path());
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.args << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "data")) << c.args;
  }
}

TEST(ServerOption, AHeadlessRunOnAServerSignsInThereAndKeepsTheAccount) {
  testsupport::FakeGamesServer server;
  plat::testing::TempFolder dir;
  std::ofstream(dir / "s.txt") << "wait 0.2\nwait-until active(introPages[0]) == true 20\nwait 0.2\n";
  const auto r = testsupport::runGame("--headless --script " + (dir / "s.txt").string() + " --data-dir " +
                                          (dir / "data").string() + " --server " + server.url(),
                                      dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(server.players(), 1u);
  const auto accounts = plat::online::readAccounts(
      plat::testing::readBytes(dir / "data" / std::string(plat::OnlineGamesService::kAccountFile)));
  ASSERT_EQ(accounts.size(), 1u) << r.err;
  EXPECT_EQ(accounts[0].server, server.url());
  EXPECT_EQ(r.err.find(accounts[0].token), std::string::npos) << "the token reached the log";
}

}  // namespace
