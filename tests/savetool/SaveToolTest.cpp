// The save tool on a data folder a real game has saved in: show, generations, export
// in both forms, check, import (a new generation, the one before kept), refusals
// with their reasons, and no writing while a game runs on the folder.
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
  int run(std::vector<std::string> args, const plat::StoreFaults& faults = {}) {
    args.insert(args.begin(), {"planet-idle", "save"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream o, e;
    const int rc = savetool::saveMain(static_cast<int>(argv.size()), argv.data(), 2, o, e, faults);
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
  EXPECT_EQ(read(path("json")).rfind("{", 0), 0u);
}

TEST_F(SaveToolTest, ImportKeepsTheRecordBeforeAsTheGenerationBefore) {
  ASSERT_EQ(run({"export", "--format", "json", "--out", path("rec.json"), "--data-dir", dir()}), 0) << err;
  std::string text = read(path("rec.json"));
  const auto at = text.find("\"gold\":12345");
  ASSERT_NE(at, std::string::npos);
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
  EXPECT_EQ(read(path("prefs.dat")), before);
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
  EXPECT_EQ(read(path("prefs.dat")), before);
  // reading is fine meanwhile, and once the game has ended the import goes ahead
  EXPECT_EQ(run({"show", "--data-dir", dir()}), 0) << err;
  host.reset();
  EXPECT_EQ(run({"import", path("rec.bin"), "--data-dir", dir()}), 0) << err;
}

}  // namespace
