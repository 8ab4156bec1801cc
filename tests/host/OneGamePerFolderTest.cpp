// One game per data folder: while a game runs on a folder, a second game made there
// is refused before it writes anything (not its log, not its store, not its profile),
// and is made normally once the first one has ended, finding the first one's progress.
// A game that writes nothing into the folder runs beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/Manager.h"
#include "core/UserInfo.h"
#include "engine/Log.h"
#include "host/GameHost.h"
#include "tests/support/FileBytes.h"

namespace {

namespace fs = std::filesystem;

// Every file below the folder with its size and a hash of its bytes (a link as where
// it points), short enough for a failure's message.
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_symlink()) {
      out[name] = "-> " + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      const std::string bytes = plat::testing::readBytes(e.path());
      out[name] = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    } else {
      out[name] = "(folder)";
    }
  }
  return out;
}

class OneGamePerFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() / ("pi-onegame-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir_);
  }
  void TearDown() override {
    first_.reset();
    fs::remove_all(dir_);
  }

  // The running game: its record in the folder's store, everything on the frame
  // thread so that nothing of it writes between the test's looks.
  void startFirst() {
    HostOptions o;
    o.dataDir = dir_;
    o.fakeGames = true;
    o.logFile = false;
    o.serviceThreads = false;
    first_ = std::make_unique<GameHost>(o);
    ASSERT_TRUE(first_->ok()) << first_->error();
    first_->boot();
    for (int i = 0; i < 30; ++i) first_->frame(1.0f / 60.0f);
    auto scope = first_->enter();
    Manager* m = Manager::instance.get();
    ASSERT_NE(m, nullptr);
    m->user.gold = 777;
    m->user.stone = 55;
    m->SaveUserInfo();
    first_->store().flush();
  }
  HostOptions second() const {
    HostOptions o;
    o.dataDir = dir_;
    o.seed = 2;
    o.serviceThreads = false;
    return o;
  }

  fs::path dir_;
  std::unique_ptr<GameHost> first_;
};

TEST_F(OneGamePerFolderTest, ASecondGameThatWouldWriteIsRefusedBeforeItWritesAnything) {
  struct Case {
    const char* what;
    bool memoryStore, fakeGames, logFile;
  };
  const Case cases[] = {
      {"its store in the folder", false, true, false},
      {"its log in the folder", true, true, true},
      {"its profile and saved games in the folder", true, false, false},
      {"all of them, as a player's game", false, false, true},
  };
  startFirst();
  const auto before = contents(dir_);
  ASSERT_TRUE(before.count("prefs.dat"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostOptions o = second();
    o.memoryStore = c.memoryStore;
    o.fakeGames = c.fakeGames;
    o.logFile = c.logFile;
    {
      GameHost game(o);
      EXPECT_FALSE(game.ok());
      EXPECT_TRUE(game.heldElsewhere());
      EXPECT_NE(game.error().find("another game is running on " + dir_.string()), std::string::npos) << game.error();
      EXPECT_EQ(contents(dir_), before) << "the refused game wrote into the folder";
    }
    EXPECT_EQ(contents(dir_), before) << "the refused game wrote into the folder as it went";
  }
}

TEST_F(OneGamePerFolderTest, AGameThatWritesNothingThereRunsBesideTheRunningOne) {
  startFirst();
  const auto before = contents(dir_);
  // the simulator's game: a store that keeps nothing, the scripted games service, no log
  HostOptions o = second();
  o.nullStore = true;
  o.fakeGames = true;
  o.logFile = false;
  GameHost game(o);
  ASSERT_TRUE(game.ok()) << game.error();
  EXPECT_FALSE(game.heldElsewhere());
  game.boot();
  for (int i = 0; i < 120; ++i) game.frame(1.0f / 60.0f);
  EXPECT_EQ(contents(dir_), before);
}

// A lock file that cannot be had at all (here a link in its place, never followed)
// tells of no running game: the game plays on, as it does on a read-only folder, and
// says in its log that it cannot be told from another.
TEST_F(OneGamePerFolderTest, ALockFileThatCannotBeHadAtAllLetsTheGamePlayOn) {
  fs::create_directories(dir_);
  fs::create_symlink(dir_ / "elsewhere", dir_ / "game.lock");
  eng::LogCapture log;
  HostOptions o = second();
  o.fakeGames = true;
  o.logFile = false;
  GameHost game(o);
  ASSERT_TRUE(game.ok()) << game.error();
  EXPECT_FALSE(game.heldElsewhere());
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere")) << "the lock was taken through the link";
  EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& l) {
    return l.rfind("data folder: ", 0) == 0 && l.find("cannot tell that this game runs") != std::string::npos;
  }));
}

TEST_F(OneGamePerFolderTest, OnceTheRunningGameEndsTheSecondIsMadeAndFindsItsProgress) {
  startFirst();
  HostOptions o = second();
  o.fakeGames = true;
  o.logFile = false;
  EXPECT_FALSE(GameHost(o).ok());
  first_.reset();
  GameHost game(o);
  ASSERT_TRUE(game.ok()) << game.error();
  EXPECT_FALSE(game.heldElsewhere());
  const UserInfoParse read = parseUserInfo(game.store().getString("json").value_or(""));
  ASSERT_TRUE(read.record) << read.error;
  EXPECT_EQ(read.record->gold, 777);
  EXPECT_EQ(read.record->stone, 55);
  // and this game holds the folder now
  EXPECT_TRUE(GameHost(o).heldElsewhere());
}

}  // namespace
