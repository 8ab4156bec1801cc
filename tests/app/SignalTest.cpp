// The real binary ends cleanly on SIGINT and SIGTERM in a headless run: it stops
// between two frames, says why, exits with 2, and the next launch reads the record
// it kept.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the game on `script`; returns the child's pid.
pid_t launch(const fs::path& script, const fs::path& data, const fs::path& err) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen(err.c_str(), "w", stderr);
    std::freopen("/dev/null", "w", stdout);
    ::execl(PI_GAME_BINARY, PI_GAME_BINARY, "--headless", "--script", script.c_str(), "--data-dir", data.c_str(),
            "--seed", "1", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// The exit status, or -1 when the child has not ended within `seconds`.
int waitFor(pid_t pid, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

class SignalTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pi-signal-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_P(SignalTest, AHeadlessRunEndsBetweenFramesAndKeepsTheRecord) {
  // the record is saved, then the script would play for days of game time
  write(dir_ / "long.txt", "wait 2\nset record.gold 777\nsave\nwait 1000000\n");
  const pid_t pid = launch(dir_ / "long.txt", dir_ / "data", dir_ / "err.txt");
  // long enough to be in the long wait
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ::kill(pid, GetParam());
  EXPECT_EQ(waitFor(pid, 10), 2);
  std::ifstream err(dir_ / "err.txt");
  const std::string said((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("long.txt:4: ended by a signal"), std::string::npos) << said;

  write(dir_ / "check.txt", "wait 2\nexpect record.gold == 777\n");
  EXPECT_EQ(waitFor(launch(dir_ / "check.txt", dir_ / "data", dir_ / "err2.txt"), 30), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, ::testing::Values(SIGINT, SIGTERM));

}  // namespace
