// The store itself, in process: the history of replaced saves, migrations run once
// over an existing database, and the readers of request parts.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "server/Protocol.h"
#include "server/Secrets.h"
#include "server/Store.h"
#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

TEST(ServerStore, KeepsTheNewestEightReplacedSavesAndSurvivesReopening) {
  plat::testing::TempFolder dir;
  {
    auto store = srv::openSqliteStore(dir.path().string());
    store->createPlayer({"p1", "하나"}, srv::sha256Hex("t"), 1);
    for (int v = 0; v < 12; ++v) {
      const auto c = store->commitSave("p1", v, srv::SaveCopy{0, v, "d", cloudBytes(v)}, 1);
      ASSERT_TRUE(c.ok);
      EXPECT_EQ(c.version, v + 1);
      EXPECT_EQ(store->historyCount("p1"), std::min(v, srv::kSaveHistory));
    }
  }
  // a second start finds the schema migrated and the data as it was
  auto again = srv::openSqliteStore(dir.path().string());
  EXPECT_EQ(again->save("p1")->version, 12);
  EXPECT_EQ(again->historyCount("p1"), srv::kSaveHistory);
  ASSERT_TRUE(again->playerByToken(srv::sha256Hex("t")));
  EXPECT_EQ(again->playerByToken(srv::sha256Hex("t"))->name, "하나");
}

TEST(ServerSecrets, Sha256GivesTheStandardsDigests) {
  EXPECT_EQ(srv::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(srv::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(srv::sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(ServerSecrets, TokensIdsAndCodesHaveTheirShapesAndDoNotRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string t = srv::newToken(), p = srv::newPlayerId(), c = srv::newTransferCode();
    EXPECT_TRUE(srv::parseBearer("Bearer " + t)) << t;
    EXPECT_TRUE(std::regex_match(p, std::regex("p[0-9a-f]{16}"))) << p;
    EXPECT_EQ(srv::normalizeTransferCode(c), c);
    EXPECT_TRUE(seen.insert(t).second);
    EXPECT_TRUE(seen.insert(p).second);
  }
}

TEST(ServerProtocol, Base64ReadsOnlyCanonicalTextWithinItsBound) {
  for (const std::string& bytes :
       std::vector<std::string>{"", "f", "fo", "foo", "foob", "fooba", "foobar", std::string("\0\xff\x80", 3)})
    EXPECT_EQ(srv::base64Decode(srv::base64Encode(bytes), 100), bytes);
  EXPECT_EQ(srv::base64Encode("foobar"), "Zm9vYmFy");
  struct Case {
    const char* text;
    std::size_t limit;
  };
  for (const Case& c : {Case{"Zm9", 10}, Case{"Zm9v!mFy", 10}, Case{"Zg==Zg==", 10}, Case{"Zh==", 10}, Case{"Zm=v", 10},
                        Case{"Zm9vYmFy", 5}, Case{"====", 10}})
    EXPECT_FALSE(srv::base64Decode(c.text, c.limit)) << c.text;
}

TEST(ServerProtocol, RoutesNameTheirEndpointOrTheirRefusal) {
  struct Case {
    const char* method;
    const char* path;
    int status;
  };
  const Case cases[] = {
      {"POST", "/v1/register", 200},
      {"GET", "/v1/register", 405},
      {"GET", "/v1/me", 200},
      {"PUT", "/v1/me/name", 200},
      {"POST", "/v1/transfer/claim", 200},
      {"GET", "/v1/boards/leaderboard_stage", 200},
      {"GET", "/v1/boards/leaderboard_bosses/around", 200},
      {"POST", "/v1/boards/leaderboard_stage/scores", 200},
      {"GET", "/v1/boards/leaderboard_stage/scores", 405},
      {"GET", "/v1/boards/x/around", 404},
      {"GET", "/v1/boards/leaderboard_stage/x", 404},
      {"GET", "/v1/saves/pabc_-9", 200},
      {"GET", "/v1/saves/", 400},
      {"GET", "/v1/saves/a/b", 400},
      {"GET", "/v1/saves/..", 400},
      {"DELETE", "/v1/saves/p1", 405},
      {"GET", "/v2/me", 404},
      {"GET", "/v1/a/b/c/d/e/f/g", 404},
      {"GET", "/v1/health", 200},
      {"GET", "/v1//", 404},
  };
  for (const Case& c : cases) {
    const auto r = srv::parseRoute(c.method, c.path);
    EXPECT_EQ(r.value ? 200 : r.status, c.status) << c.method << " " << c.path << ": " << r.error;
  }
}

TEST(ServerProtocol, ScoresReachWhatTheGamesTablesAllow) {
  EXPECT_EQ(srv::reachableScore("leaderboard_bosses"), 30);
  EXPECT_EQ(srv::reachableScore("leaderboard_stage"), 1001);
  EXPECT_EQ(srv::reachableScore("leaderboard_gold"), 0);
}

}  // namespace
}  // namespace servertest
