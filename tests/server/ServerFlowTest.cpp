// The games server as two devices use it, on SQLite and on PostgreSQL: signing up,
// moving to a second device with a transfer code, the boards, saving on one device
// and loading on the other, two devices committing at once, and the server gone and
// back.
#include <regex>
#include <thread>
#include <tuple>

#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

constexpr const char* kBosses = "leaderboard_bosses";
constexpr const char* kStage = "leaderboard_stage";

using ServerFlow = ServerTest;

TEST_P(ServerFlow, ADeviceSignsUpWithAnIdATokenAndANameByTheGamesRules) {
  Device a = device();
  const Answer r = a.signUp("별빛");
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_TRUE(std::regex_match(a.player, std::regex("p[0-9a-f]{16}"))) << a.player;
  EXPECT_TRUE(std::regex_match(a.token, std::regex("[A-Za-z0-9_-]{43}"))) << a.token;
  EXPECT_EQ(r.body["name"], "별빛");
  const Answer me = a.call("GET", "/v1/me");
  EXPECT_EQ(me.status, 200);
  EXPECT_EQ(me.body, (Json{{"player", a.player}, {"name", "별빛"}}));

  // no name, or an empty one, is the game's default name
  Device b = device();
  EXPECT_EQ(b.signUp().body["name"], "플레이어");
  EXPECT_NE(b.player, a.player);
  EXPECT_NE(b.token, a.token);

  EXPECT_EQ(a.call("PUT", "/v1/me/name", Json{{"name", "새 이름"}}).body, (Json{{"name", "새 이름"}}));
  EXPECT_EQ(a.call("GET", "/v1/me").body["name"], "새 이름");
  EXPECT_EQ(a.call("GET", "/v1/health", std::nullopt, {}, false).body, (Json{{"ok", true}, {"db", GetParam()}}));
}

