// The online games service against a games server in the test's process: the account
// made once and kept, both boards, the cloud copy moving between two devices, the
// conflict settled by the longest played time either way, the server down (scores
// kept on disk and sent when it returns, offline said once), and a hostile server
// that crashes nothing and gets nothing written outside the data folder.
#include "platform/OnlineGamesService.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/World.h"
#include "platform/OnlineHttp.h"
#include "platform/OnlineWire.h"
#include "platform/Paths.h"
#include "platform/SavedGames.h"
#include "tests/support/FakeGamesServer.h"
#include "tests/support/OnlineSteps.h"
#include "tests/support/TempFolder.h"

namespace {

using plat::OnlineGamesService;
using plat::SavedGameInfo;
using plat::SavedGameStatus;
using testsupport::FakeGamesServer;

std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t countLines(const eng::LogCapture& log, std::string_view part) {
  std::size_t n = 0;
  for (const std::string& l : log.lines()) n += l.find(part) != std::string::npos ? 1 : 0;
  return n;
}

std::vector<std::filesystem::path> filesUnder(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != decltype(it)(); it.increment(ec))
    out.push_back(it->path().lexically_relative(dir));
  std::sort(out.begin(), out.end());
  return out;
}

class OnlineGamesServiceTest : public ::testing::Test, protected testsupport::OnlineSteps {
 protected:
  eng::World world_;
  FakeGamesServer server_;
  plat::testing::TempFolder deviceA_;
  plat::testing::TempFolder deviceB_;

  void SetUp() override { eng::mainThread().drain(); }
  void TearDown() override { eng::mainThread().drain(); }

  std::unique_ptr<OnlineGamesService> device(const plat::testing::TempFolder& folder, std::string url = {}) {
    return deviceOn(folder.path(), url.empty() ? server_.url() : url);
  }

};

TEST_F(OnlineGamesServiceTest, RegistersOnceAndSignsInWithTheKeptTokenAfterARestart) {
  eng::LogCapture log;
  std::string id;
  {
    auto a = device(deviceA_);
    ASSERT_TRUE(signIn(*a));
    id = a->playerId();
    EXPECT_TRUE(plat::online::validServerPlayerId(id)) << id;
    EXPECT_TRUE(a->accountStatus().online);
    EXPECT_TRUE(a->accountStatus().registered);
  }
  const std::filesystem::path file = deviceA_ / OnlineGamesService::kAccountFile;
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto accounts = plat::online::readAccounts(readText(file));
  ASSERT_EQ(accounts.size(), 1u);
  EXPECT_EQ(accounts[0].player, id);
  {
    auto again = device(deviceA_);
    ASSERT_TRUE(signIn(*again));
    EXPECT_EQ(again->playerId(), id);
  }
  EXPECT_EQ(server_.players(), 1u) << "the second run registered again";
  // every request after the first carries the kept token, and no line of the log does
  std::size_t withToken = 0;
  for (const auto& r : server_.seen()) withToken += r.authorization == "Bearer " + accounts[0].token ? 1 : 0;
  EXPECT_GE(withToken, 2u);
  for (const std::string& l : log.lines()) EXPECT_EQ(l.find(accounts[0].token), std::string::npos) << l;
}

// What the game sees while the server is being asked: nobody signed in yet, never
// this machine's player for a moment before the server's.
TEST_F(OnlineGamesServiceTest, NobodyIsSignedInWhileTheServerIsStillBeingAsked) {
  struct Watching final : plat::HttpTransport {
    std::unique_ptr<plat::HttpTransport> inner;
    OnlineGamesService* service = nullptr;
    std::vector<std::pair<bool, std::string>> duringRegister;
    plat::HttpReply send(std::string_view method, const std::string& path, const std::string& token,
                         const std::string& body, std::size_t maxBytes) override {
      if (path == "/v1/register") duringRegister.emplace_back(service->signedIn(), service->playerId());
      return inner->send(method, path, token, body, maxBytes);
    }
  };
  auto watching = std::make_unique<Watching>();
  Watching* watch = watching.get();
  watch->inner = plat::makeHttpTransport(server_.url());
  OnlineGamesService s(eng::mainThread(), deviceA_.path(), server_.url(), std::move(watching));
  watch->service = &s;
  ASSERT_TRUE(signIn(s));
  ASSERT_EQ(watch->duringRegister.size(), 1u);
  EXPECT_FALSE(watch->duringRegister[0].first);
  EXPECT_EQ(watch->duringRegister[0].second, "");
  EXPECT_TRUE(plat::online::validServerPlayerId(s.playerId()));
}

