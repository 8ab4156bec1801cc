// Requests a hostile or broken client sends: each is answered with a 4xx and a
// reason, and nothing a player has changes.
#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

class HostileRequests : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (IsSkipped()) return;
    a = device();
    b = device();
    ASSERT_EQ(a.signUp("주인").status, 201);
    ASSERT_EQ(b.signUp("남").status, 201);
    ASSERT_EQ(a.report("leaderboard_stage", 40).status, 200);
    ASSERT_EQ(a.commit(0, 100, cloudBytes(5)).status, 200);
    usedCode = a.call("POST", "/v1/transfer", Json::object()).body["code"];
    ASSERT_EQ(b.call("POST", "/v1/transfer/claim", Json{{"code", usedCode}}, {}, false).status, 200);
  }
  // What a player can see of the server.
  Json snapshot() const {
    return Json{{"me", a.call("GET", "/v1/me").body},
                {"stage", a.call("GET", "/v1/boards/leaderboard_stage").body},
                {"bosses", a.call("GET", "/v1/boards/leaderboard_bosses").body},
                {"save", a.load().body},
                {"otherMe", b.call("GET", "/v1/me").body}};
  }
  Device a{0}, b{0};
  std::string usedCode;
};

TEST_P(HostileRequests, EachIsA4xxWithAReasonAndChangesNothing) {
  const std::string save = "/v1/saves/" + a.player;
  auto saveBody = [](Json patch) {
    Json j{{"baseVersion", 1}, {"playedMs", 500}, {"description", "x"}, {"data", srv::base64Encode(cloudBytes(9))}};
    j.merge_patch(patch);
    return j.dump();
  };
  const std::string deep = std::string(40, '[') + std::string(40, ']');
  struct Case {
    const char* what;
    std::string method, path;
    std::string body;
    std::string auth;  // the Authorization header; "a" for a's own
    int status;
  };
  const std::string A = "a";
  const std::string unknownToken = "Bearer " + std::string(43, 'Q');
  const Case cases[] = {
      {"no token", "GET", "/v1/me", "", "", 401},
      {"a token too short", "GET", "/v1/me", "", "Bearer abc", 401},
      {"a token no server gave", "GET", "/v1/me", "", unknownToken, 401},
      {"a token in another scheme", "GET", "/v1/me", "", "Basic " + a.token, 401},
      {"a token with a character outside base64url", "GET", "/v1/me", "", "Bearer " + a.token.substr(0, 42) + "/", 401},
      {"no token on a save", "PUT", save, saveBody({}), "", 401},
      {"a replayed transfer code", "POST", "/v1/transfer/claim", Json{{"code", usedCode}}.dump(), "", 403},
      {"a code of look-alikes", "POST", "/v1/transfer/claim", R"({"code":"O0I1-O0I1"})", "", 400},
      {"a code too long", "POST", "/v1/transfer/claim", R"({"code":"ABCD-EFGHJ"})", "", 400},
      {"a code that is a number", "POST", "/v1/transfer/claim", R"({"code":12345678})", "", 400},
      {"a small body past 4 KiB", "PUT", "/v1/me/name", Json{{"name", "x"}, {"pad", std::string(5000, 'x')}}.dump(), A,
       413},
      {"a save body past 4.5 MiB", "PUT", save, saveBody({{"description", std::string(4'800'000, 'x')}}), A, 413},
      {"cloud bytes past 3 MiB", "PUT", save, saveBody({{"data", srv::base64Encode(std::string((3u << 20) + 3, 'x'))}}),
       A, 413},
      {"bad JSON", "PUT", "/v1/me/name", R"({"name": )", A, 400},
      {"JSON that is no object", "PUT", "/v1/me/name", R"(["name"])", A, 400},
      {"JSON nested deep", "PUT", "/v1/me/name", deep, A, 400},
      {"bad JSON in a save", "PUT", save, "{\"baseVersion\":1,", A, 400},
      {"a stage past the ladder", "POST", "/v1/boards/leaderboard_stage/scores", R"({"score":1002})", A, 422},
      {"more bosses than there are", "POST", "/v1/boards/leaderboard_bosses/scores", R"({"score":31})", A, 422},
      {"a score past int64", "POST", "/v1/boards/leaderboard_stage/scores", R"({"score":18446744073709551615})", A,
       422},
      {"a negative score", "POST", "/v1/boards/leaderboard_stage/scores", R"({"score":-1})", A, 400},
      {"a fraction of a score", "POST", "/v1/boards/leaderboard_stage/scores", R"({"score":1.5})", A, 400},
      {"a score as text", "POST", "/v1/boards/leaderboard_stage/scores", R"({"score":"900"})", A, 400},
      {"no score", "POST", "/v1/boards/leaderboard_stage/scores", R"({})", A, 400},
      {"a board that is none", "POST", "/v1/boards/leaderboard_gold/scores", R"({"score":1})", A, 404},
      {"cloud bytes that are no record", "PUT", save, saveBody({{"data", srv::base64Encode("not a record at all")}}), A,
       422},
      {"cloud bytes cut short", "PUT", save, saveBody({{"data", srv::base64Encode(cloudBytes(9).substr(0, 40))}}), A,
       422},
      {"data that is not base64", "PUT", save, saveBody({{"data", "!!!!"}}), A, 400},
      {"no data", "PUT", save, R"({"baseVersion":1,"playedMs":1})", A, 400},
      {"a description past 1 KiB", "PUT", save, saveBody({{"description", std::string(1025, 'x')}}), A, 413},
      {"a negative base version", "PUT", save, saveBody({{"baseVersion", -1}}), A, 400},
      {"a negative played time", "PUT", save, saveBody({{"playedMs", -5}}), A, 400},
      {"a save id climbing out", "GET", "/v1/saves/..%2F..%2Fetc%2Fpasswd", "", A, 400},
      {"a save id with a dot", "PUT", "/v1/saves/" + a.player + ".json", saveBody({}), A, 400},
      {"a save id with a slash", "GET", "/v1/saves/" + a.player + "/x", "", A, 400},
      {"a save id past 64 characters", "GET", "/v1/saves/" + std::string(65, 'p'), "", A, 400},
      {"another player's save", "PUT", "/v1/saves/" + b.player, saveBody({{"baseVersion", 0}}), A, 403},
      {"reading another player's save", "GET", "/v1/saves/" + b.player, "", A, 403},
      {"a name with a control character", "PUT", "/v1/me/name", R"({"name":"a\u0001b"})", A, 400},
      {"a name past 64 bytes", "PUT", "/v1/me/name", Json{{"name", std::string(65, 'n')}}.dump(), A, 400},
      {"an empty name", "PUT", "/v1/me/name", R"({"name":""})", A, 400},
      {"a name that is no text", "PUT", "/v1/me/name", R"({"name":7})", A, 400},
      {"a limit of none", "GET", "/v1/boards/leaderboard_stage?limit=0", "", A, 400},
      {"a limit that is no number", "GET", "/v1/boards/leaderboard_stage?limit=ten", "", A, 400},
      {"a count past the page", "GET", "/v1/boards/leaderboard_stage/around?count=100000", "", A, 400},
      {"deleting oneself", "DELETE", "/v1/me", "", A, 405},
      {"reading the sign-up", "GET", "/v1/register", "", A, 405},
      {"patching a save", "PATCH", save, saveBody({}), A, 405},
      {"posting a save", "POST", save, saveBody({}), A, 405},
      {"a path that is no route", "GET", "/v1/players", "", A, 404},
  };
  const Json before = snapshot();
  ASSERT_EQ(before["save"]["version"], 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    httplib::Client http("127.0.0.1", port());
    http.set_read_timeout(30);
    httplib::Headers h;
    const std::string auth = c.auth == A ? "Bearer " + a.token : c.auth;
    if (!auth.empty()) h.emplace("Authorization", auth);
    auto r = send(http, c.method, c.path, h, c.body);
    ASSERT_TRUE(r) << "no answer";
    EXPECT_EQ(r->status, c.status) << r->body;
    const Json body = Json::parse(r->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << r->body;
    EXPECT_TRUE(body.contains("error") && body["error"].is_string() && !body["error"].get<std::string>().empty())
        << r->body;
  }
  EXPECT_EQ(snapshot(), before);
  // the store still takes a good commit on the version it had
  EXPECT_EQ(a.commit(1, 600, cloudBytes(6)).body["version"], 2);
}

TEST_P(HostileRequests, TooManyRequestsAreRefusedWithRetryAfter) {
  start({"--rate-token", "5", "--rate-claims", "2"});
  a.moveTo(port());
  int limited = 0;
  Answer last;
  for (int i = 0; i < 10; ++i) {
    last = a.call("GET", "/v1/me");
    if (last.status == 429) ++limited;
  }
  EXPECT_GE(limited, 4);
  EXPECT_EQ(last.status, 429);
  EXPECT_EQ(last.body["error"], "too many requests");
  EXPECT_GE(std::atoi(last.retryAfter.c_str()), 1);
  // guessing codes from one address meets its own, tighter limit
  Device guesser = device();
  int statuses429 = 0;
  for (int i = 0; i < 4; ++i)
    if (guesser.call("POST", "/v1/transfer/claim", Json{{"code", "AAAA-AAAA"}}).status == 429) ++statuses429;
  EXPECT_EQ(statuses429, 2);
}

TEST_P(HostileRequests, BehindAProxyTheLimitsCountThePlayersAddresses) {
  start({"--behind-proxy", "--rate-registers", "2"});
  auto signUpFrom = [&](const std::string& address) {
    httplib::Client http("127.0.0.1", port());
    auto r = http.Post("/v1/register", httplib::Headers{{"X-Forwarded-For", "10.0.0.9, " + address}}, "{}",
                       "application/json");
    return r ? r->status : 0;
  };
  EXPECT_EQ(signUpFrom("192.0.2.1"), 201);
  EXPECT_EQ(signUpFrom("192.0.2.1"), 201);
  EXPECT_EQ(signUpFrom("192.0.2.1"), 429);
  // another player behind the same proxy is not held up by the first
  EXPECT_EQ(signUpFrom("192.0.2.2"), 201);
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileRequests, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
