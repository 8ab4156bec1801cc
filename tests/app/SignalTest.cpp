// The real binary ends cleanly on SIGINT and SIGTERM: a headless run stops after the
// frame the signal came in, in the middle of a long wait or wait-until too, says why,
// exits with 2, and the next launch reads the record it kept; the simulator stops the
// same way with what it played so far.
#include <gtest/gtest.h>

#include <poll.h>
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The game run with `args`, its standard error in `err`; `out`, when given, is the
// read end of a pipe its standard output goes to. SIGINT and SIGTERM are blocked in
// the child as it starts when `blocked`: one sent at once waits until the game is
// ready for it.
pid_t launch(const std::vector<std::string>& args, const fs::path& err, int* out = nullptr, bool blocked = false) {
  int fds[2] = {-1, -1};
  if (out && ::pipe(fds) != 0) return -1;
  // blocked before the fork, so that the child has them blocked from its first moment
  sigset_t set, before;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  if (blocked) ::pthread_sigmask(SIG_BLOCK, &set, &before);
  const pid_t pid = ::fork();
  if (blocked && pid != 0) ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (pid == 0) {
    std::freopen(err.c_str(), "w", stderr);
    if (out) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      ::close(fds[1]);
    } else {
      std::freopen("/dev/null", "w", stdout);
    }
    std::vector<char*> argv{const_cast<char*>(PI_GAME_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(PI_GAME_BINARY, argv.data());
    ::_exit(127);
  }
  if (out) {
    ::close(fds[1]);
    *out = fds[0];
  }
  return pid;
}

std::vector<std::string> script(const fs::path& file, const fs::path& data) {
  return {"--headless", "--script", file.string(), "--data-dir", data.string(), "--seed", "1"};
}

// Reads `fd` until a whole line has come; false when the output ends first.
bool readALine(int fd) {
  std::string seen;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // a generous bound: a loaded machine may take long to start the game
    if (::poll(&p, 1, 120000) <= 0) return false;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
    if (seen.find('\n') != std::string::npos) return true;
  }
}

// The exit status, or -1 when the child has not ended within `seconds` (a bound
// far past what the run takes; then it is killed).
int waitFor(pid_t pid, double seconds) {
  // no child (a failed fork): kill(-1) would reach every process of the user
  if (pid <= 0) return -1;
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

std::string read(const fs::path& p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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

TEST_P(SignalTest, AHeadlessRunEndsInTheMiddleOfALongLineAndKeepsTheRecord) {
  // the record is saved, then the script would play for days of game time: at the
  // rate of a frame a step, the rest of the wait would be counted down for a long
  // while, and a wait-until would end as a failed expectation
  for (const char* line : {"wait 1000000", "wait-until record.gold == 1 2592000"}) {
    SCOPED_TRACE(line);
    fs::remove_all(dir_ / "data");
    write(dir_ / "long.txt", std::string("wait 2\nset record.gold 777\nsave\nprint frame\n") + line + "\n");
    int out = -1;
    const pid_t pid = launch(script(dir_ / "long.txt", dir_ / "data"), dir_ / "err.txt", &out);
    ASSERT_GT(pid, 0);
    const bool ready = readALine(out);
    ::kill(pid, GetParam());
    ::close(out);
    EXPECT_TRUE(ready);
    EXPECT_EQ(waitFor(pid, 120), 2);
    const std::string said = read(dir_ / "err.txt");
    EXPECT_NE(said.find("long.txt:"), std::string::npos) << said;
    EXPECT_NE(said.find(": ended by a signal; the game closes with its record kept"), std::string::npos) << said;
    EXPECT_EQ(said.find("did not hold"), std::string::npos) << said;

    write(dir_ / "check.txt", "wait 2\nexpect record.gold == 777\n");
    EXPECT_EQ(waitFor(launch(script(dir_ / "check.txt", dir_ / "data"), dir_ / "err2.txt"), 120), 0) << read(dir_ / "err2.txt");
  }
}

TEST_P(SignalTest, TheSimulatorStopsWithWhatItPlayed) {
  // sent before the game is ready for it: it waits, blocked, until the game is
  const pid_t pid = launch({"--simulate", "--hours", "1000"}, dir_ / "err.txt", nullptr, true);
  ASSERT_GT(pid, 0);
  ::kill(pid, GetParam());
  EXPECT_EQ(waitFor(pid, 120), 2);
  const std::string said = read(dir_ / "err.txt");
  EXPECT_NE(said.find("planet-idle --simulate: ended by a signal after "), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, ::testing::Values(SIGINT, SIGTERM));

}  // namespace