TEST_F(OnlineGamesServiceTest, TheBoardsAreTheServersTopAndTheRanksAroundThePlayer) {
  for (int i = 0; i < 120; ++i)
    server_.addPlayer("p" + std::string(12, '0') + std::to_string(1000 + i), "이웃" + std::to_string(i),
                      "leaderboard_stage", 1000 - i, 1700000000 + i);
  auto a = device(deviceA_);
  ASSERT_TRUE(signIn(*a));
  ASSERT_TRUE(report(*a, "leaderboard_stage", 50));
  ASSERT_TRUE(report(*a, "leaderboard_bosses", 7));
  EXPECT_EQ(server_.best("leaderboard_stage", a->playerId()), 50);
  EXPECT_EQ(server_.best("leaderboard_bosses", a->playerId()), 7);
  const auto stage = a->scores("leaderboard_stage");
  ASSERT_GE(stage.size(), 101u);
  EXPECT_EQ(stage[0].rank, 1);
  EXPECT_EQ(stage[0].displayName, "이웃0");
  EXPECT_EQ(stage[0].score, 1000);
  // the player ranks 121st: below the top 100, yet on the board with the true rank
  auto mine = std::find_if(stage.begin(), stage.end(), [&](const auto& e) { return e.playerId == a->playerId(); });
  ASSERT_NE(mine, stage.end());
  EXPECT_EQ(mine->rank, 121);
  EXPECT_EQ(mine->score, 50);
  for (std::size_t i = 1; i < stage.size(); ++i) EXPECT_LT(stage[i - 1].rank, stage[i].rank);
  const auto bosses = a->scores("leaderboard_bosses");
  ASSERT_EQ(bosses.size(), 1u);
  EXPECT_EQ(bosses[0].score, 7);
  // only raises are the best: a lower score leaves the board as it was
  ASSERT_TRUE(report(*a, "leaderboard_bosses", 3));
  EXPECT_EQ(server_.best("leaderboard_bosses", a->playerId()), 7);
}

