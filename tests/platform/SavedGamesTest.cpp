// Saved games: the local folder of files (names that stay inside it, whole files only,
// the copies sync tools leave settled by the longest played time, the folder the
// player picks) and the scripted fake.
#include "platform/SavedGames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "engine/World.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "platform/FakeGamesService.h"
#include "platform/LocalGamesService.h"
#include "platform/Paths.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ScopedEnv.h"

namespace {

using namespace std::chrono_literals;
using plat::FakeGamesService;
using plat::LocalGamesService;
using plat::SavedGameInfo;
using plat::SavedGameStatus;
using plat::SavedGameStep;
using Bytes = std::vector<std::uint8_t>;

using testsupport::ScopedEnv;

// Tests saved games in layers: the name mapping, the file format, the local service working on a
// folder, and the fake. The service tests make a request, wait for the service's own thread, then
// drain the main queue so that the completion runs and fills a small recorder struct. Files are
// also planted straight into the cloud folder, as a sync tool or a crash would leave them, and the
// next open or read has to settle them. The fake needs no waiting, just the drain. The main queue
// is shared between tests, so the fixtures drain it before and after each one.
Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Bypasses the service and replaces the file in place, which is how the tests plant torn or
// foreign content.
void writeFile(const std::filesystem::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::string> filesIn(const std::filesystem::path& dir) {
  std::set<std::string> out;
  // With an error code, a folder that does not exist gives an empty set instead of an exception.
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
  return out;
}

// What a completion answered, and whether it came at all.
struct Opened {
  // Lets a test tell a completion that never came from one that answered Busy, the value `status`
  // starts with.
  int calls = 0;
  SavedGameStatus status = SavedGameStatus::Busy;
  SavedGameInfo info;
  // The callback holds `this`, so the recorder must stay alive and in place until the completion
  // has run.
  plat::SavedGames::Opened callback() {
    return [this](SavedGameStatus s, SavedGameInfo i) {
      ++calls;
      status = s;
      info = std::move(i);
    };
  }
};
// Same pattern as Opened, for a commit, which answers with a status alone.
struct Written {
  int calls = 0;
  SavedGameStatus status = SavedGameStatus::Busy;
  plat::SavedGames::Written callback() {
    return [this](SavedGameStatus s) {
      ++calls;
      status = s;
    };
  }
};
// Same pattern again; bytes stay empty until an answer brings some.
struct ReadBack {
  int calls = 0;
  SavedGameStatus status = SavedGameStatus::Busy;
  Bytes bytes;
  plat::SavedGames::Read callback() {
    return [this](SavedGameStatus s, Bytes b) {
      ++calls;
      status = s;
      bytes = std::move(b);
    };
  }
};

// ---- file names ------------------------------------------------------------------

TEST(SavedGameFileName, StaysInsideTheFolderAndKeepsNamesApart) {
  struct Case {
    std::string name;
    std::optional<std::string> file;
  };
  // Letters, digits, '-' and '_' stay as they are; the other bytes in these names become % and two
  // hex digits, so ".." turns into %2E%2E and the three UTF-8 bytes of 플 into three escapes. The
  // percent sign is escaped too: otherwise a game named "%2E" would share a file with one named
  // ".". Empty and overlong names get no file at all.
  const Case cases[] = {
      {"local-0123456789abcdef", "local-0123456789abcdef.dat"},
      {"g_Player-1", "g_Player-1.dat"},
      {"..", "%2E%2E.dat"},
      {".", "%2E.dat"},
      {"../../etc/passwd", "%2E%2E%2F%2E%2E%2Fetc%2Fpasswd.dat"},
      {"a\\b", "a%5Cb.dat"},
      {"C:x", "C%3Ax.dat"},
      {std::string("a\0b", 3), "a%00b.dat"},
      {"a b (1)", "a%20b%20%281%29.dat"},
      {"x.sync-conflict-1", "x%2Esync-conflict-1.dat"},
      {"%41", "%2541.dat"},
      {"플", "%ED%94%8C.dat"},
      {"", std::nullopt},
      {std::string(plat::kMaxSavedGameNameBytes, 'a'), std::string(plat::kMaxSavedGameNameBytes, 'a') + ".dat"},
      {std::string(plat::kMaxSavedGameNameBytes + 1, 'a'), std::nullopt},
  };
  std::set<std::string> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = plat::savedGameFileName(c.name);
    EXPECT_EQ(file, c.file);
    if (!file) continue;
    // insert reports false for a name already in the set, so two games mapped to one file fail
    // here.
    EXPECT_TRUE(seen.insert(*file).second) << "two names share " << *file;
    EXPECT_EQ(file->find('/'), std::string::npos);
    EXPECT_NE(file->front(), '.');
    // 255 bytes is the usual limit for one file name on Linux file systems.
    EXPECT_LE(file->size(), 255u);
    EXPECT_EQ(std::filesystem::path(*file).filename().string(), *file);
  }
  // The worst case: each 0xFF byte grows to three characters, so a name of n bytes needs 3n + 4
  // with the ending. 83 bytes would give 253 and still fit, 84 would not.
  EXPECT_LE(plat::savedGameFileName(std::string(plat::kMaxSavedGameNameBytes, '\xFF'))->size(), 255u);
}

TEST(SavedGameFileName, TellsASyncToolsCopiesFromOtherGames) {
  struct Case {
    const char* file;
    bool copy;
  };
  // A copy has the game's stem, then a non-empty part in brackets or a sync-conflict mark, and
  // ends in .dat. Files set aside carry their mark after .dat, so they are not taken for copies;
  // if they were, a settled loser would enter the contest again.
  const Case cases[] = {
      {"p1 (conflicted copy 2024-01-05).dat", true},
      {"p1 (Jin's conflicted copy).dat", true},
      {"p1 (1).dat", true},
      {"p1.sync-conflict-20240105-230000-ABCDEFG.dat", true},
      {"p1.dat", false},       // the game's own file
      {"p12.dat", false},      // another player's
      {"p12 (1).dat", false},  // a copy of another player's
      {"p1 ().dat", false},
      {"p1 (1).dat.bad", false},
      {"p1 (1).dat.superseded", false},
      {"p1 (1).dat.superseded-20240105T230000Z-2", false},
      {"p1.dat.bad-20240105T230000Z", false},
      {"p1 (1).dat.tmp", false},
      {"p1 (1)", false},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::isConflictCopy(c.file, "p1.dat"), c.copy) << c.file;
}

// ---- files -----------------------------------------------------------------------

TEST(SavedGameFile, ReadsBackWholeAndRefusesAnythingElse) {
  // 82800000 ms is 23 hours. The explicit length of 9 keeps the leading NUL in the content, so the
  // format has to carry arbitrary bytes.
  plat::SavedGameFile g{82800000ms, "Saved game at 2024-01-05 23:00:00", bytesOf(std::string("\0\1\2 cloud", 9))};
  const std::string text = plat::encodeSavedGameFile(g);
  const Bytes file(text.begin(), text.end());
  auto back = plat::decodeSavedGameFile(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->playedTime, g.playedTime);
  EXPECT_EQ(back->description, g.description);
  EXPECT_EQ(back->bytes, g.bytes);
  // Cut anywhere, or any byte changed: not a saved game.
  for (std::size_t n = 0; n < file.size(); ++n) {
    EXPECT_FALSE(plat::decodeSavedGameFile(std::span(file).first(n))) << "cut to " << n;
    Bytes flipped = file;
    // XOR with a non-zero value always changes the byte, so the file is never the original one
    // here.
    flipped[n] ^= 0x20;
    EXPECT_FALSE(plat::decodeSavedGameFile(flipped)) << "byte " << n << " changed";
  }
  Bytes longer = file;
  // Extra bytes at the end are refused too: the file must be exactly as long as its content calls
  // for.
  longer.push_back(0);
  EXPECT_FALSE(plat::decodeSavedGameFile(longer));
}

// ---- the local service -----------------------------------------------------------

class LocalSavedGamesTest : public ::testing::Test {
 protected:
  // completions arrive through the running world's queue
  eng::World world_;
  // Runs whatever is still waiting in the queue, so that it cannot arrive in the middle of this
  // test.
  void SetUp() override { eng::mainThread().drain(); }
  // Happens while the members still exist, so late completions do not run after the fixture is
  // gone.
  void TearDown() override { eng::mainThread().drain(); }

