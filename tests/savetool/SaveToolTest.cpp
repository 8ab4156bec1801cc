// The save tool on a data folder a real game has saved in: show, generations, export
// in both forms, check, import (a new generation, the one before kept), refusals
// with their reasons, and no writing while a game runs on the folder. An import is
// only said to be done when the store's file holds it; the record shown is the one a
// game would play.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/Manager.h"
#include "core/UserInfo.h"
#include "host/GameHost.h"
#include "platform/FileStore.h"
#include "savetool/SaveTool.h"
#include "tests/support/OwnMounts.h"

namespace {

class SaveToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("pi-savetool-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // a game saves a record with 12345 gold and ends
    HostOptions o;
    o.dataDir = dir_;
    o.fakeGames = true;
    o.logFile = false;
    GameHost host(o);
    host.boot();
    host.frame(1.0f / 60.0f);
    auto scope = host.enter();
    Manager::instance.get()->user.gold = 12345;
    Manager::instance.get()->SaveUserInfo();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  int run(std::vector<std::string> args, plat::StoreFaults faults = {}) {
    args.insert(args.begin(), {"planet-idle", "save"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream o, e;
    const int rc = savetool::saveMain(static_cast<int>(argv.size()), argv.data(), 2, o, e, std::move(faults));
    out = o.str();
    err = e.str();
    return rc;
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  std::string dir() const { return dir_.string(); }
  static void write(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The stored record as JSON with one key's value replaced (the text after `"key":`
  // up to the next comma).
  std::string exported(const std::string& key, const std::string& value) {
    EXPECT_EQ(run({"export", "--format", "json", "--out", path("rec.json"), "--data-dir", dir()}), 0) << err;
    std::string text = read(path("rec.json"));
    const std::string at = "\"" + key + "\":";
    const auto from = text.find(at);
    EXPECT_NE(from, std::string::npos) << key;
    const auto to = text.find(',', from);
    text.replace(from + at.size(), to - from - at.size(), value);
    return text;
  }
  // The record the folder's store holds now, as a game reads it.
  userInfo stored() const {
    plat::FileStore store(dir_ / plat::FileStore::kFileName);
    const UserInfoParse p = parseUserInfo(store.getString("json").value_or(""));
    EXPECT_TRUE(p.record) << p.error;
    return p.record.value_or(userInfo{});
  }
  // The gold of the record a game starting on `folder` plays.
  static std::int64_t goldAGamePlays(const std::filesystem::path& folder) {
    HostOptions o;
    o.dataDir = folder;
    o.fakeGames = true;
    o.logFile = false;
    GameHost host(o);
    host.boot();
    // the record is read at sign-in, and the scene it names opens after it
    for (int i = 0; i < 600 && host.world().sceneName() != "Game"; ++i) host.frame(1.0f / 60.0f);
    EXPECT_EQ(host.world().sceneName(), "Game") << "the game did not open the record's scene";
    auto scope = host.enter();
    return Manager::instance.get()->user.gold;
  }

  std::filesystem::path dir_;
  std::string out, err;
};

TEST_F(SaveToolTest, ShowsExportsAndChecksTheStoredRecordInBothForms) {
  ASSERT_EQ(run({"show", "--data-dir", dir()}), 0) << err;
  EXPECT_NE(out.find("\"gold\":12345"), std::string::npos) << out;
  ASSERT_EQ(run({"generations", "--data-dir", dir()}), 0) << err;
  EXPECT_NE(out.find("generation"), std::string::npos);
  for (const char* form : {"json", "cloud"}) {
    const std::string file = path(form);
    ASSERT_EQ(run({"export", "--format", form, "--out", file, "--data-dir", dir()}), 0) << err;
    ASSERT_EQ(run({"check", file}), 0) << form << ": " << err;
    EXPECT_NE(out.find("a whole record"), std::string::npos) << out;
  }
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with a brace.
  EXPECT_EQ(read(path("json")).rfind("{", 0), 0u);
}

TEST_F(SaveToolTest, ImportKeepsTheRecordBeforeAsTheGenerationBefore) {
  ASSERT_EQ(run({"export", "--format", "json", "--out", path("rec.json"), "--data-dir", dir()}), 0) << err;
  std::string text = read(path("rec.json"));
  const auto at = text.find("\"gold\":12345");
  ASSERT_NE(at, std::string::npos);
  // 12 is the length of the matched text: six for the quoted name, one for the colon and five for
  // the digits. The new text is two characters shorter, and the import still takes it.
  text.replace(at, 12, "\"gold\":777");
  write(path("rec.json"), text);
  ASSERT_EQ(run({"import", path("rec.json"), "--data-dir", dir()}), 0) << err;
  ASSERT_EQ(run({"show", "--data-dir", dir()}), 0) << err;
  EXPECT_NE(out.find("\"gold\":777"), std::string::npos) << out;
  // the game's store reads the imported record, and the one before as its previous
  plat::FileStore store(dir_ / plat::FileStore::kFileName);
  const auto now = store.getString("json");
  ASSERT_TRUE(now.has_value());
  EXPECT_NE(now->find("\"gold\":777"), std::string::npos);
  const auto previous = store.previousString("json");
  ASSERT_TRUE(previous.has_value());
  EXPECT_NE(previous->find("\"gold\":12345"), std::string::npos);
}

TEST_F(SaveToolTest, BadFilesAreRefusedWithTheReasonAndNothingIsWritten) {
  const std::string before = read(path("prefs.dat"));
  struct Case {
    const char* name;
    std::string bytes;
    const char* said;
  };
  const Case cases[] = {
      {"fraction.json", "{\"gold\": 1.5}", "not a whole number"},
      {"cut.json", "{\"gold\": 15", "is refused"},
      {"text.bin", "not a record at all", "is refused (cloud)"},
      {"empty.bin", "", "is refused"},
  };
  for (const Case& c : cases) {
    write(path(c.name), c.bytes);
    EXPECT_EQ(run({"import", path(c.name), "--data-dir", dir()}), 1) << c.name;
    EXPECT_NE(err.find(c.said), std::string::npos) << c.name << ": " << err;
  }
  // a link is not followed, a missing file is said
  std::filesystem::create_symlink(path("fraction.json"), path("link.json"));
  EXPECT_EQ(run({"check", path("link.json")}), 1);
  EXPECT_EQ(run({"check", path("missing.json")}), 1);
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(read(path("prefs.dat")) == before) << "the store's file changed";
  EXPECT_EQ(run({"frobnicate"}), 2);
  EXPECT_EQ(run({"export", "--format", "xml", "--out", path("x"), "--data-dir", dir()}), 2);
}

// A store the system will not let be read (another user's file of mode 0600) is no
// damaged one: the import says why and how to give the folder back, and leaves it.
TEST_F(SaveToolTest, AStoreThatCannotBeReadIsToldAndNeitherSetAsideNorWritten) {
  ASSERT_EQ(run({"export", "--format", "json", "--out", path("rec.json"), "--data-dir", dir()}), 0) << err;
  const std::string before = read(path("prefs.dat"));
  // Refused for writing, then for reading: what such a file gets from the system.
  const plat::StoreFaults unreadable = [](std::string_view step) {
    return step == "open" || step == "read" ? EACCES : 0;
  };
  EXPECT_EQ(run({"import", path("rec.json"), "--data-dir", dir()}, unreadable), 1);
  EXPECT_NE(err.find("prefs.dat cannot be read (" + std::string(std::strerror(EACCES)) + ")"), std::string::npos)
      << err;
  EXPECT_NE(err.find("sudo chown -R " + std::to_string(::geteuid())), std::string::npos) << err;
  EXPECT_NE(err.find(dir()), std::string::npos) << err;
  EXPECT_NE(err.find("nothing written"), std::string::npos) << err;
  EXPECT_EQ(out.find("imported"), std::string::npos) << out;
  EXPECT_EQ(read(path("prefs.dat")), before);
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find("prefs.dat.bad"), std::string::npos) << e.path();
}

TEST_F(SaveToolTest, WhileAGameRunsOnTheFolderNothingIsWritten) {
  ASSERT_EQ(run({"export", "--format", "cloud", "--out", path("rec.bin"), "--data-dir", dir()}), 0) << err;
  HostOptions o;
  o.dataDir = dir_;
  o.fakeGames = true;
  o.logFile = false;
  auto host = std::make_unique<GameHost>(o);
  const std::string before = read(path("prefs.dat"));
  EXPECT_EQ(run({"import", path("rec.bin"), "--data-dir", dir()}), 2);
  EXPECT_NE(err.find("a game is running"), std::string::npos) << err;
  EXPECT_NE(err.find("close the game first"), std::string::npos) << err;
  EXPECT_TRUE(read(path("prefs.dat")) == before) << "the store's file changed";
  // reading is fine meanwhile, and once the game has ended the import goes ahead
  EXPECT_EQ(run({"show", "--data-dir", dir()}), 0) << err;
  host.reset();
  EXPECT_EQ(run({"import", path("rec.bin"), "--data-dir", dir()}), 0) << err;
}

// A record JSON or cloud is accepted with nothing after it but white space in JSON:
// a file with more is not one record, whichever form it takes.
TEST_F(SaveToolTest, CheckTakesOneRecordWithNothingAfterItInEitherForm) {
  ASSERT_EQ(run({"export", "--format", "json", "--out", path("rec.json"), "--data-dir", dir()}), 0) << err;
  ASSERT_EQ(run({"export", "--format", "cloud", "--out", path("rec.bin"), "--data-dir", dir()}), 0) << err;
  const std::string json = read(path("rec.json"));
  const std::string cloud = read(path("rec.bin"));
  struct Case {
    const char* name;
    std::string bytes;
    int rc;
    const char* said;
  };
  const Case cases[] = {
      {"JSON after white space", " \n\t\r" + json, 0, "a whole record (JSON)"},
      {"JSON followed by white space", json + "\n\n", 0, "a whole record (JSON)"},
      {"JSON followed by garbage", json + "x", 1, "is refused (JSON)"},
      {"JSON followed by a second record", json + json, 1, "is refused (JSON)"},
      {"cloud followed by a byte", cloud + '\0', 1, "1 bytes follow the end record"},
      {"cloud followed by a second record", cloud + cloud, 1, "follow the end record"},
      {"cloud after white space", " " + cloud, 1, "is refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(path("case"), c.bytes);
    EXPECT_EQ(run({"check", path("case")}), c.rc) << out << err;
    EXPECT_NE((c.rc == 0 ? out : err).find(c.said), std::string::npos) << out << err;
  }
  // what check takes, import writes: the record after white space lands whole
  write(path("case"), " \n" + json);
  ASSERT_EQ(run({"import", path("case"), "--data-dir", dir()}), 0) << err;
  EXPECT_EQ(stored().gold, 12345);
}

// Every way the store can fail to take the import leaves its file as it was and is said:
// exit 1, never "imported".
TEST_F(SaveToolTest, ImportThatTheStoreDidNotWriteIsSaidAndFails) {
  struct Case {
    const char* name;
    plat::StoreFaults faults;
    // a record that outgrows its slot, so that the store writes a whole new file
    bool outgrowsTheSlot;
    const char* said;
  };
  const auto on = [](std::string_view which, int refusal) {
    return [which, refusal](std::string_view step) { return step == which ? refusal : 0; };
  };
  const Case cases[] = {
      {"a full disk", on("write", ENOSPC), false, "No space left on device"},
      {"a full disk for a record outgrowing its slot",
       [](std::string_view step) { return step == "open" ? 0 : ENOSPC; }, true,
       "No space left on device"},
      {"a rename refused for a record outgrowing its slot", on("rename", EIO), true, "nothing written"},
      {"a read-only store", on("open", EROFS), false, "nothing written"},
      {"a store the system refuses to open for writing", on("open", EACCES), false, "nothing written"},
  };
  const std::string before = read(path("prefs.dat"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(path("rec.json"), exported("gold", c.outgrowsTheSlot ? "777,\"userName\":\"" + std::string(20000, 'n') + "\""
                                                               : "777"));
    EXPECT_EQ(run({"import", path("rec.json"), "--data-dir", dir()}, c.faults), 1) << out << err;
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    EXPECT_EQ(out.find("imported"), std::string::npos) << out;
    EXPECT_TRUE(read(path("prefs.dat")) == before) << "the store's file changed";
  }
  // a store with another name (a hard link) is read but never written
  write(path("rec.json"), exported("gold", "777"));
  std::filesystem::create_hard_link(path("prefs.dat"), path("other-name"));
  EXPECT_EQ(run({"import", path("rec.json"), "--data-dir", dir()}), 1) << out << err;
  EXPECT_NE(err.find("nothing written"), std::string::npos) << err;
  EXPECT_TRUE(read(path("prefs.dat")) == before) << "the store's file changed";
  std::filesystem::remove(path("other-name"));
  EXPECT_EQ(run({"import", path("rec.json"), "--data-dir", dir()}), 0) << err;
  EXPECT_NE(out.find("imported"), std::string::npos) << out;
  EXPECT_EQ(stored().gold, 777);
}

// On a read-only mount no game need be running: the refusal says what is wrong, not to
// close a game.
TEST_F(SaveToolTest, ImportOnAReadOnlyMountSaysTheFolderTakesNoWrites) {
  write(path("rec.json"), exported("gold", "777"));
  const std::string before = read(path("prefs.dat"));
  std::string why;
  auto got = plat::testing::inOwnMounts(
      [&] {
        std::string refused = plat::testing::makeReadOnly(dir_);
        if (!refused.empty()) return "setup: " + refused;
        const int rc = run({"import", path("rec.json"), "--data-dir", dir()});
        return std::to_string(rc) + "\n" + err + out;
      },
      &why);
  if (!got) GTEST_SKIP() << why;
  EXPECT_EQ(got->rfind("1\n", 0), 0u) << *got;
  EXPECT_NE(got->find("nothing written"), std::string::npos) << *got;
  EXPECT_NE(got->find("Read-only file system"), std::string::npos) << *got;
  EXPECT_EQ(got->find("close the game"), std::string::npos) << *got;
  EXPECT_TRUE(read(path("prefs.dat")) == before) << "the store's file changed";
}

// Another player's record replaces the folder's only when asked to, and the refusal
// names both players.
TEST_F(SaveToolTest, AnotherPlayersRecordIsImportedOnlyWithForce) {
  // the folder's player has an id of its own
  write(path("mine.json"), exported("Id", "\"me\""));
  ASSERT_EQ(run({"import", path("mine.json"), "--data-dir", dir()}), 0) << err;
  const userInfo mine = stored();
  ASSERT_EQ(mine.Id, "me");
  write(path("theirs.json"), exported("Id", "\"someone-else\""));
  const std::string before = read(path("prefs.dat"));
  EXPECT_EQ(run({"import", path("theirs.json"), "--data-dir", dir()}), 1) << out << err;
  EXPECT_NE(err.find("'someone-else'"), std::string::npos) << err;
  EXPECT_NE(err.find("'" + mine.Id + "'"), std::string::npos) << err;
  EXPECT_NE(err.find("--force"), std::string::npos) << err;
  EXPECT_TRUE(read(path("prefs.dat")) == before) << "the store's file changed";

  ASSERT_EQ(run({"import", path("theirs.json"), "--force", "--data-dir", dir()}), 0) << err;
  EXPECT_NE(out.find("replaced"), std::string::npos) << out;
  EXPECT_EQ(stored().Id, "someone-else");
  plat::FileStore store(dir_ / plat::FileStore::kFileName);
  EXPECT_EQ(store.getString("id"), "someone-else");
}

// A folder with no save yet takes an import that the game then plays, instead of
// starting a new player over it.
TEST_F(SaveToolTest, ImportIntoAFreshFolderIsWhatTheGamePlays) {
  write(path("rec.json"), exported("gold", "4242"));
  const auto fresh = dir_ / "fresh";
  std::filesystem::create_directories(fresh);
  ASSERT_EQ(run({"import", path("rec.json"), "--data-dir", fresh.string()}), 0) << err;
  EXPECT_EQ(goldAGamePlays(fresh), 4242);
}

// When the newest generation holds no readable record the game plays the one before
// it: show and export give that one and say which it is.
TEST_F(SaveToolTest, ShowGivesTheGenerationAGameWouldRead) {
  struct Case {
    const char* name;
    std::optional<std::string> newest;  // the newest generation's record text; none: no record
  };
  const Case cases[] = {
      {"a record that cannot be read", std::string("{\"gold\": 1.5}")},
      {"text that is no record", std::string("not json")},
      {"no record at all", std::nullopt},
  };
  const std::string readable = userInfoToJson(stored());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t good = 0;
    {
      plat::FileStore store(dir_ / plat::FileStore::kFileName);
      // the readable one first, so that it is the generation before the newest
      store.setString("json", readable);
      // a game that has signed in has filed its player's id beside the record
      store.setString("id", "");
      store.setString("mark", c.name);
      store.flush();
      good = store.generation();
      if (c.newest) {
        store.setString("json", *c.newest);
      } else {
        store.deleteKey("json");
      }
      store.flush();
    }
    ASSERT_EQ(run({"show", "--data-dir", dir()}), 0) << err;
    EXPECT_NE(out.find("\"gold\":12345"), std::string::npos) << out;
    EXPECT_NE(err.find("generation " + std::to_string(good) + ", the one before the newest"), std::string::npos)
        << err;
    EXPECT_NE(err.find("generation " + std::to_string(good + 1)), std::string::npos) << err;
    ASSERT_EQ(run({"generations", "--data-dir", dir()}), 0) << err;
    EXPECT_NE(out.find("a game reads generation " + std::to_string(good) + ", the one before the newest"),
              std::string::npos)
        << out;
    ASSERT_EQ(run({"export", "--format", "json", "--out", path("rec.json"), "--data-dir", dir()}), 0) << err;
    EXPECT_NE(read(path("rec.json")).find("\"gold\":12345"), std::string::npos);
    // the game plays the same record
    EXPECT_EQ(goldAGamePlays(dir_), 12345);
  }
  // with neither generation readable the game would start a new player: nothing to show
  {
    plat::FileStore store(dir_ / plat::FileStore::kFileName);
    store.setString("json", "not json");
    store.flush();
    store.setString("json", "{}}");
    store.flush();
  }
  EXPECT_EQ(run({"show", "--data-dir", dir()}), 1);
  EXPECT_NE(err.find("a new player"), std::string::npos) << err;
  EXPECT_TRUE(out.empty()) << out;
}

}  // namespace