TEST_F(OnlineGamesServiceTest, ASaveOnOneDeviceLoadsOnAnotherThroughATransferCode) {
  auto a = device(deviceA_);
  auto b = device(deviceB_);
  ASSERT_TRUE(signIn(*a));
  ASSERT_TRUE(signIn(*b));
  ASSERT_NE(a->playerId(), b->playerId());
  Opened opened = open(*a, a->playerId());
  ASSERT_EQ(opened.status, SavedGameStatus::Success);
  EXPECT_EQ(opened.info.playedTime.count(), 0);
  const std::vector<std::uint8_t> bytes{0, 1, 2, 0xFF, 0x80, 'r', 'e', 'c'};
  ASSERT_EQ(commit(*a, opened.info, bytes, 90'000), SavedGameStatus::Success);

  std::string code;
  int expires = 0;
  a->requestTransferCode([&](bool ok, std::string c, int e, std::string) {
    if (ok) code = std::move(c);
    expires = e;
  });
  settle(*a);
  ASSERT_EQ(code.size(), 9u) << "shown as XXXX-XXXX";
  EXPECT_EQ(code[4], '-');
  EXPECT_EQ(expires, 600);

  // typed on the other device, in lower case without the dash
  std::string typed = code.substr(0, 4) + code.substr(5);
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool claimed = false;
  b->claimTransferCode(typed, [&](bool ok, std::string) { claimed = ok; });
  settle(*b);
  ASSERT_TRUE(claimed);
  EXPECT_EQ(b->playerId(), a->playerId());
  Opened onB = open(*b, b->playerId());
  ASSERT_EQ(onB.status, SavedGameStatus::Success);
  EXPECT_EQ(onB.info.playedTime.count(), 90'000);
  auto [status, got] = read(*b, onB.info);
  EXPECT_EQ(status, SavedGameStatus::Success);
  EXPECT_EQ(got, bytes);
  // a code is used once
  bool again = true;
  std::string why;
  b->claimTransferCode(typed, [&](bool ok, std::string w) {
    again = ok;
    why = std::move(w);
  });
  settle(*b);
  EXPECT_FALSE(again);
  EXPECT_FALSE(why.empty());
  // and B keeps its new account over a restart, with the player it was before set
  // aside in the file rather than lost
  const std::string wasB = [&] {
    for (const auto& acc : plat::online::readAccounts(readText(deviceB_ / OnlineGamesService::kAccountFile)))
      if (acc.aside) return acc.player;
    return std::string();
  }();
  EXPECT_TRUE(plat::online::validServerPlayerId(wasB)) << "the player B was is gone from the file";
  EXPECT_NE(wasB, a->playerId());
  b.reset();
  auto b2 = device(deviceB_);
  ASSERT_TRUE(signIn(*b2));
  EXPECT_EQ(b2->playerId(), a->playerId());
  EXPECT_EQ(server_.players(), 2u);
}

// Another device committed after this one opened the game: the copy with the longer
// played time wins either way, and the loser is kept aside on this device.
TEST_F(OnlineGamesServiceTest, AConflictKeepsTheCopyThatPlayedLongerAndSetsTheOtherAside) {
  struct Case {
    const char* what;
    std::int64_t ours;
    std::int64_t theirs;
    bool oursWins;
  };
  const Case cases[] = {
      {"this device played longer", 500'000, 200'000, true},
      {"the other device played longer", 100'000, 300'000, false},
      {"a tie keeps the server's copy", 300'000, 300'000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::testing::TempFolder folder;
    auto a = device(folder);
    ASSERT_TRUE(signIn(*a));
    const std::string name = a->playerId();
    Opened opened = open(*a, name);
    ASSERT_EQ(opened.status, SavedGameStatus::Success);
    // the other device's copy lands first
    const std::vector<std::uint8_t> theirBytes{'t', 'h', 'e', 'i', 'r'};
    server_.putSave(name, {0, c.theirs, "other device", plat::online::base64Encode(theirBytes)});
    const std::vector<std::uint8_t> ourBytes{'o', 'u', 'r', 's'};
    EXPECT_EQ(commit(*a, opened.info, ourBytes, c.ours), SavedGameStatus::Success);
    auto held = server_.save(name);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->playedMs, c.oursWins ? c.ours : c.theirs);
    EXPECT_EQ(held->data, plat::online::base64Encode(c.oursWins ? ourBytes : theirBytes));
    // the loser, whole, in the saved-games folder as a superseded copy
    const auto kept = plat::keptAside(plat::defaultSavedGamesFolder(folder.path()) /
                                          ("online-" + *plat::savedGameFileName(name)),
                                      "superseded");
    ASSERT_EQ(kept.size(), 1u);
    const std::string file = readText(kept[0]);
    auto loser = plat::decodeSavedGameFile({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
    ASSERT_TRUE(loser);
    EXPECT_EQ(loser->bytes, c.oursWins ? theirBytes : ourBytes);
    EXPECT_EQ(loser->playedTime.count(), c.oursWins ? c.theirs : c.ours);
    // a later read gets the winner
    EXPECT_EQ(read(*a, opened.info).second, c.oursWins ? ourBytes : theirBytes);
  }
}

TEST_F(OnlineGamesServiceTest, ScoresEarnedWhileTheServerIsDownAreKeptOnDiskAndSentWhenItReturns) {
  eng::LogCapture log;
  server_.goDown();
  {
    auto a = device(deviceA_);
    // no account yet and no server: the game plays as this machine's player
    ASSERT_TRUE(signIn(*a));
    EXPECT_EQ(a->playerId(), a->local().playerId());
    EXPECT_FALSE(a->accountStatus().online);
    ASSERT_TRUE(report(*a, "leaderboard_stage", 12));
    ASSERT_TRUE(report(*a, "leaderboard_stage", 40));
    ASSERT_TRUE(report(*a, "leaderboard_bosses", 3));
    // what the game sees offline: this machine's boards
    ASSERT_EQ(a->scores("leaderboard_stage").size(), 1u);
    EXPECT_EQ(a->scores("leaderboard_stage")[0].score, 40);
    EXPECT_EQ(a->queuedScores().size(), 2u) << "one line per board holds its best";
  }
  // the game closed while offline: the scores wait in their file
  const auto onDisk = plat::online::readQueue(readText(deviceA_ / OnlineGamesService::kQueueFile));
  ASSERT_EQ(onDisk.size(), 2u);
  auto a = device(deviceA_);
  ASSERT_TRUE(signIn(*a));
  ASSERT_TRUE(report(*a, "leaderboard_bosses", 5));
  EXPECT_EQ(countLines(log, "cannot be reached"), 2u) << "once a run, however many requests failed";
  server_.comeBack();
  ASSERT_TRUE(eventually(*a, [&] { return a->queuedScores().empty(); }));
  EXPECT_TRUE(plat::online::validServerPlayerId(a->playerId()));
  EXPECT_EQ(server_.best("leaderboard_stage", a->playerId()), 40);
  EXPECT_EQ(server_.best("leaderboard_bosses", a->playerId()), 5);
  EXPECT_TRUE(plat::online::readQueue(readText(deviceA_ / OnlineGamesService::kQueueFile)).empty());
  EXPECT_TRUE(a->accountStatus().online);
  EXPECT_EQ(countLines(log, "answers again"), 1u);
}

TEST_F(OnlineGamesServiceTest, ASignedInDeviceKeepsItsPlayerWhileTheServerIsDown) {
  std::string id;
  {
    auto a = device(deviceA_);
    ASSERT_TRUE(signIn(*a));
    id = a->playerId();
  }
  server_.goDown();
  auto a = device(deviceA_);
  ASSERT_TRUE(signIn(*a));
  EXPECT_EQ(a->playerId(), id);
  EXPECT_FALSE(a->accountStatus().online);
  EXPECT_EQ(open(*a, id).status, SavedGameStatus::IoError);
  ASSERT_TRUE(report(*a, "leaderboard_stage", 9));
  server_.comeBack();
  ASSERT_TRUE(eventually(*a, [&] { return server_.best("leaderboard_stage", id) == 9; }));
  EXPECT_EQ(open(*a, id).status, SavedGameStatus::Success);
}

// A token the server no longer takes parts nobody from their saves: the account is
// kept as it was, no new player is made, and the game plays on this device's record.
TEST_F(OnlineGamesServiceTest, ATokenTheServerRefusesKeepsTheAccountAndMakesNoNewPlayer) {
  std::string id;
  {
    auto a = device(deviceA_);
    ASSERT_TRUE(signIn(*a));
    id = a->playerId();
  }
  const std::string before = readText(deviceA_ / OnlineGamesService::kAccountFile);
  server_.setOverride([](const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/v1/register") return false;
    res.status = 401;
    res.set_content(R"({"error": "unknown token"})", "application/json");
    return true;
  });
  eng::LogCapture log;
  auto a = device(deviceA_);
  ASSERT_TRUE(signIn(*a));
  EXPECT_EQ(a->playerId(), id);
  EXPECT_FALSE(a->accountStatus().online);
  EXPECT_TRUE(report(*a, "leaderboard_stage", 3));
  settle(*a);
  EXPECT_EQ(server_.players(), 1u);
  EXPECT_EQ(readText(deviceA_ / OnlineGamesService::kAccountFile), before);
  EXPECT_EQ(countLines(log, "refuses this device's account (unknown token)"), 1u);
  EXPECT_EQ(a->queuedScores().size(), 1u) << "the score waits for the account to be taken again";
}

// What a server may send that is not what the API says: nothing crashes, the game
// plays on as this machine's player, and nothing is written outside the data folder.
TEST_F(OnlineGamesServiceTest, AHostileServerCrashesNothingAndWritesNothingOutsideTheDataFolder) {
  FakeGamesServer elsewhere;
  struct Case {
    const char* what;
    FakeGamesServer::Override answer;
    // the device takes the answer to its registration as an account
    bool registers;
  };
  // a whole account, but beyond any bound an answer of the API can need
  const std::string huge = R"({"player": "p0123456789abcdef", "token": ")" + std::string(43, 'C') + R"(", "name": "x")" +
                           std::string(1u << 20, ' ') + "}";
  const std::string redirectTo = elsewhere.url();
  const Case cases[] = {
      {"bad JSON", [](const httplib::Request&, httplib::Response& res) {
         res.status = 201;
         res.set_content("{\"player\": \"p00", "application/json");
         return true;
       }, false},
      {"a huge body", [&](const httplib::Request&, httplib::Response& res) {
         res.status = 201;
         res.set_content(huge, "application/json");
         return true;
       }, false},
      {"wrong types", [](const httplib::Request&, httplib::Response& res) {
         res.status = 201;
         res.set_content(R"({"player": 12, "token": ["x"], "name": {"a": 1}})", "application/json");
         return true;
       }, false},
      {"a player id that is a path", [](const httplib::Request&, httplib::Response& res) {
         res.status = 201;
         res.set_content(R"({"player": "../../../../tmp/pi-hostile", "token": ")" + std::string(43, 'A') +
                             R"(", "name": "x"})",
                         "application/json");
         return true;
       }, false},
      {"a name with control bytes and a boards page of junk", [](const httplib::Request& req, httplib::Response& res) {
         if (req.path == "/v1/register") {
           res.status = 201;
           res.set_content(R"({"player": "p0123456789abcdef", "token": ")" + std::string(43, 'B') +
                               R"(", "name": "\u0007bell"})",
                           "application/json");
         } else {
           res.status = 200;
           res.set_content(R"({"entries": [1, "x", {"rank": -4}, {"rank": 1, "player": "../x", "score": 1}],
                              "version": "9", "data": "!!!", "playedMs": -1, "description": 5})",
                           "application/json");
         }
         return true;
       }, true},
      {"a redirect that would carry the token", [&](const httplib::Request& req, httplib::Response& res) {
         if (req.path == "/v1/register") return false;
         res.status = 307;
         res.set_header("Location", redirectTo + req.path);
         return true;
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::testing::TempFolder folder;
    server_.setOverride(c.answer);
    auto a = device(folder);
    ASSERT_TRUE(signIn(*a));
    EXPECT_FALSE(a->playerId().empty());
    EXPECT_EQ(a->accountStatus().registered, c.registers);
    EXPECT_EQ(plat::online::validServerPlayerId(a->playerId()), c.registers) << a->playerId();
    EXPECT_EQ(a->displayName().find('\a'), std::string::npos);
    EXPECT_TRUE(report(*a, "leaderboard_stage", 5));
    (void)a->scores("leaderboard_stage");
    Opened o = open(*a, a->playerId());
    if (o.status == SavedGameStatus::Success) (void)commit(*a, o.info, {1, 2, 3}, 1000);
    (void)read(*a, o.info);
    a->requestTransferCode([](bool, std::string, int, std::string) {});
    a->claimTransferCode("ABCD-EFGH", [](bool, std::string) {});
    settle(*a);
    a.reset();
    for (const auto& f : filesUnder(folder.path())) EXPECT_EQ(f.string().find(".."), std::string::npos) << f;
    EXPECT_FALSE(std::filesystem::exists("/tmp/pi-hostile"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/pi-hostile.dat"));
  }
  for (const auto& r : elsewhere.seen()) EXPECT_TRUE(r.authorization.empty()) << r.path;
  EXPECT_TRUE(elsewhere.seen().empty()) << "the redirect was followed";
}

TEST(OnlineWireTest, ServerAddressesAreCheckedBeforeAnyRequest) {
  struct Case {
    const char* given;
    const char* kept;  // empty: refused
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://games.example.org/", "http://games.example.org"},
      {"https://games.example.org:443", "https://games.example.org:443"},
      {"http://[::1]:9000", "http://[::1]:9000"},
      {"ftp://games.example.org", ""},
      {"games.example.org", ""},
      {"http://", ""},
      {"http://host:0", ""},
      {"http://host:99999", ""},
      {"http://host:80/path", ""},
      {"http://user@host", ""},
      {"http://host:", ""},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(plat::normalizeServerUrl(c.given, &why), c.kept) << c.given;
    EXPECT_EQ(why.empty(), *c.kept != '\0') << c.given;
  }
}

TEST(OnlineWireTest, TransferCodesAreReadAsTyped) {
  EXPECT_EQ(plat::online::normalizeTransferCode("abcd-efgh"), "ABCDEFGH");
  EXPECT_EQ(plat::online::normalizeTransferCode(" 2345 6789 "), "23456789");
  EXPECT_EQ(plat::online::normalizeTransferCode("ABCD-EFG"), "");
  EXPECT_EQ(plat::online::normalizeTransferCode("ABCD-EFGHJ"), "");
  EXPECT_EQ(plat::online::normalizeTransferCode("ABCD-EFG0"), "") << "0 is no code character";
  EXPECT_EQ(plat::online::normalizeTransferCode("ABCD-EFGI"), "") << "I is no code character";
  EXPECT_EQ(plat::online::showTransferCode("ABCDEFGH"), "ABCD-EFGH");
}

TEST(OnlineWireTest, ATransferCodeIsShownAsTheServerMadeItAndRefusedWhenItIsNone) {
  struct Case {
    const char* body;
    const char* code;  // empty: refused
  };
  const Case cases[] = {
      {R"({"code": "K7QX2MPA", "expiresIn": 600})", "K7QX2MPA"},
      {R"({"code": "k7qx-2mpa", "expiresIn": 600})", "K7QX2MPA"},
      {R"({"code": "K0QX1MPA", "expiresIn": 600})", "K0QX1MPA"},
      {R"({"code": "K7QX2MP", "expiresIn": 600})", ""},
      {R"({"code": "K7QX/MPA", "expiresIn": 600})", ""},
      {R"({"code": "K7QX2MPA", "expiresIn": "600"})", ""},
      {R"({"code": "K7QX2MPA", "expiresIn": 0})", ""},
      {R"({"code": 12345678, "expiresIn": 600})", ""},
  };
  for (const Case& c : cases) {
    const auto got = plat::online::readTransferReply(c.body);
    EXPECT_EQ(got ? got->code : std::string(), c.code) << c.body;
  }
}

TEST(OnlineWireTest, Base64RoundTripsAndRefusesWhatIsNotWhole) {
  for (std::size_t n = 0; n < 9; ++n) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 97 + 3));
    EXPECT_EQ(plat::online::base64Decode(plat::online::base64Encode(bytes), 64), bytes) << n;
  }
  EXPECT_EQ(plat::online::base64Encode({'M', 'a', 'n'}), "TWFu");
  for (const char* bad : {"TWF", "TW=u", "T===", "TWFu=", "TW\nu", "TWF-"})
    EXPECT_FALSE(plat::online::base64Decode(bad, 64)) << bad;
  EXPECT_FALSE(plat::online::base64Decode("TWFuTWFu", 5)) << "beyond the bound";
}

}  // namespace