  // Signs in and waits for the answer unless told not to; pass false to get a service that is
  // still signed out.
  std::unique_ptr<LocalGamesService> service(bool signIn = true) {
    auto s = std::make_unique<LocalGamesService>(eng::mainThread(), dir.path());
    if (signIn) {
      bool ok = false;
      s->signIn([&](bool r) { ok = r; });
      settle(*s);
      EXPECT_TRUE(ok);
    }
    return s;
  }
  static void settle(LocalGamesService& s) {
    // The order matters: once the service is idle its completions are in the queue, and the drain
    // then runs them. Draining first could find the queue empty and leave the answer waiting.
    s.waitIdle();
    eng::mainThread().drain();
  }
  // Turns the request into a plain call: it comes back after the completion has run, and checks
  // that it ran exactly once.
  Opened open(LocalGamesService& s, const std::string& name) {
    Opened o;
    s.savedGames()->open(name, o.callback());
    settle(s);
    EXPECT_EQ(o.calls, 1);
    return o;
  }
  // The played time and the bytes are the caller's choice, so a test can save a shorter time over
  // a longer one.
  SavedGameStatus commit(LocalGamesService& s, const std::string& name, std::string_view bytes,
                         std::chrono::milliseconds played, std::string description = "d") {
    Written w;
    s.savedGames()->commit(SavedGameInfo{name, {}, {}}, bytesOf(bytes), played, std::move(description), w.callback());
    settle(s);
    EXPECT_EQ(w.calls, 1);
    return w.status;
  }
  // Needs no open beforehand; a read by name settles copies and torn files by itself.
  ReadBack read(LocalGamesService& s, const std::string& name) {
    ReadBack r;
    s.savedGames()->read(SavedGameInfo{name, {}, {}}, r.callback());
    settle(s);
    EXPECT_EQ(r.calls, 1);
    return r;
  }
  // A copy as another device's save would leave it in the folder.
  void place(const std::string& file, std::string_view bytes, std::chrono::milliseconds played) {
    // The service may not have saved anything yet, so the folder may not be there.
    std::filesystem::create_directories(cloud());
    writeFile(cloud() / file, plat::encodeSavedGameFile({played, "copy", bytesOf(bytes)}));
  }
  std::filesystem::path cloud() const { return dir.path() / "cloud"; }