TEST_P(ServerFlow, ATransferCodeSignsASecondDeviceInOnceAndBothStaySignedIn) {
  Device a = device();
  ASSERT_EQ(a.signUp("하나").status, 201);
  const Answer code = a.call("POST", "/v1/transfer", Json::object());
  ASSERT_EQ(code.status, 200) << code.body;
  const std::string shown = code.body["code"];
  EXPECT_TRUE(std::regex_match(shown, std::regex("[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}"))) << shown;
  EXPECT_EQ(code.body["expiresIn"], 600);

  Device b = device();
  const Answer claim = b.call("POST", "/v1/transfer/claim", Json{{"code", shown}});
  ASSERT_EQ(claim.status, 200) << claim.body;
  EXPECT_EQ(claim.body["player"], a.player);
  EXPECT_EQ(claim.body["name"], "하나");
  b.token = claim.body["token"];
  b.player = claim.body["player"];
  EXPECT_NE(b.token, a.token);
  EXPECT_EQ(a.call("GET", "/v1/me").body["player"], a.player);
  EXPECT_EQ(b.call("GET", "/v1/me").body["player"], a.player);

  // used once, it is gone; typed in lower case without its dash it is the same code
  Device c = device();
  const Answer again = c.call("POST", "/v1/transfer/claim", Json{{"code", shown}});
  EXPECT_EQ(again.status, 403);
  EXPECT_EQ(again.body["error"], "code is unknown, used or expired");

  // a new code replaces the older one
  const std::string first = a.call("POST", "/v1/transfer", Json::object()).body["code"];
  const std::string second = a.call("POST", "/v1/transfer", Json::object()).body["code"];
  EXPECT_EQ(c.call("POST", "/v1/transfer/claim", Json{{"code", first}}).status, 403);
  std::string typed = second.substr(0, 4) + second.substr(5);
  for (char& ch : typed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_EQ(c.call("POST", "/v1/transfer/claim", Json{{"code", typed}}).status, 200);
}

TEST_P(ServerFlow, AnExpiredTransferCodeIsRefused) {
  // codes that last no time at all: each has expired when it is claimed
  start({"--code-seconds", "0"});
  Device a = device();
  ASSERT_EQ(a.signUp().status, 201);
  const std::string code = a.call("POST", "/v1/transfer", Json::object()).body["code"];
  Device b = device();
  const Answer claim = b.call("POST", "/v1/transfer/claim", Json{{"code", code}});
  EXPECT_EQ(claim.status, 403);
  EXPECT_FALSE(claim.body.contains("token"));
}

TEST_P(ServerFlow, BoardsKeepRaisesOnlyAndRankHigherFirstThenEarlierFirst) {
  std::vector<Device> d;
  for (const char* name : {"가", "나", "다", "라"}) {
    d.push_back(device());
    ASSERT_EQ(d.back().signUp(name).status, 201);
  }
  EXPECT_EQ(d[0].report(kStage, 300).body, (Json{{"best", 300}, {"raised", true}}));
  EXPECT_EQ(d[0].report(kStage, 200).body, (Json{{"best", 300}, {"raised", false}}));
  EXPECT_EQ(d[1].report(kStage, 500).body, (Json{{"best", 500}, {"raised", true}}));
  EXPECT_EQ(d[2].report(kStage, 300).body["raised"], true);  // ties with 가, later
  EXPECT_EQ(d[3].report(kStage, 1001).body["best"], 1001);   // the ladder cleared
  EXPECT_EQ(d[0].report(kBosses, 30).body["best"], 30);      // every boss beaten

  const Answer top = d[0].call("GET", "/v1/boards/leaderboard_stage?limit=100");
  ASSERT_EQ(top.status, 200);
  std::vector<std::tuple<std::int64_t, std::string, std::int64_t>> seen;
  for (const auto& e : top.body["entries"]) seen.emplace_back(e["rank"], e["name"], e["score"]);
  EXPECT_EQ(seen, (decltype(seen){{1, "라", 1001}, {2, "나", 500}, {3, "가", 300}, {4, "다", 300}}));
  EXPECT_EQ(d[0].call("GET", "/v1/boards/leaderboard_stage?limit=2").body["entries"].size(), 2u);

  // the page of three around 다 (fourth): the one before it and itself, where the board ends
  const Answer around = d[2].call("GET", "/v1/boards/leaderboard_stage/around?count=3");
  ASSERT_EQ(around.status, 200);
  std::vector<std::int64_t> ranks;
  for (const auto& e : around.body["entries"]) ranks.push_back(e["rank"]);
  EXPECT_EQ(ranks, (std::vector<std::int64_t>{3, 4}));
  EXPECT_EQ(around.body["you"], (Json{{"rank", 4}, {"score", 300}}));
  // a player not on the board: the top and no place
  EXPECT_TRUE(d[1].call("GET", "/v1/boards/leaderboard_bosses/around").body["you"].is_null());
}

TEST_P(ServerFlow, ASaveOnOneDeviceLoadsOnTheOtherAndAConflictNeverOverwrites) {
  Device a = device();
  ASSERT_EQ(a.signUp().status, 201);
  EXPECT_EQ(a.load().status, 404);
  ASSERT_EQ(a.commit(0, 1000, cloudBytes(11), "첫 저장").body, (Json{{"version", 1}}));

  Device b = device();
  const std::string code = a.call("POST", "/v1/transfer", Json::object()).body["code"];
  const Answer claim = b.call("POST", "/v1/transfer/claim", Json{{"code", code}});
  b.token = claim.body["token"];
  b.player = claim.body["player"];
  const Answer loaded = b.load();
  ASSERT_EQ(loaded.status, 200);
  EXPECT_EQ(loaded.body["version"], 1);
  EXPECT_EQ(loaded.body["playedMs"], 1000);
  EXPECT_EQ(loaded.body["description"], "첫 저장");
  EXPECT_EQ(goldOf(loaded.body), 11);

  // both have seen version 1; a commits first, so b's commit on 1 is a conflict that
  // hands b the server's copy and keeps it
  ASSERT_EQ(a.commit(1, 5000, cloudBytes(22)).body["version"], 2);
  const Answer conflict = b.commit(1, 3000, cloudBytes(33));
  EXPECT_EQ(conflict.status, 409);
  EXPECT_EQ(conflict.body["version"], 2);
  EXPECT_EQ(conflict.body["playedMs"], 5000);
  EXPECT_EQ(goldOf(conflict.body), 22);
  EXPECT_EQ(goldOf(a.load().body), 22);
  // b's copy has the longer played time after more play: it commits on the new base
  EXPECT_EQ(b.commit(2, 9000, cloudBytes(44)).body["version"], 3);
  EXPECT_EQ(goldOf(a.load().body), 44);

  // a first commit where one exists is a conflict too
  EXPECT_EQ(b.commit(0, 1, cloudBytes(55)).status, 409);
  // the replaced copies are kept, the newest eight
  for (int v = 3; v < 12; ++v) ASSERT_EQ(a.commit(v, 10000 + v, cloudBytes(v)).body["version"], v + 1);
  EXPECT_EQ(a.load().body["version"], 12);
}

TEST_P(ServerFlow, TwoDevicesCommittingOnOneVersionAtOnceGiveOneCommit) {
  Device a = device();
  ASSERT_EQ(a.signUp().status, 201);
  ASSERT_EQ(a.commit(0, 1, cloudBytes(1)).status, 200);
  Device b = a;
  std::atomic<int> ok{0}, conflicts{0};
  std::vector<std::thread> t;
  for (int i = 0; i < 8; ++i)
    t.emplace_back([&, i] {
      const int s = (i % 2 ? a : b).commit(1, 100 + i, cloudBytes(100 + i)).status;
      if (s == 200) ++ok;
      if (s == 409) ++conflicts;
    });
  for (auto& th : t) th.join();
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(conflicts, 7);
  EXPECT_EQ(a.load().body["version"], 2);
}

TEST_P(ServerFlow, TheServerGoneAndBackKeepsPlayersBoardsAndSaves) {
  Device a = device();
  ASSERT_EQ(a.signUp("남음").status, 201);
  ASSERT_EQ(a.report(kStage, 77).status, 200);
  ASSERT_EQ(a.commit(0, 10, cloudBytes(7)).status, 200);
  server_->kill();
  // nothing answers while it is down
  EXPECT_EQ(a.call("GET", "/v1/me").status, 0);
  start();
  a.moveTo(port());
  EXPECT_EQ(a.call("GET", "/v1/me").body["name"], "남음");
  EXPECT_EQ(a.call("GET", "/v1/boards/leaderboard_stage").body["entries"][0]["score"], 77);
  EXPECT_EQ(goldOf(a.load().body), 7);
  EXPECT_EQ(a.commit(1, 20, cloudBytes(8)).body["version"], 2);
}

TEST_P(ServerFlow, APageFromAnotherOriginMayCallTheApi) {
  httplib::Client http("127.0.0.1", port());
  auto pre = http.Options("/v1/saves/p1", httplib::Headers{{"Origin", "https://elsewhere.example"},
                                                           {"Access-Control-Request-Method", "PUT"},
                                                           {"Access-Control-Request-Headers", "authorization"}});
  ASSERT_TRUE(pre);
  EXPECT_EQ(pre->status, 204);
  EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_NE(pre->get_header_value("Access-Control-Allow-Methods").find("PUT"), std::string::npos);
  EXPECT_NE(pre->get_header_value("Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
  auto get = http.Get("/v1/health", httplib::Headers{{"Origin", "https://elsewhere.example"}});
  ASSERT_TRUE(get);
  EXPECT_EQ(get->get_header_value("Access-Control-Allow-Origin"), "*");
}

TEST_P(ServerFlow, TheLogNamesRequestsButNoTokenOrCode) {
  start({"--log-requests"});
  Device a = device();
  ASSERT_EQ(a.signUp().status, 201);
  const std::string code = a.call("POST", "/v1/transfer", Json::object()).body["code"];
  Device b = device();
  const Answer claim = b.call("POST", "/v1/transfer/claim", Json{{"code", code}});
  ASSERT_EQ(claim.status, 200);
  ASSERT_EQ(a.commit(0, 1, cloudBytes(1)).status, 200);
  EXPECT_EQ(b.call("GET", "/v1/me", std::nullopt, {}, false).status, 401);
  server_->kill();
  std::ifstream in(dir_ / "server.log");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("POST /v1/transfer/claim 200"), std::string::npos) << log;
  EXPECT_NE(log.find("PUT /v1/saves/" + a.player + " 200"), std::string::npos) << log;
  const std::vector<std::string> secrets = {a.token, claim.body["token"].get<std::string>(), code,
                                            code.substr(0, 4) + code.substr(5)};
  for (const std::string& secret : secrets)
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerFlow, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