namespace {

// Without threads (the browser) the same requests run on the frame thread as they are
// handed over; completions still wait for the next drain of the queue.
TEST(OnlineGamesServiceFrameThreadTest, RequestsRunAsHandedOverAndCompleteAtTheNextDrain) {
  eng::World world;
  eng::mainThread().drain();
  FakeGamesServer server;
  plat::testing::TempFolder folder;
  OnlineGamesService s(eng::mainThread(), folder.path(), server.url(), plat::makeHttpTransport(server.url()),
                       plat::FileWork::FrameThread);
  int signedIn = 0;
  s.signIn([&](bool ok) { signedIn += ok ? 1 : 0; });
  EXPECT_EQ(signedIn, 0) << "completed inside the call";
  for (int i = 0; i < 4 && signedIn == 0; ++i) eng::mainThread().drain();
  ASSERT_EQ(signedIn, 1);
  EXPECT_TRUE(plat::online::validServerPlayerId(s.playerId()));
  int reported = 0;
  s.reportScore("leaderboard_bosses", 4, [&](bool ok) { reported += ok ? 1 : 0; });
  // the request went out as it was handed over
  EXPECT_EQ(server.best("leaderboard_bosses", s.playerId()), 4);
  EXPECT_EQ(reported, 0);
  eng::mainThread().drain();
  EXPECT_EQ(reported, 1);
  // a look at a board read too long ago reads it again there and then
  s.setBoardsFreshFor(std::chrono::milliseconds(0));
  server.addPlayer("p00000000000000aa", "이웃", "leaderboard_bosses", 9, 1700000000);
  (void)s.scores("leaderboard_bosses");
  const auto board = s.scores("leaderboard_bosses");
  ASSERT_EQ(board.size(), 2u);
  EXPECT_EQ(board[0].displayName, "이웃");
  SavedGameStatus committed = SavedGameStatus::IoError;
  s.savedGames()->commit(SavedGameInfo{s.playerId(), {}, {}}, {9, 8, 7}, std::chrono::milliseconds(5), "d",
                         [&](SavedGameStatus st) { committed = st; });
  eng::mainThread().drain();
  EXPECT_EQ(committed, SavedGameStatus::Success);
  EXPECT_EQ(server.save(s.playerId())->data, plat::online::base64Encode({9, 8, 7}));
}

}  // namespace