  // Clears the variable for the whole test, so a cloud folder set on the developer's machine is
  // neither read nor written.
  ScopedEnv noCloudDir{plat::kCloudDirVariable, nullptr};
  plat::testing::TempFolder dir;
  eng::LogCapture log;
};

TEST_F(LocalSavedGamesTest, CommitThenOpenAndReadGiveBytesAndMetadataBack) {
  auto s = service();
  const std::string id = s->playerId();
  // A game never saved opens with success and a played time of zero; it is not reported as
  // NotFound.
  Opened first = open(*s, id);
  EXPECT_EQ(first.status, SavedGameStatus::Success);
  EXPECT_EQ(first.info.name, id);
  EXPECT_EQ(first.info.playedTime, 0ms);
  EXPECT_EQ(read(*s, id).bytes, Bytes{}) << "a game never written has no bytes";

  EXPECT_EQ(commit(*s, id, "record bytes", 41000ms, "Saved game at 2024-01-05 00:00:41"), SavedGameStatus::Success);
  // Exactly one file: no temporary is left beside it.
  EXPECT_EQ(filesIn(cloud()), std::set<std::string>{id + ".dat"});
  Opened again = open(*s, id);
  EXPECT_EQ(again.status, SavedGameStatus::Success);
  EXPECT_EQ(again.info.playedTime, 41000ms);
  EXPECT_EQ(again.info.description, "Saved game at 2024-01-05 00:00:41");
  ReadBack r = read(*s, id);
  EXPECT_EQ(r.status, SavedGameStatus::Success);
  EXPECT_EQ(r.bytes, bytesOf("record bytes"));

  // A later commit replaces it whole.
  EXPECT_EQ(commit(*s, id, "newer", 5000ms), SavedGameStatus::Success);
  EXPECT_EQ(read(*s, id).bytes, bytesOf("newer"));
  // 5 seconds replace 41: the longest played time decides between copies, not between a save and
  // the one before it.
  EXPECT_EQ(open(*s, id).info.playedTime, 5000ms);
}

TEST_F(LocalSavedGamesTest, CompletionsWaitForTheFrameThread) {
  auto s = service();
  Opened o;
  s->savedGames()->open(s->playerId(), o.callback());
  // Waits without draining, so the work is done and the answer is still in the queue.
  s->waitIdle();
  EXPECT_EQ(o.calls, 0) << "ran before the frame thread drained its queue";
  eng::mainThread().drain();
  EXPECT_EQ(o.calls, 1);
}

TEST_F(LocalSavedGamesTest, NothingWithoutSignIn) {
  auto s = service(false);
  EXPECT_EQ(open(*s, "p1").status, SavedGameStatus::NotSignedIn);
  EXPECT_EQ(commit(*s, "p1", "x", 1ms), SavedGameStatus::NotSignedIn);
  EXPECT_EQ(read(*s, "p1").status, SavedGameStatus::NotSignedIn);
  // A signed-out request must not even create the folder.
  EXPECT_FALSE(std::filesystem::exists(cloud()));
}

TEST_F(LocalSavedGamesTest, HostileNamesNeverReachOutsideTheFolder) {
  auto s = service();
  for (std::string name : {"../escape", "/tmp/escape", "..", "a/../../b"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(commit(*s, name, "x", 1ms), SavedGameStatus::Success);
    EXPECT_EQ(read(*s, name).bytes, bytesOf("x"));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.dat"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/escape.dat"));
  // Four names, four files: the escaped names neither left the folder nor fell on each other.
  EXPECT_EQ(filesIn(cloud()).size(), 4u);
  EXPECT_EQ(open(*s, "").status, SavedGameStatus::NotFound);
  // 100 bytes is over the limit for names, so it is refused like the empty name above, as
  // NotFound.
  EXPECT_EQ(commit(*s, std::string(100, 'n'), "x", 1ms), SavedGameStatus::NotFound);
}

TEST_F(LocalSavedGamesTest, ConflictingCopiesKeepTheLongestPlayedTime) {
  auto s = service();
  const std::string id = s->playerId();
  // 09:00 on this device, 23:00 from another one through the sync tool.
  place(id + ".dat", "morning", 9h);
  place(id + " (conflicted copy 2024-01-05).dat", "evening", 23h);
  // Opening alone settles the conflict: 23h beats 9h, so the copy becomes the game's file before
  // any read.
  Opened o = open(*s, id);
  EXPECT_EQ(o.status, SavedGameStatus::Success);
  EXPECT_EQ(o.info.playedTime, 23h);
  EXPECT_EQ(read(*s, id).bytes, bytesOf("evening"));
  // Settled for good: the winner is the game's own file, the loser kept aside.
  auto superseded = plat::keptAside(cloud() / (id + ".dat"), "superseded");
  ASSERT_EQ(superseded.size(), 1u);
  EXPECT_EQ(filesIn(cloud()), (std::set<std::string>{id + ".dat", superseded[0].filename().string()}));
  EXPECT_EQ(plat::decodeSavedGameFile(bytesOf(readFile(superseded[0])))->bytes, bytesOf("morning"));
  // A newer save is not shadowed by the settled conflict.
  EXPECT_EQ(commit(*s, id, "next", 10h), SavedGameStatus::Success);
  EXPECT_EQ(read(*s, id).bytes, bytesOf("next"));

  // The next conflict, within the same second, keeps its loser beside the first one.
  place(id + " (conflicted copy 2024-01-06).dat", "late evening", 24h);
  // This time a read settles it: 24h beats 10h, so "next" is set aside.
  EXPECT_EQ(read(*s, id).bytes, bytesOf("late evening"));
  superseded = plat::keptAside(cloud() / (id + ".dat"), "superseded");
  ASSERT_EQ(superseded.size(), 2u);
  // The kept files come back oldest first, so the loser of the first conflict is still at index 0.
  EXPECT_EQ(plat::decodeSavedGameFile(bytesOf(readFile(superseded[0])))->bytes, bytesOf("morning"));
  EXPECT_EQ(plat::decodeSavedGameFile(bytesOf(readFile(superseded[1])))->bytes, bytesOf("next"));
}

TEST_F(LocalSavedGamesTest, TheGamesOwnFileWinsATieAndOtherPlayersFilesAreLeftAlone) {
  auto s = service();
  const std::string id = s->playerId();
  place(id + ".dat", "own", 5h);
  // Equal times: the copy must not win, so a tie never replaces the game's own file.
  place(id + ".sync-conflict-20240105-050000-ABC.dat", "copy", 5h);
  // Both have longer times than 5h, so taking either for a copy of this game would show as wrong
  // bytes in the read.
  place(id + "x.dat", "another player's", 20h);
  place(id + "x (1).dat", "another player's copy", 21h);
  EXPECT_EQ(read(*s, id).bytes, bytesOf("own"));
  const auto files = filesIn(cloud());
  EXPECT_TRUE(files.count(id + "x.dat") && files.count(id + "x (1).dat"));
  // The losing copy leaves its name even in a tie, or the same conflict would be met again at the
  // next open.
  EXPECT_FALSE(files.count(id + ".sync-conflict-20240105-050000-ABC.dat"));
}

TEST_F(LocalSavedGamesTest, AFileThatIsNoSavedGameIsMovedAsideNotTrusted) {
  auto s = service();
  const std::string id = s->playerId();
  place(id + " (1).dat", "good copy", 2h);
  // The torn file claims 23h against 2h for the copy. It does not decode, so its played time must
  // not count.
  std::string torn = plat::encodeSavedGameFile({23h, "d", bytesOf("torn by a crash")});
  torn.resize(torn.size() - 3);
  writeFile(cloud() / (id + ".dat"), torn);
  EXPECT_EQ(read(*s, id).bytes, bytesOf("good copy"));
  EXPECT_EQ(plat::keptAside(cloud() / (id + ".dat"), "bad").size(), 1u);
  // The good copy has taken the place of the game's file, so a second read gives the same bytes.
  EXPECT_EQ(read(*s, id).bytes, bytesOf("good copy"));
  // A second torn file is kept beside the first, never over it.
  place(id + " (1).dat", "good copy", 2h);
  // Cut to 10 bytes, so the two torn files differ and the checks below can tell which is which.
  writeFile(cloud() / (id + ".dat"), torn.substr(0, 10));
  EXPECT_EQ(read(*s, id).bytes, bytesOf("good copy"));
  const auto bad = plat::keptAside(cloud() / (id + ".dat"), "bad");
  ASSERT_EQ(bad.size(), 2u);
  EXPECT_EQ(readFile(bad[0]), torn);
  EXPECT_EQ(readFile(bad[1]), torn.substr(0, 10));
}

TEST_F(LocalSavedGamesTest, OversizedCommitsAreRefusedAndLeaveTheOldCopy) {
  auto s = service();
  const std::string id = s->playerId();
  ASSERT_EQ(commit(*s, id, "old", 1h), SavedGameStatus::Success);
  // One byte over the limit; the next commit does the same with the description. Both are refused
  // before the stored file changes, even though 2h is longer than the old 1h.
  EXPECT_EQ(commit(*s, id, std::string(plat::SavedGames::kMaxBytes + 1, 'x'), 2h), SavedGameStatus::IoError);
  EXPECT_EQ(commit(*s, id, "x", 2h, std::string(plat::SavedGames::kMaxDescriptionBytes + 1, 'd')),
            SavedGameStatus::IoError);
  EXPECT_EQ(read(*s, id).bytes, bytesOf("old"));
}

TEST_F(LocalSavedGamesTest, TheFolderComesFromTheSettingTheEnvironmentOrTheDataFolder) {
  // With no variable and no setting, the folder is cloud inside the data folder.
  EXPECT_EQ(service(false)->savedGamesFolder(), cloud());
  plat::testing::TempFolder synced;
  {
    ScopedEnv env(plat::kCloudDirVariable, (synced.path() / "Sync" / "planet").c_str());
    auto s = service();
    EXPECT_EQ(s->savedGamesFolder(), synced.path() / "Sync" / "planet");
    // Neither Sync nor planet exists yet, so the commit has to create both levels.
    EXPECT_EQ(commit(*s, "p1", "synced", 1ms), SavedGameStatus::Success);
    EXPECT_TRUE(std::filesystem::exists(synced.path() / "Sync" / "planet" / "p1.dat"));
    // The player's own choice goes first.
    s->setSavedGamesFolder(synced.path() / "chosen");
    // The variable is still set at this point, so the file landing in "chosen" shows that the
    // setting outranks it, and that it takes effect on a running service.
    EXPECT_EQ(commit(*s, "p1", "chosen", 1ms), SavedGameStatus::Success);
    EXPECT_TRUE(std::filesystem::exists(synced.path() / "chosen" / "p1.dat"));
  }
  {
    // A relative path would depend on where the game was started, so it is ignored and the default
    // is used.
    ScopedEnv relative(plat::kCloudDirVariable, "relative/dir");
    EXPECT_EQ(service(false)->savedGamesFolder(), cloud());
  }
}

TEST_F(LocalSavedGamesTest, InjectedFailuresAnswerWithoutDoingTheWork) {
  auto s = service();
  const std::string id = s->playerId();
  ASSERT_EQ(commit(*s, id, "kept", 1h), SavedGameStatus::Success);
  auto* games = &s->savedGameFailures();
  // Just the named step fails, with IoError unless another status is given; open and read go on
  // working.
  games->injectFailure(SavedGameStep::Commit);
  EXPECT_EQ(open(*s, id).status, SavedGameStatus::Success);
  EXPECT_EQ(commit(*s, id, "lost", 2h), SavedGameStatus::IoError);
  // The refused commit carried 2h, yet the earlier bytes are still there: nothing was written.
  EXPECT_EQ(read(*s, id).bytes, bytesOf("kept"));
  games->injectFailure(SavedGameStep::Open, SavedGameStatus::NotFound);
  EXPECT_EQ(open(*s, id).status, SavedGameStatus::NotFound);
  games->injectFailure(SavedGameStep::Read);
  EXPECT_EQ(read(*s, id).status, SavedGameStatus::IoError);
  // An empty step ends the injected failures.
  games->injectFailure(std::nullopt);
  EXPECT_EQ(read(*s, id).bytes, bytesOf("kept"));
}

// ---- the fake --------------------------------------------------------------------

class FakeSavedGamesTest : public ::testing::Test {
 protected:
  // completions arrive through the running world's queue
  eng::World world_;
  void SetUp() override {
    eng::mainThread().drain();
    // The sign-in completes in the drain that follows; until then the fake answers NotSignedIn.
    games.signIn({});
    eng::mainThread().drain();
  }
  void TearDown() override { eng::mainThread().drain(); }

