// The real game binary as a child process: run to its end with both streams caught
// (runGame), or headless on a script whose standard output the test reads as it comes
// (the `print` lines) and whose log goes to a file (GameProcess).
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FileBytes.h"

namespace testsupport {

struct GameRun {
  int status = -1;  // the exit status; -1 when the game did not exit by itself
  std::string out, err;
};

// Runs the game with `args` through the shell (`env` before it, nothing on standard
// input) to its end; both streams go through files in `outputs`, which must exist.
inline GameRun runGame(const std::string& args, const std::filesystem::path& outputs, const std::string& env = {}) {
  const std::string cmd = env + " " + PI_GAME_BINARY + " " + args + " >" + (outputs / "out").string() + " 2>" +
                          (outputs / "err").string() + " </dev/null";
  GameRun r;
  const int status = std::system(cmd.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = plat::testing::readBytes(outputs / "out");
  r.err = plat::testing::readBytes(outputs / "err");
  return r;
}

class GameProcess {
 public:
  using Clock = std::chrono::steady_clock;

  GameProcess(const std::filesystem::path& script, const std::filesystem::path& data,
              const std::filesystem::path& errors)
      : errors_(errors) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only the test ends this game, with SIGKILL. A polite signal meant for another
      // process (pids come round again within minutes on a busy machine) must not end
      // it in the middle of a script: ignored signals stay ignored across exec, and
      // the game leaves a signal its launcher ignores ignored.
      for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, SIG_IGN);
      const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (err >= 0) ::dup2(err, 2);
      ::dup2(fds[1], 1);
      ::execl(PI_GAME_BINARY, PI_GAME_BINARY, "--headless", "--script", script.c_str(), "--data-dir", data.c_str(),
              "--seed", "1", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    out_ = pid_ > 0 ? fds[0] : (::close(fds[0]), -1);
  }
  ~GameProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // Reads the output until it holds `n` whole lines; false when the game ended or the
  // time ran out first.
  bool waitForLines(std::size_t n, Clock::duration timeout) {
    const auto end = Clock::now() + timeout;
    while (lineCount() < n) {
      if (Clock::now() >= end || !pump(end)) return lineCount() >= n;
    }
    return true;
  }
  // Keeps reading for `d` (a game blocked on a full pipe would not be saving).
  void pumpFor(Clock::duration d) {
    const auto end = Clock::now() + d;
    while (Clock::now() < end && pump(end)) {
    }
  }
  // SIGKILL now; true when that is what ended the game (it had not ended by itself).
  // The output it wrote before is read to its end.
  bool kill() {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    drain();
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
  // Waits for the game to end: its exit status, or -1 when it did not end in time
  // (then it is killed).
  int wait(Clock::duration timeout) {
    if (pid_ <= 0) return -1;
    const auto end = Clock::now() + timeout;
    // The output ends when the game does.
    while (pump(end) && Clock::now() < end) {
    }
    int status = 0;
    if (out_ >= 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // The whole lines written so far; a line cut off by the kill is not one.
  [[nodiscard]] std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t end : ends_) {
      out.push_back(text_.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }
  [[nodiscard]] std::size_t lineCount() const noexcept { return ends_.size(); }
  // How many whole lines the test had read by `t` (a line read was written earlier).
  [[nodiscard]] std::size_t linesReadBy(Clock::time_point t) const noexcept {
    std::size_t n = 0;
    for (auto& [when, count] : reads_) {
      if (when > t) break;
      n = count;
    }
    return n;
  }
  // The end of what the game logged, for a failure's message.
  [[nodiscard]] std::string errors() const {
    std::ifstream in(errors_);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return s.size() > 3000 ? s.substr(s.size() - 3000) : s;
  }

 private:
  // One read, waiting at most until `end`; false at the end of the output.
  bool pump(Clock::time_point end) {
    if (out_ < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    pollfd p{out_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left)));
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return true;
    char buf[65536];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) {
      ::close(out_);
      out_ = -1;
      return false;
    }
    for (ssize_t i = 0; i < n; ++i)
      if (buf[i] == '\n') ends_.push_back(text_.size() + static_cast<std::size_t>(i));
    text_.append(buf, static_cast<std::size_t>(n));
    reads_.emplace_back(Clock::now(), ends_.size());
    return true;
  }
  void drain() {
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (pump(end) && Clock::now() < end) {
    }
  }

  std::filesystem::path errors_;
  pid_t pid_ = -1;
  int out_ = -1;
  std::string text_;
  // Where each whole line ends in text_.
  std::vector<std::size_t> ends_;
  // When each read came, and the whole lines read by then.
  std::vector<std::pair<Clock::time_point, std::size_t>> reads_;
};

}  // namespace testsupport
