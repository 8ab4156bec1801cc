// The window on a real X server (Xvfb): under a window manager (openbox, which puts a
// title bar and edges around it) a player's window reopens exactly where it was left,
// launch after launch, instead of creeping down by the title bar and right by the
// edge; with none, full screen still fills the screen.
#ifdef PI_HAVE_SDL
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Paths.h"
#include "sdl/WindowPlacement.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The program on PATH, or empty.
std::string onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= all.size()) {
    const size_t end = std::min(all.find(':', start), all.size());
    const fs::path candidate = fs::path(all.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

// A child process, killed and reaped when it goes.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& output,
        int keepFd = -1) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ~Child() { stop(SIGKILL); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Sends `sig` and waits for the end (killing it after 30 s); the exit status, or -1
  // when it did not exit by itself.
  int stop(int sig) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, sig);
    int status = 0;
    const auto end = Clock::now() + std::chrono::seconds(30);
    pid_t got = 0;
    while ((got = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (got == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      status = -1;
    }
    pid_ = -1;
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  [[nodiscard]] pid_t pid() const noexcept { return pid_; }
  [[nodiscard]] bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    return ::waitpid(pid_, &status, WNOHANG) == 0;
  }

 private:
  pid_t pid_ = -1;
};

// Waits up to `bound` for `done`; false when the time ran out.
template <class F>
bool waitFor(F done, std::chrono::seconds bound = std::chrono::seconds(30)) {
  const auto end = Clock::now() + bound;
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

class WindowManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = onPath("Xvfb");
    wm_ = onPath("openbox");
    if (xvfb_.empty() || wm_.empty()) GTEST_SKIP() << "needs Xvfb and openbox (Debian's xvfb and openbox)";
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    // Xvfb picks a free display and writes its number to the descriptor
    server_ = std::make_unique<Child>(
        std::vector<std::string>{xvfb_, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x900x24", "-nolisten",
                                 "tcp"},
        std::vector<std::string>{}, dir_ / "xvfb.log", fds[1]);
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << plat::testing::readBytes(dir_ / "xvfb.log");
    display_ = "DISPLAY=:" + number;
    if (!withManager()) return;
    // a window mapped while the manager is still starting may never be shown (SDL
    // then waits for it for ever): the game starts once the manager says it runs
    const fs::path ready = dir_ / "wm-ready";
    manager_ = std::make_unique<Child>(
        std::vector<std::string>{wm_, "--startup", "/bin/touch " + ready.string()},
        std::vector<std::string>{display_}, dir_ / "wm.log");
    ASSERT_TRUE(waitFor([&] { return fs::exists(ready); })) << plat::testing::readBytes(dir_ / "wm.log");
  }
  virtual bool withManager() const { return true; }
  void TearDown() override {
    manager_.reset();
    server_.reset();
  }

  // One launch as a player's: the window opens, is placed, and the game is asked to end.
  void launch() {
    const fs::path log = dir_ / "data" / "log.txt";
    std::error_code ec;
    fs::remove(log, ec);
    Child game({PI_GAME_BINARY, "--data-dir", (dir_ / "data").string()},
               {display_, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"}, dir_ / "game.log");
    // placed once the window manager has told the window its frame
    const bool placed = waitFor([&] {
      const std::string text = plat::testing::readBytes(log);
      return text.find("window: put back where it was left") != std::string::npos ||
             text.find("window: fitted with its frame") != std::string::npos;
    });
    EXPECT_TRUE(placed) << plat::testing::readBytes(log) << plat::testing::readBytes(dir_ / "game.log");
    // a polite kill ends the game as its exit button does, keeping where the window was
    EXPECT_EQ(game.stop(SIGTERM), 0) << plat::testing::readBytes(dir_ / "game.log");
  }
  std::string placement() { return plat::testing::readBytes(dir_ / "data" / "window.txt"); }

  plat::testing::TempFolder dir_;
  std::string xvfb_, wm_, display_;
  std::unique_ptr<Child> server_, manager_;
};

TEST_F(WindowManagerTest, TheWindowReopensExactlyWhereItWasLeft) {
  // the first launch fits the window with its frame to the screen
  launch();
  const auto fitted = front::parsePlacement(placement());
  ASSERT_TRUE(fitted) << placement();
  for (int i = 2; i <= 3; ++i) {
    launch();
    EXPECT_EQ(front::parsePlacement(placement()), fitted) << "launch " << i << ": " << placement();
  }
  // where a player left it, away from the fitted place
  const front::WindowPlacement left{{310, 170, 960, 540}, false};
  ASSERT_TRUE(plat::writeFileAtomically(dir_ / "data" / "window.txt", front::formatPlacement(left)));
  for (int i = 4; i <= 6; ++i) {
    launch();
    EXPECT_EQ(front::parsePlacement(placement()), left) << "launch " << i << ": " << placement();
  }
}

// With no window manager nobody grants full screen: F11 makes the window itself cover
// the screen (it drew the whole screen's picture into the unchanged window), and
// again puts it back where it was.
class NoWindowManagerTest : public WindowManagerTest {
 protected:
  bool withManager() const override { return false; }
  // xdotool's word on the game's window ("Position: X,Y", "Geometry: WxH"), or what
  // went wrong.
  std::string geometry(pid_t game) {
    return tool("search --sync --onlyvisible --pid " + std::to_string(game) + " . getwindowgeometry");
  }
  void key(pid_t game, const std::string& name) {
    (void)tool("search --sync --onlyvisible --pid " + std::to_string(game) + " . key " + name);
  }
  std::string tool(const std::string& args) {
    const std::string cmd = display_ + " timeout 20 " + xdotool_ + " " + args + " >" + (dir_ / "tool.out").string() +
                            " 2>&1 </dev/null";
    (void)std::system(cmd.c_str());
    return plat::testing::readBytes(dir_ / "tool.out");
  }
  std::string xdotool_ = onPath("xdotool");
};

TEST_F(NoWindowManagerTest, FullScreenCoversTheScreenAndGoesBackToTheWindow) {
  if (xdotool_.empty()) GTEST_SKIP() << "needs xdotool (Debian's xdotool)";
  fs::create_directories(dir_ / "data");
  const front::WindowPlacement left{{310, 170, 960, 540}, false};
  ASSERT_TRUE(plat::writeFileAtomically(dir_ / "data" / "window.txt", front::formatPlacement(left)));
  Child game({PI_GAME_BINARY, "--data-dir", (dir_ / "data").string()},
             {display_, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"}, dir_ / "game.log");
  const pid_t pid = game.pid();
  // the window as it was left; then full screen; then the window again
  std::string g = geometry(pid);
  EXPECT_NE(g.find("Position: 310,170"), std::string::npos) << g;
  EXPECT_NE(g.find("Geometry: 960x540"), std::string::npos) << g;
  key(pid, "F11");
  EXPECT_TRUE(waitFor([&] { return (g = geometry(pid)).find("Geometry: 1600x900") != std::string::npos; },
                      std::chrono::seconds(10)))
      << g;
  EXPECT_NE(g.find("Position: 0,0"), std::string::npos) << g;
  key(pid, "F11");
  EXPECT_TRUE(waitFor([&] { return (g = geometry(pid)).find("Geometry: 960x540") != std::string::npos; },
                      std::chrono::seconds(10)))
      << g;
  EXPECT_NE(g.find("Position: 310,170"), std::string::npos) << g;
  EXPECT_EQ(game.stop(SIGTERM), 0) << plat::testing::readBytes(dir_ / "game.log");
  EXPECT_EQ(front::parsePlacement(placement()), left) << placement();
}

}  // namespace
#endif