  FakeGamesService games{eng::mainThread()};
  // Refers into `games`, so it must stay declared after it.
  plat::FakeSavedGames& fake = games.fakeSavedGames();
};

TEST_F(FakeSavedGamesTest, ScriptedStatusesAnswerStepByStepThenTheStepWorks) {
  // Statuses are used up in order, one per call. With two of them scripted, the third open finds
  // none left and does the real work.
  fake.script(SavedGameStep::Open, {SavedGameStatus::IoError, SavedGameStatus::Busy});
  fake.script(SavedGameStep::Commit, {SavedGameStatus::IoError});
  std::vector<SavedGameStatus> seen;
  for (int i = 0; i < 3; ++i) {
    Opened o;
    games.savedGames()->open("p", o.callback());
    EXPECT_EQ(o.calls, 0);
    eng::mainThread().drain();
    seen.push_back(o.status);
  }
  EXPECT_EQ(seen, (std::vector{SavedGameStatus::IoError, SavedGameStatus::Busy, SavedGameStatus::Success}));
  Written w;
  games.savedGames()->commit({"p", {}, {}}, bytesOf("a"), 1ms, "d", w.callback());
  eng::mainThread().drain();
  EXPECT_EQ(w.status, SavedGameStatus::IoError);
  EXPECT_TRUE(fake.copies("p").empty()) << "a scripted failure does no work";
  // The recorder is used again; the script for commits is used up, so this one stores its bytes.
  games.savedGames()->commit({"p", {}, {}}, bytesOf("b"), 2ms, "d2", w.callback());
  eng::mainThread().drain();
  EXPECT_EQ(w.status, SavedGameStatus::Success);
  ASSERT_EQ(fake.copies("p").size(), 1u);
  EXPECT_EQ(fake.copies("p")[0].bytes, bytesOf("b"));
  // Scripted failures count as calls: three opens and two commits, though one of each succeeded.
  EXPECT_EQ(fake.calls(SavedGameStep::Open), 3);
  EXPECT_EQ(fake.calls(SavedGameStep::Commit), 2);
}

TEST_F(FakeSavedGamesTest, ConflictsResolveByTheLongestPlayedTime) {
  // The longer time goes in first, so an implementation that kept the latest copy would fail.
  fake.put("p", {23h, "late", bytesOf("23:00")});
  fake.put("p", {9h, "early", bytesOf("09:00")});
  Opened o;
  games.savedGames()->open("p", o.callback());
  ReadBack r;
  games.savedGames()->read({"p", {}, {}}, r.callback());
  // Both requests are waiting before this single drain, and both must see the settled copy.
  eng::mainThread().drain();
  EXPECT_EQ(o.info.playedTime, 23h);
  EXPECT_EQ(r.bytes, bytesOf("23:00"));
  // The losing copy is dropped, not kept beside the winner.
  EXPECT_EQ(fake.copies("p").size(), 1u);
}

TEST(FakeSavedGames, NotSignedInUntilTheSignInCompletes) {
  eng::World world;
  eng::mainThread().drain();
  FakeGamesService games{eng::mainThread()};
  Opened o;
  // No sign-in was ever asked for, so the request must still be answered, with a refusal.
  games.savedGames()->open("p", o.callback());
  eng::mainThread().drain();
  EXPECT_EQ(o.status, SavedGameStatus::NotSignedIn);
}

// A game's own name taken by a folder, a FIFO or a device is said as what it is, and
// is no "record not saved yet": a FIFO is never opened for reading (that would block
// the service's thread for good).
TEST_F(LocalSavedGamesTest, AGameFileThatIsNoFileIsSaidAsWhatItIs) {
  auto s = service();
  const std::string id = s->playerId();
  const std::filesystem::path game = cloud() / (id + ".dat");
  struct Case {
    const char* name;
    void (*make)(const std::filesystem::path& game);
    const char* said;
  };
  const Case cases[] = {
      {"a directory", [](auto& g) { std::filesystem::create_directory(g); }, "is a directory"},
      {"a FIFO", [](auto& g) { ASSERT_EQ(::mkfifo(g.c_str(), 0600), 0); }, "is a FIFO"},
      {"a link to a device", [](auto& g) { std::filesystem::create_symlink("/dev/zero", g); }, "is a device"},
  };
  std::filesystem::create_directories(cloud());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes away a directory as well as a link or FIFO; for the link it removes the link, not the
    // device behind it.
    std::filesystem::remove_all(game);
    c.make(game);
    // A new capture for each case, so a line from an earlier case cannot satisfy this one.
    eng::LogCapture log;
    // A game never written answers Success with nothing in it, so IoError is what keeps the two
    // apart for the caller.
    EXPECT_EQ(open(*s, id).status, SavedGameStatus::IoError);
    EXPECT_EQ(read(*s, id).status, SavedGameStatus::IoError);
    bool said = false;
    // Looks for the file name directly followed by its kind, for example "<id>.dat is a FIFO", in
    // any of the lines.
    for (const auto& line : log.lines()) said = said || line.find(id + ".dat " + c.said) != std::string::npos;
    EXPECT_TRUE(said);
  }
}

}  // namespace
