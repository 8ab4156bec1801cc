// The games services: the local profile is made once and kept, sign-in obeys its
// switch, completions wait for the frame thread's queue, and leaderboards keep the
// best score per player and board in their file, whatever state that file is in.
#include "platform/FakeGamesService.h"
#include "platform/GamesService.h"
#include "platform/LocalGamesService.h"
#include "platform/Paths.h"
#include "platform/SavedGames.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/World.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ScopedEnv.h"

namespace {

using plat::FakeGamesService;
using plat::LocalGamesService;

// A missing or unreadable file gives an empty string, so a comparison with expected text fails
// instead of throwing. Binary mode keeps the bytes as stored, which the tests on set-aside files
// need to compare them exactly.
std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces whatever the file held. The stream closes when the function returns, so the text is on
// disk before a service constructed afterwards looks for it.
void writeText(const std::filesystem::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// "local-" and 16 lower-case hex digits.
bool isLocalPlayerId(std::string_view id) {
  // The length check comes first: 6 characters of prefix and 16 digits make 22, and the later
  // substr(6) then has exactly the digits to look at. An upper-case digit is refused.
  if (id.size() != 22 || id.substr(0, 6) != "local-") return false;
  return id.substr(6).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// A completion's answer, and whether it has arrived at all.
struct Answer {
  int calls = 0;
  bool ok = false;
  // The callback holds a pointer to this Answer, so the Answer must stay in place until the queue
  // has been drained. Reusing one for several requests adds up the calls, while ok keeps just the
  // latest result.
  plat::GamesService::Done callback() {
    return [this](bool result) {
      ++calls;
      ok = result;
    };
  }
};

using testsupport::ScopedEnv;

class LocalGamesServiceTest : public ::testing::Test {
 protected:
  // completions arrive through the running world's queue
  eng::World world_;
  // Runs whatever is already queued before the test body starts, so that its counts begin from an
  // empty queue.
  void SetUp() override { eng::mainThread().drain(); }
  void TearDown() override { eng::mainThread().drain(); }

  // Runs the service's file work and then one frame's drain.
  static void settle(LocalGamesService& service) {
    // The order matters: file work posts its completion to the queue when it ends. Draining first
    // could find the queue still empty and leave the completion waiting.
    service.waitIdle();
    eng::mainThread().drain();
  }

  // Signs in and returns the result as a plain bool. The local Answer outlives the callback
  // because settle drains the queue before this returns.
  bool signIn(LocalGamesService& service) {
    Answer a;
    service.signIn(a.callback());
    settle(service);
    // Exactly one call is required, since ok starts out false: without the count, a completion
    // that never came would look the same as a refused sign-in.
    EXPECT_EQ(a.calls, 1);
    return a.ok;
  }

  // The counterpart of signIn for scores: it waits for the file to be written and the completion
  // to run, so a test can look at the boards or the file straight afterwards.
  bool report(LocalGamesService& service, std::string_view board, std::int64_t score) {
    Answer a;
    service.reportScore(board, score, a.callback());
    settle(service);
    EXPECT_EQ(a.calls, 1);
    return a.ok;
  }

  plat::testing::TempFolder dir;
  eng::LogCapture log;
};

TEST_F(LocalGamesServiceTest, CompletionsArriveOnlyWhenTheFrameThreadDrains) {
  // on its own thread (the desktop) and on the frame thread (the browser)
  for (const plat::FileWork work : {plat::FileWork::OwnThread, plat::FileWork::FrameThread}) {
    // Names the mode in a failure message, as both passes run the same assertions.
    SCOPED_TRACE(work == plat::FileWork::OwnThread ? "own thread" : "frame thread");
    plat::testing::TempFolder folder;
    LocalGamesService service(eng::mainThread(), folder.path(), work);
    Answer signedIn;
    service.signIn(signedIn.callback());
    // Finishes the file work without touching the queue. This separates the two stages: work done,
    // completion not yet delivered.
    service.waitIdle();
    EXPECT_EQ(signedIn.calls, 0) << "ran before the frame thread drained its queue";
    eng::mainThread().drain();
    EXPECT_EQ(signedIn.calls, 1);
    EXPECT_TRUE(signedIn.ok);

    Answer reported;
    service.reportScore("1", 5, reported.callback());
    service.waitIdle();
    EXPECT_EQ(reported.calls, 0);
    // Read between waitIdle and drain on purpose. Once a completion reports success the score must
    // already be on disk, so the file is checked while calls is still 0.
    EXPECT_NE(readText(folder / "leaderboards.json").find("\"score\":5"), std::string::npos)
        << "the file is written before the completion runs";
    eng::mainThread().drain();
    EXPECT_EQ(reported.calls, 1);
    EXPECT_TRUE(reported.ok);
  }
}

TEST_F(LocalGamesServiceTest, SavedGamesOnTheFrameThreadRoundTrip) {
  LocalGamesService service(eng::mainThread(), dir.path(), plat::FileWork::FrameThread);
  ASSERT_TRUE(signIn(service));
  // The saved games belong to the service, so this reference must not be used after the service is
  // gone.
  plat::SavedGames& games = *service.savedGames();
  plat::SavedGameInfo opened;
  // The info that open delivers is what commit and read need below, so the queue has to be drained
  // before either of them is called.
  games.open(service.playerId(), [&](plat::SavedGameStatus st, plat::SavedGameInfo info) {
    EXPECT_EQ(st, plat::SavedGameStatus::Success);
    opened = std::move(info);
  });
  // No waitIdle is needed in this test: with FileWork::FrameThread, draining the queue is enough
  // to bring each answer.
  eng::mainThread().drain();
  int written = 0;
  games.commit(opened, {1, 2, 3}, std::chrono::milliseconds(5000), "gold", [&](plat::SavedGameStatus st) {
    EXPECT_EQ(st, plat::SavedGameStatus::Success);
    ++written;
  });
  EXPECT_EQ(written, 0) << "the completion waits for the frame thread's queue";
  eng::mainThread().drain();
  EXPECT_EQ(written, 1);
  std::vector<std::uint8_t> back;
  // Reads back through the info from the first open, with no second open after the commit, and
  // expects the three committed bytes.
  games.read(opened, [&](plat::SavedGameStatus st, std::vector<std::uint8_t> bytes) {
    EXPECT_EQ(st, plat::SavedGameStatus::Success);
    back = std::move(bytes);
  });
  eng::mainThread().drain();
  EXPECT_EQ(back, (std::vector<std::uint8_t>{1, 2, 3}));
}

// Completions, and the local service's lines for the log, go to the queue a service
// was given and to no other: two games in one process each drain their own.
TEST_F(LocalGamesServiceTest, EveryServicePostsToTheQueueItWasGiven) {
  using Make = std::function<std::unique_ptr<plat::GamesService>(eng::MainThreadQueue&, const std::filesystem::path&)>;
  // Factories returning the base type let one loop check both services through the shared
  // interface. The fake has no files and ignores the folder.
  const std::vector<std::pair<const char*, Make>> services = {
      {"local", [](auto& q, auto& dir) { return std::make_unique<LocalGamesService>(q, dir); }},
      {"fake", [](auto& q, auto&) { return std::make_unique<FakeGamesService>(q); }},
  };
  // Counts the log lines that begin with the new-player text; rfind with position 0 matches at the
  // start of the line only.
  auto newPlayerLines = [&] {
    const auto& lines = log.lines();
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.rfind("games service: new local player", 0) == 0; });
  };
  for (const auto& [name, make] : services) {
    SCOPED_TRACE(name);
    // The log capture lasts for the whole test, so the count is taken before each service and
    // compared as a difference. Otherwise the local service's line would be counted against the
    // fake as well.
    const auto linesBefore = newPlayerLines();
    plat::testing::TempFolder folder;
    // Declared before the service, so it is destroyed after it and the service never holds a dead
    // queue.
    eng::MainThreadQueue own;
    auto service = make(own, folder.path());
    Answer signedIn;
    service->signIn(signedIn.callback());
    int opened = 0;
    // Only the arrival of the answer matters here, so the status is ignored. The sign-in
    // completion has not run yet when this is called.
    service->savedGames()->open("p", [&](plat::SavedGameStatus, plat::SavedGameInfo) { ++opened; });
    service->waitIdle();
    EXPECT_TRUE(eng::mainThread().empty());
    EXPECT_FALSE(own.empty());
    EXPECT_EQ(signedIn.calls, 0);
    // The new-player line travels through the queue too: after waitIdle the work is done, but the
    // line must not be in the log until own is drained.
    EXPECT_EQ(newPlayerLines(), linesBefore);
    own.drain();
    EXPECT_EQ(signedIn.calls, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(newPlayerLines() - linesBefore, std::string_view(name) == "local" ? 1 : 0);
  }
}

TEST_F(LocalGamesServiceTest, ProfileIsMadeOnceAndReused) {
  ScopedEnv user("USER", "하늘");
  std::string id;
  {
    LocalGamesService service(eng::mainThread(), dir.path());
    // There is no id before sign-in, even though the service already knows its folder.
    EXPECT_EQ(service.playerId(), "");
    ASSERT_TRUE(signIn(service));
    id = service.playerId();
    EXPECT_TRUE(isLocalPlayerId(id)) << id;
    EXPECT_EQ(service.displayName(), "하늘");
  }
  // The struct keyword is needed because the function stat has the same name as the type.
  struct stat st {};
  ASSERT_EQ(stat((dir / "profile.json").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: 0600 lets the owner read and
  // write and gives group and others nothing.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Another launch, another $USER: the stored profile wins.
  ScopedEnv other("USER", "someone-else");
  // The first service went out of scope above, so this one can learn the id and the name only from
  // profile.json.
  LocalGamesService again(eng::mainThread(), dir.path());
  ASSERT_TRUE(signIn(again));
  EXPECT_EQ(again.playerId(), id);
  EXPECT_EQ(again.displayName(), "하늘");
  // A second folder is a second player.
  plat::testing::TempFolder otherDir;
  LocalGamesService elsewhere(eng::mainThread(), otherDir.path());
  ASSERT_TRUE(signIn(elsewhere));
  EXPECT_NE(elsewhere.playerId(), id);
}

TEST_F(LocalGamesServiceTest, DisplayNameFallsBackWhenUserIsUnusable) {
  struct Case {
    const char* user;
    const char* expected;
  };
  // A null user means the variable is unset, as opposed to set but empty. The unusable names cover
  // a control character, broken UTF-8 and excessive length; the last row shows that an ordinary
  // name passes unchanged.
  const Case cases[] = {
      {nullptr, "플레이어"},
      {"", "플레이어"},
      {"bad\nname", "플레이어"},
      {"\xC3\x28", "플레이어"},  // not UTF-8
      {"\xED\xA0\x80", "플레이어"},  // a UTF-16 surrogate
      {"a-name-far-too-long-to-show-on-any-leaderboard-line-of-a-phone-screen", "플레이어"},
      {"kim", "kim"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user ? c.user : "(unset)");
    // Each case needs a folder of its own: a profile stored by an earlier case would win over
    // $USER and hide the name under test.
    plat::testing::TempFolder fresh;
    ScopedEnv user("USER", c.user);
    LocalGamesService service(eng::mainThread(), fresh.path());
    ASSERT_TRUE(signIn(service));
    EXPECT_EQ(service.displayName(), c.expected);
  }
}

TEST_F(LocalGamesServiceTest, SignInSwitchFailsUntilTurnedBack) {
  LocalGamesService service(eng::mainThread(), dir.path());
  service.setSignInResult(false);
  EXPECT_FALSE(signIn(service));
  EXPECT_FALSE(signIn(service)) << "the switch holds for later sign-ins too";
  EXPECT_FALSE(service.signedIn());
  EXPECT_EQ(service.playerId(), "");
  // Nothing may be written on a refused sign-in, or the folder would have a player although nobody
  // signed in.
  EXPECT_FALSE(std::filesystem::exists(dir / "profile.json")) << "a failed sign-in made a profile";
  EXPECT_FALSE(report(service, "1", 3)) << "a report without a player succeeded";

  service.setSignInResult(true);
  EXPECT_TRUE(signIn(service));
  EXPECT_TRUE(service.signedIn());
  EXPECT_FALSE(service.playerId().empty());
}

TEST_F(LocalGamesServiceTest, DamagedProfileIsSetAsideAndReplaced) {
  // The rows fail at different stages: parsing, a missing key, a wrong type, forbidden characters
  // in the id, and a document that is valid JSON but no object.
  const std::pair<const char*, std::string> cases[] = {
      {"not JSON", "{\"playerId\": \"local-0"},
      {"no id", R"({"displayName":"x"})"},
      {"id of the wrong type", R"({"playerId":42,"displayName":"x"})"},
      {"id with path characters", R"({"playerId":"../../etc","displayName":"x"})"},
      {"a JSON array", "[1,2,3]"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    plat::testing::TempFolder fresh;
    writeText(fresh / "profile.json", text);
    LocalGamesService service(eng::mainThread(), fresh.path());
    ASSERT_TRUE(signIn(service));
    EXPECT_TRUE(isLocalPlayerId(service.playerId())) << service.playerId();
    const auto kept = plat::keptAside(fresh / "profile.json", "bad");
    // One file set aside and a new valid id together show that the damaged text was moved out of
    // the way before the replacement was written.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readText(kept[0]), text);
  }
}

// The saved games are filed under the player id: a profile that cannot tell it takes
// it back from the game's record, so they are found again.
TEST_F(LocalGamesServiceTest, AProfileThatCannotTellTheIdTakesItFromTheRecord) {
  using Stored = LocalGamesService::StoredPlayer;
  struct Case {
    const char* name;
    std::optional<std::string> profile;  // no file when empty
    Stored stored;
    const char* id;    // the player signed in; a new local id when null
    const char* shown;  // the display name
  };
  ScopedEnv user("USER", "하늘");
  // The id and the name are judged separately in one direction only. An unusable name costs just
  // the name, which then comes from $USER. An unusable id drops the whole record, so the row with
  // the path expects the $USER name and not the record's good one.
  const Case cases[] = {
      {"damaged profile", "{\"playerId\": \"local-0", {"local-00000000000000ab", "별빛"}, "local-00000000000000ab", "별빛"},
      {"profile without an id", R"({"displayName":"x"})", {"g-1234.x_y", "별빛"}, "g-1234.x_y", "별빛"},
      {"no profile at all", std::nullopt, {"local-00000000000000ab", "별빛"}, "local-00000000000000ab", "별빛"},
      {"record's name unusable", "[1]", {"local-00000000000000ab", "\x07"}, "local-00000000000000ab", "하늘"},
      {"record's id unusable", "[1]", {"../../etc/passwd", "별빛"}, nullptr, "하늘"},
      {"no record", "[1]", {}, nullptr, "하늘"},
      {"a whole profile wins", R"({"playerId":"local-00000000000000cd","displayName":"달"})",
       {"local-00000000000000ab", "별빛"}, "local-00000000000000cd", "달"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::testing::TempFolder fresh;
    if (c.profile) writeText(fresh / "profile.json", *c.profile);
    {
      LocalGamesService service(eng::mainThread(), fresh.path());
      int asked = 0;
      // Must be set before sign-in, which is when the record is asked for. The lambda refers to
      // asked and c, both of which outlive the service.
      service.setStoredPlayer([&] {
        ++asked;
        return c.stored;
      });
      ASSERT_TRUE(signIn(service));
      // The record is asked for once in every case, including the one where the whole profile wins
      // and the answer goes unused.
      EXPECT_EQ(asked, 1);
      if (c.id != nullptr) {
        EXPECT_EQ(service.playerId(), c.id);
      } else {
        EXPECT_TRUE(isLocalPlayerId(service.playerId())) << service.playerId();
      }
      EXPECT_EQ(service.displayName(), c.shown);
      // Skips the two cases with nothing to set aside: no profile file at all, and the whole
      // profile, recognised by its id ending in cd.
      if (c.profile && c.profile->find("local-00000000000000cd") == std::string::npos) {
        const auto kept = plat::keptAside(fresh / "profile.json", "bad");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readText(kept[0]), *c.profile) << "the damaged profile is kept as it was";
      }
    }
    // The profile now holds the player: the next launch needs no record.
    LocalGamesService again(eng::mainThread(), fresh.path());
    // This service gets no setStoredPlayer, so a matching id can only have come from the profile
    // the first launch wrote.
    ASSERT_TRUE(signIn(again));
    if (c.id != nullptr) {
      EXPECT_EQ(again.playerId(), c.id);
    }
  }
}

// A profile the system will not let be read (another user's of mode 0600, an I/O
// error) is kept as it is and never written over, and a profile that cannot be
// written (a full disk at the first launch) does not stop the sign-in: either way the
// player signs in, under the record's id where there is one, and is told why.
TEST_F(LocalGamesServiceTest, AProfileThatCannotBeReadOrWrittenStillSignsInAndSaysWhy) {
  using Stored = LocalGamesService::StoredPlayer;
  struct Case {
    const char* name;
    bool profile;       // a profile.json is there
    int readRefusal;    // at opening it for reading
    int writeRefusal;   // at writing it
    Stored stored;
    const char* id;     // the player signed in; a new local id when null
    const char* told;   // in problem()
    int bytesRefusal = 0;  // at reading its bytes, once it opened
  };
  const char* theirs = R"({"playerId":"local-00000000000000ee","displayName":"루트"})";
  const Case cases[] = {
      {"another user's profile, a record on the device", true, EACCES, 0, {"local-00000000000000ab", "별빛"},
       "local-00000000000000ab", "profile.json cannot be read (Permission denied)"},
      {"an I/O error, no record", true, EIO, 0, {}, nullptr, "profile.json cannot be read (Input/output error)"},
      {"an I/O error reading a profile that opened", true, 0, 0, {}, nullptr,
       "profile.json cannot be read (Input/output error)", EIO},
      {"a full disk at the first launch", false, 0, ENOSPC, {}, nullptr,
       "profile.json: cannot be written (No space left on device)"},
      {"a full disk, a record on the device", false, 0, ENOSPC, {"local-00000000000000ab", "별빛"},
       "local-00000000000000ab", "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::testing::TempFolder fresh;
    if (c.profile) writeText(fresh / "profile.json", theirs);
    LocalGamesService service(eng::mainThread(), fresh.path());
    service.setStoredPlayer([&] { return c.stored; });
    service.setFileFaults([&](std::string_view step) {
      return step == "read profile"         ? c.readRefusal
             : step == "read profile bytes" ? c.bytesRefusal
             : step == "write profile"      ? c.writeRefusal
                                            : 0;
    });
    ASSERT_TRUE(signIn(service));
    EXPECT_TRUE(service.signedIn());
    if (c.id != nullptr) {
      EXPECT_EQ(service.playerId(), c.id);
    } else {
      EXPECT_TRUE(isLocalPlayerId(service.playerId())) << service.playerId();
    }
    EXPECT_NE(service.playerId(), "local-00000000000000ee");
    EXPECT_NE(service.problem().find(c.told), std::string::npos) << service.problem();
    if (c.profile) {
      EXPECT_EQ(readText(fresh / "profile.json"), theirs) << "the profile was written over";
      EXPECT_TRUE(plat::keptAside(fresh / "profile.json", "bad").empty());
      EXPECT_NE(service.problem().find("sudo chown -R"), std::string::npos) << service.problem();
    } else {
      EXPECT_FALSE(std::filesystem::exists(fresh / "profile.json"));
    }
  }
}

// Every damaged profile survives, however many launches find one.
TEST_F(LocalGamesServiceTest, DamagedProfilesAreKeptUnderNamesOfTheirOwn) {
  // Two launches more than the limit. With a limit of N the texts run from 0 to N + 1; 0 and 1 are
  // dropped, leaving 2 to N + 1. Each sign-in writes a whole profile, which the next round
  // overwrites with damage.
  for (int i = 0; i < LocalGamesService::kKeptAside + 2; ++i) {
    writeText(dir / "profile.json", "damaged " + std::to_string(i));
    LocalGamesService service(eng::mainThread(), dir.path());
    ASSERT_TRUE(signIn(service));
  }
  const auto kept = plat::keptAside(dir / "profile.json", "bad");
  ASSERT_EQ(kept.size(), static_cast<std::size_t>(LocalGamesService::kKeptAside)) << "the oldest go first";
  // The list is ordered from oldest to newest, so front and back are the two ends of what
  // survived.
  EXPECT_EQ(readText(kept.front()), "damaged 2");
  EXPECT_EQ(readText(kept.back()), "damaged " + std::to_string(LocalGamesService::kKeptAside + 1));
}

// A stored id is kept only when the cloud can keep a game under it: one byte more
// and the profile is set aside for a new player, who can use the cloud.
TEST_F(LocalGamesServiceTest, AStoredIdIsKeptOnlyWhenTheCloudCanNameAGameByIt) {
  const std::string longest(plat::kMaxSavedGameNameBytes, 'a');
  const std::string tooLong(plat::kMaxSavedGameNameBytes + 1, 'a');
  // The two ids differ by a single byte, on either side of the limit, so an off-by-one in the
  // length check fails one of them.
  for (const auto& [id, kept] : {std::pair{longest, true}, std::pair{tooLong, false}}) {
    SCOPED_TRACE(id.size());
    plat::testing::TempFolder fresh;
    writeText(fresh / "profile.json", R"({"playerId":")" + id + R"(","displayName":"x"})");
    LocalGamesService service(eng::mainThread(), fresh.path());
    ASSERT_TRUE(signIn(service));
    EXPECT_EQ(service.playerId() == id, kept);
    // Holds in both passes: for the longest id that is kept, and for the new id that replaces the
    // one that is too long.
    EXPECT_TRUE(plat::savedGameFileName(service.playerId()).has_value()) << "the cloud cannot name this player's game";
  }
}

TEST_F(LocalGamesServiceTest, EditedDisplayNameIsKeptAndABadOneRepaired) {
  writeText(dir / "profile.json", R"({"playerId":"local-00000000000000ab","displayName":"별빛"})");
  {
    LocalGamesService service(eng::mainThread(), dir.path());
    ASSERT_TRUE(signIn(service));
    EXPECT_EQ(service.playerId(), "local-00000000000000ab");
    EXPECT_EQ(service.displayName(), "별빛");
  }
  // With $USER unset the repaired name must be the built-in fallback, whatever the machine running
  // the test has set.
  ScopedEnv user("USER", nullptr);
  writeText(dir / "profile.json", R"({"playerId":"local-00000000000000ab","displayName":"\u0007"})");
  LocalGamesService service(eng::mainThread(), dir.path());
  ASSERT_TRUE(signIn(service));
  EXPECT_EQ(service.playerId(), "local-00000000000000ab");
  EXPECT_EQ(service.displayName(), "플레이어");
}

TEST_F(LocalGamesServiceTest, BoardsKeepTheBestPerPlayerAndTheHistoryInTheirFile) {
  // 2^53 + 1 is 9007199254740993, the first whole number a double cannot hold; it would come back
  // as 9007199254740992. The exact comparison after reloading shows that scores stay integers all
  // the way through the file.
  const std::int64_t huge = (std::int64_t{1} << 53) + 1;
  std::string id;
  {
    LocalGamesService service(eng::mainThread(), dir.path());
    ASSERT_TRUE(signIn(service));
    id = service.playerId();
    EXPECT_TRUE(report(service, "1", 7));
    EXPECT_TRUE(report(service, "1", 3)) << "a lower score is still a successful report";
    EXPECT_TRUE(report(service, "1", 12));
    EXPECT_TRUE(report(service, "2", huge));
    auto board = service.scores("1");
    // Three reports by one player give one row. The best goes from 7, past 3, to 12.
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].rank, 1);
    EXPECT_EQ(board[0].playerId, id);
    EXPECT_EQ(board[0].score, 12);
    EXPECT_TRUE(service.scores("3").empty());
  }
  LocalGamesService again(eng::mainThread(), dir.path());
  // Boards load without a sign-in; waiting for the file work is enough before reading them.
  again.waitIdle();
  ASSERT_EQ(again.scores("1").size(), 1u);
  EXPECT_EQ(again.scores("1")[0].score, 12);
  ASSERT_EQ(again.scores("2").size(), 1u);
  EXPECT_EQ(again.scores("2")[0].score, huge);
  auto history = again.history("1");
  // The history keeps what the best list drops: the lower score 3 is there, in the order the
  // reports were made.
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[0].score, 7);
  EXPECT_EQ(history[1].score, 3);
  EXPECT_EQ(history[2].score, 12);
  EXPECT_EQ(history[2].playerId, id);
}

TEST_F(LocalGamesServiceTest, UnusableBoardIdsFail) {
  LocalGamesService service(eng::mainThread(), dir.path());
  ASSERT_TRUE(signIn(service));
  // The NUL case needs its explicit length: built from the literal alone, the view would end at
  // the NUL and merely repeat the empty id.
  const std::string_view bads[] = {"", "../escape", "with space", "a\"quote", std::string_view("\0", 1),
                                   "a-board-id-that-goes-on-for-longer-than-any-service-would-ever-give-us"};
  for (std::string_view bad : bads) {
    SCOPED_TRACE(std::string(bad));
    EXPECT_FALSE(report(service, bad, 1));
  }
  // Shows that the check is not too strict: letters, digits, dot, underscore and hyphen are
  // allowed.
  EXPECT_TRUE(report(service, "CgkI.board_1-x", 1));
}

TEST_F(LocalGamesServiceTest, OtherPlayersInTheFileAreRankedAndBadEntriesPassedOver) {
  nlohmann::json history = nlohmann::json::array();
  // Scores equal their index, so the first score kept tells directly how many old reports were
  // dropped.
  for (int i = 0; i < 1005; ++i) history.push_back({{"playerId", "local-a"}, {"score", i}, {"time", i}});
  // The two malformed reports come last, so they would count as the newest if they were not
  // filtered out before the history is cut.
  history.push_back({{"playerId", 5}, {"score", 1}});
  history.push_back({{"playerId", "local-a"}, {"score", "many"}});
  // Of the five best entries, local-d has a name of the wrong type and no time but still ranks,
  // while local-e is dropped because its score is not a whole number. That leaves four rows.
  nlohmann::json root = {
      {"version", 1},
      {"boards",
       {{"1",
         {{"best",
           {{{"playerId", "local-a"}, {"displayName", "가"}, {"score", 50}, {"time", 2}},
            {{"playerId", "local-b"}, {"displayName", "나"}, {"score", 90}, {"time", 5}},
            {{"playerId", "local-c"}, {"displayName", "다"}, {"score", 50}, {"time", 1}},
            {{"playerId", "local-d"}, {"displayName", 3}, {"score", 10}},
            {{"playerId", "local-e"}, {"score", 1.5}}}},
          {"history", history}}},
        {"bad id!", {{"best", nlohmann::json::array()}}}}}};
  writeText(dir / "leaderboards.json", root.dump());

  LocalGamesService service(eng::mainThread(), dir.path());
  service.waitIdle();
  auto board = service.scores("1");
  ASSERT_EQ(board.size(), 4u);
  EXPECT_EQ(board[0].playerId, "local-b");
  // Equal scores: the earlier report ranks first.
  EXPECT_EQ(board[1].playerId, "local-c");
  // local-a and local-c both have 50, with times 2 and 1, so local-c comes first although the file
  // lists it later.
  EXPECT_EQ(board[2].playerId, "local-a");
  EXPECT_EQ(board[3].playerId, "local-d");
  EXPECT_EQ(board[3].displayName, "플레이어");
  EXPECT_EQ(board[3].rank, 4);
  auto kept = service.history("1");
  ASSERT_EQ(kept.size(), LocalGamesService::kHistoryLimit);
  // 1005 good reports cut to the newest 1000 start at 5. Had the two bad ones counted towards the
  // limit, the first would be 7.
  EXPECT_EQ(kept.front().score, 5) << "the oldest reports go first";
  EXPECT_EQ(kept.back().score, 1004);
  EXPECT_TRUE(service.scores("bad id!").empty());
}

TEST_F(LocalGamesServiceTest, DamagedLeaderboardFileIsSetAsideAndReportingGoesOn) {
  writeText(dir / "leaderboards.json", "{\"boards\": [");
  LocalGamesService service(eng::mainThread(), dir.path());
  ASSERT_TRUE(signIn(service));
  EXPECT_TRUE(service.scores("1").empty());
  const auto kept = plat::keptAside(dir / "leaderboards.json", "bad");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(readText(kept[0]), "{\"boards\": [");
  // The message is in the log by now because signIn drained the queue.
  EXPECT_TRUE(log.contains("leaderboards.json: is not valid JSON; kept as " + kept[0].filename().string()));
  EXPECT_TRUE(report(service, "1", 4));
  auto saved = nlohmann::json::parse(readText(dir / "leaderboards.json"));
  // Indexing a non-const json value fills in null for what is absent, so a missing board or entry
  // shows up as a failed comparison with 4.
  EXPECT_EQ(saved["boards"]["1"]["best"][0]["score"], 4);
}

TEST_F(LocalGamesServiceTest, LeaderboardScreenIsTheHookTheGameGives) {
  LocalGamesService service(eng::mainThread(), dir.path());
  service.showLeaderboards();
  // This message needs no drain, unlike the local service's new-player line.
  EXPECT_TRUE(log.contains("leaderboards: no screen to show them on"));
  int shown = 0;
  service.setLeaderboardScreen([&] { ++shown; });
  service.showLeaderboards();
  EXPECT_EQ(shown, 1);
}

TEST(FakeGamesServiceTest, AnswersAsScriptedThroughTheQueue) {
  eng::World world;
  eng::mainThread().drain();
  // The id and name given here stay hidden until a sign-in succeeds: playerId is still empty after
  // the refused one below.
  FakeGamesService fake(eng::mainThread(), "p-1", "테스트");
  Answer a;
  fake.setSignInResult(false);
  fake.signIn(a.callback());
  EXPECT_EQ(a.calls, 0);
  eng::mainThread().drain();
  EXPECT_EQ(a.calls, 1);
  EXPECT_FALSE(a.ok);
  EXPECT_FALSE(fake.signedIn());
  EXPECT_EQ(fake.playerId(), "");

  fake.setSignInResult(true);
  fake.signIn(a.callback());
  // The signed-in state changes when the queue is drained, not when signIn is called, so code
  // under test cannot come to depend on an immediate answer.
  EXPECT_FALSE(fake.signedIn()) << "signed in before the completion ran";
  eng::mainThread().drain();
  EXPECT_TRUE(a.ok);
  // Refused sign-ins count as well: one failed and one succeeded.
  EXPECT_EQ(fake.signInCalls(), 2);
  EXPECT_EQ(fake.playerId(), "p-1");
  EXPECT_EQ(fake.displayName(), "테스트");

  Answer r;
  fake.reportScore("1", 30, r.callback());
  // Switched while the first report is still queued. Board 1 must get its 30 all the same, so a
  // report's result is settled when reportScore is called and not when its completion runs.
  fake.setReportResult(false);
  fake.reportScore("2", 500, r.callback());
  EXPECT_EQ(r.calls, 0);
  eng::mainThread().drain();
  EXPECT_EQ(r.calls, 2);
  // Both completions wrote to the same Answer, so ok shows the later one, the failed report.
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(fake.scores("1").size(), 1u);
  EXPECT_EQ(fake.scores("1")[0].score, 30);
  EXPECT_TRUE(fake.scores("2").empty()) << "a failed report reached the board";
  // The list of reports records attempts, in order and including the failed one, whereas scores
  // holds just what was accepted.
  EXPECT_EQ(fake.reports(), (std::vector<std::pair<std::string, std::int64_t>>{{"1", 30}, {"2", 500}}));
}

TEST(FakeGamesServiceTest, CompletionOutlivingTheFakeIsSafe) {
  eng::World world;
  eng::mainThread().drain();
  // Declared outside the block because the queued callback still points to it after the fake is
  // destroyed.
  Answer a;
  {
    FakeGamesService fake(eng::mainThread());
    fake.signIn(a.callback());
  }
  // The completion runs here with the fake already gone. It must still arrive once, and so must
  // not reach into the destroyed object.
  eng::mainThread().drain();
  EXPECT_EQ(a.calls, 1);
}

}  // namespace
