// The real game started twice on one data folder, as a player would: while the first
// game runs, a second one writes nothing into the folder. Headless, it says which
// folder is taken and exits with 2; with a window, it waits on a screen of its own
// (the player may close it) and starts there as soon as the first game ends. The
// first game's progress is what the next launch finds.
//
// The first game is held still (SIGSTOP) while the second one looks at the folder,
// so that whatever changes there is the second game's doing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/UserInfo.h"
#include "tests/support/FileBytes.h"
#include "tests/support/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr auto kBound = std::chrono::seconds(60);

// The game binary as a child with its streams in files, ended by the test.
class Game {
 public:
  Game(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& out,
       const fs::path& err) {
    pid_ = ::fork();
    if (pid_ == 0) {
      for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int in = ::open("/dev/null", O_RDONLY);
      ::dup2(o, 1);
      ::dup2(e, 2);
      ::dup2(in, 0);
      std::vector<char*> argv{const_cast<char*>(PI_GAME_BINARY)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(PI_GAME_BINARY, argv.data());
      ::_exit(127);
    }
  }
  ~Game() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  void signal(int sig) const {
    if (pid_ > 0) ::kill(pid_, sig);
  }
  // True while the game has not ended.
  bool running() {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, &status_, WNOHANG) == 0) return true;
    pid_ = -1;
    return false;
  }
  // The exit status once the game ends by itself within the bound; -1 when it does
  // not (then it is killed) or when a signal ended it.
  int wait() {
    const auto end = Clock::now() + kBound;
    while (running() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return -1;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  // Ends it for good, and waits until it has ended (and so let go of the folder).
  void kill() {
    signal(SIGKILL);
    (void)wait();
  }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
};

// Waits for `condition` to hold, looking every few milliseconds, within the bound.
bool eventually(const std::function<bool()>& condition) {
  const auto end = Clock::now() + kBound;
  while (!condition()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Every file below the folder with its size and a hash of its bytes.
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_regular_file() && !e.is_symlink()) {
      const std::string bytes = plat::testing::readBytes(e.path());
      out[name] = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    } else {
      out[name] = "(not a plain file)";
    }
  }
  return out;
}

bool contains(const fs::path& file, const std::string& text) {
  return plat::testing::readBytes(file).find(text) != std::string::npos;
}

class SecondGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    work_ = fs::temp_directory_path() / ("pi-second-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(work_);
    fs::create_directories(work_);
    data_ = work_ / "data";
  }
  void TearDown() override {
    first_.reset();
    fs::remove_all(work_);
  }

  fs::path script(const std::string& name, const std::string& text) const {
    const fs::path p = work_ / name;
    plat::testing::writeBytes(p, text);
    return p;
  }
  // The first game, headless: its progress saved, then playing on; held still once
  // it has said the save is done.
  void startFirstAndHoldIt() {
    const fs::path s =
        script("first.txt", "wait 0.5\nset record.gold 777\nset record.stone 55\nsave\nprint record.gold\nwait 100000\n");
    first_ = std::make_unique<Game>(
        std::vector<std::string>{"--headless", "--script", s.string(), "--data-dir", data_.string(), "--seed", "1"},
        std::vector<std::string>{}, work_ / "first.out", work_ / "first.err");
    ASSERT_TRUE(eventually([&] { return contains(work_ / "first.out", "777\n") || !first_->running(); }));
    ASSERT_TRUE(first_->running()) << plat::testing::readBytes(work_ / "first.err");
    first_->signal(SIGSTOP);
  }
  // What the next launch reads from the folder.
  userInfo nextLaunchReads() {
    const fs::path s = script("read.txt", "print store.json\n");
    const testsupport::GameRun r =
        testsupport::runGame("--headless --script " + s.string() + " --data-dir " + data_.string(), work_);
    EXPECT_EQ(r.status, 0) << r.err;
    const auto line = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')), nullptr, false);
    if (!line.is_string()) {
      ADD_FAILURE() << "no stored record: " << r.out;
      return {};
    }
    const UserInfoParse p = parseUserInfo(line.get<std::string>());
    if (!p.record) ADD_FAILURE() << p.error;
    return p.record.value_or(userInfo{});
  }
  std::unique_ptr<Game> windowGame() {
    return std::make_unique<Game>(
        std::vector<std::string>{"--data-dir", data_.string(), "--seed", "2", "--renderer", "software"},
        std::vector<std::string>{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, work_ / "window.out",
        work_ / "window.err");
  }

  fs::path work_, data_;
  std::unique_ptr<Game> first_;
};

TEST_F(SecondGameTest, HeadlessItNamesTheTakenFolderExitsWithTwoAndWritesNothing) {
  startFirstAndHoldIt();
  const auto before = contents(data_);
  const fs::path s = script("second.txt", "set record.gold 1\nset record.stone 1\nsave\nprint record.gold\n");
  const testsupport::GameRun r =
      testsupport::runGame("--headless --script " + s.string() + " --data-dir " + data_.string(), work_);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("another game is running on " + data_.string()), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "") << "the second game ran its script";
  EXPECT_EQ(contents(data_), before) << "the second game wrote into the folder";
  first_->signal(SIGCONT);
  first_->kill();
  const userInfo u = nextLaunchReads();
  EXPECT_EQ(u.gold, 777);
  EXPECT_EQ(u.stone, 55);
}

#ifdef PI_HAVE_SDL
TEST_F(SecondGameTest, AWindowWaitsWithoutWritingAndStartsThereWhenTheFirstGameEnds) {
  startFirstAndHoldIt();
  const auto before = contents(data_);
  auto second = windowGame();
  const fs::path err = work_ / "window.err";
  ASSERT_TRUE(eventually([&] { return contains(err, "window: first frame shown") || !second->running(); }))
      << plat::testing::readBytes(err);
  ASSERT_TRUE(second->running()) << plat::testing::readBytes(err);
  EXPECT_TRUE(contains(err, "another game is running on " + data_.string())) << plat::testing::readBytes(err);
  EXPECT_EQ(contents(data_), before) << "the waiting game wrote into the folder";

  // the first game ends however it ends; the waiting one starts in its place
  first_->kill();
  const fs::path log = data_ / "log.txt";
  ASSERT_TRUE(eventually([&] {
    return contains(log, "data folder: the other game ended; this one starts on " + data_.string()) ||
           !second->running();
  })) << plat::testing::readBytes(err);
  ASSERT_TRUE(second->running()) << plat::testing::readBytes(err);
  second->signal(SIGTERM);
  EXPECT_EQ(second->wait(), 0) << plat::testing::readBytes(err);
  EXPECT_TRUE(fs::exists(data_ / "window.txt")) << "the game that started keeps its window's place";
  const userInfo u = nextLaunchReads();
  EXPECT_EQ(u.gold, 777);
  EXPECT_EQ(u.stone, 55);
}

TEST_F(SecondGameTest, AWindowClosedWhileItWaitsEndsWithoutWriting) {
  startFirstAndHoldIt();
  const auto before = contents(data_);
  auto second = windowGame();
  const fs::path err = work_ / "window.err";
  ASSERT_TRUE(eventually([&] { return contains(err, "window: first frame shown") || !second->running(); }))
      << plat::testing::readBytes(err);
  second->signal(SIGTERM);
  EXPECT_EQ(second->wait(), 0) << plat::testing::readBytes(err);
  EXPECT_EQ(contents(data_), before) << "the closed game wrote into the folder";
  first_->signal(SIGCONT);
  first_->kill();
  EXPECT_EQ(nextLaunchReads().gold, 777);
}
#endif

}  // namespace
