// The real binary's command line as a player meets it: --help tells the options, the
// controls and where saves live on standard output and succeeds; a bad value is
// refused with the reason before anything starts; a machine without a Korean font
// gets a message naming the package (on the terminal, in the log and in a message
// box) instead of a window without words; the audio
// probe keeps quiet; a machine without a display hears so from the game first.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "core/Services.h"
#include "tests/support/GameProcess.h"

namespace {

namespace fs = std::filesystem;

using Outcome = testsupport::GameRun;

// Runs the game with `args` (through the shell, `env` before it), capturing both streams.
Outcome run(const std::string& args, const std::string& env = {}) {
  const fs::path dir = fs::temp_directory_path() / ("pi-cmdline-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Outcome r = testsupport::runGame(args, dir, env);
  fs::remove_all(dir);
  return r;
}

TEST(CommandLine, HelpTellsTheOptionsTheControlsAndTheSavesOnStandardOutput) {
  const fs::path home = fs::temp_directory_path() / ("pi-cmdline-home-" + std::to_string(::getpid()));
  const Outcome r = run("--help", "XDG_DATA_HOME=" + home.string());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.empty()) << r.err;
  for (const char* s : {"--headless", "--script", "--data-dir", "--seed", "--fps", "--help", "--record", "--replay",
                        "--to-script", "--window", "Space", "Escape", "F11",
                        "Alt+Enter", "강화", "옷장"})
    EXPECT_NE(r.out.find(s), std::string::npos) << s;
  EXPECT_NE(r.out.find((home / "planet-idle").string()), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(home)) << "--help made the data folder";
}

TEST(CommandLine, BadValuesAreRefusedWithTheirReason) {
  struct Case {
    const char* args;
    const char* reason;
  };
  const std::array<Case, 8> cases{{
      {"--seed abc", "--seed takes a whole number"},
      {"--seed -1", "--seed takes a whole number"},
      {"--seed 18446744073709551616", "--seed takes a whole number"},
      {"--fps 0", "--fps takes a whole number of frames a second from 1 to 1000, not \"0\""},
      {"--fps 30x", "not \"30x\""},
      {"--fps 1001", "--fps takes"},
      {"--script", "--script needs a value"},
      {"--frobnicate", "unknown option \"--frobnicate\""},
  }};
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find("--help"), std::string::npos) << c.args;
  }
  const Outcome headless = run("--headless");
  EXPECT_EQ(headless.status, 2);
  EXPECT_NE(headless.err.find("--headless needs --script"), std::string::npos) << headless.err;
}

TEST(CommandLine, VersionTellsTheGamesVersionAndItsCommit) {
  for (const char* flag : {"--version", "-V"}) {
    const Outcome r = run(flag);
    EXPECT_EQ(r.status, 0) << flag << ": " << r.err;
    EXPECT_EQ(r.out.rfind("planet-idle " + GameSettings{}.gameVersion + " (commit ", 0), 0u) << flag << ": " << r.out;
    EXPECT_EQ(r.out.back(), '\n') << flag;
    EXPECT_EQ(r.err, "") << flag;
  }
}

// A script that cannot be read is said before anything is written: the data folder is
// not even made.
TEST(CommandLine, AMissingScriptIsSaidBeforeTheDataFolderIsMade) {
  const fs::path dir = fs::temp_directory_path() / ("pi-missing-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* mode : {"--headless ", ""}) {
    const Outcome r = run(std::string(mode) + "--script " + (dir / "no-such.txt").string() + " --data-dir " +
                              (dir / "data").string(),
                          "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(r.status, 2) << mode;
    EXPECT_NE(r.err.find("cannot open the script " + (dir / "no-such.txt").string()), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "data")) << mode << "the data folder was made before the script was looked at";
  }
  fs::remove_all(dir);
}

#ifdef PI_HAVE_SDL
TEST(CommandLine, WithoutAKoreanFontTheGameSaysWhichPackageToInstall) {
  const fs::path dir = fs::temp_directory_path() / ("pi-nofont-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // a fontconfig that knows no fonts at all
  std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                       "<fontconfig><cachedir>"
                                    << (dir / "cache").string() << "</cachedir></fontconfig>\n";
  std::ofstream(dir / "s.txt") << "wait 0.1\n";
  const Outcome r = run("--script " + (dir / "s.txt").string() + " --data-dir " + (dir / "data").string(),
                    "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy FONTCONFIG_FILE=" + (dir / "fonts.conf").string());
  // a game started from the application menu has no terminal: the log says it too
  const std::string logged = plat::testing::readBytes(dir / "data" / "log.txt");
  fs::remove_all(dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("fonts-nanum"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Korean"), std::string::npos) << r.err;
  EXPECT_NE(logged.find("no font with Korean letters"), std::string::npos) << logged;
}

// The window looks for an audio device without letting a driver complain about
// hardware that is not there: no ALSA chatter, and where nothing plays, one line of
// the game's own.
TEST(CommandLine, TheAudioProbeIsQuiet) {
  const fs::path dir = fs::temp_directory_path() / ("pi-audio-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "s.txt") << "wait 0.2\n";
  const Outcome r = run("--script " + (dir / "s.txt").string() + " --data-dir " + (dir / "data").string(),
                        "env -u SDL_AUDIODRIVER SDL_VIDEODRIVER=offscreen");
  fs::remove_all(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
  const std::string line = "no audio device; playing silently";
  const size_t first = r.err.find(line);
  if (first != std::string::npos) {
    EXPECT_EQ(r.err.find(line, first + 1), std::string::npos) << r.err;
  }
}
#endif

}  // namespace

// With no display the player reads the game's own reason as the first line and the
// only one: not what SDL's drivers print as they probe, not the store's notes about a
// folder it should not have made. A machine with a graphics card may have a console
// that shows the game, so there the window is tried.
TEST(CommandLine, WithoutADisplayTheGamesReasonComesFirstAndAlone) {
  const bool card = std::filesystem::exists("/dev/dri/card0") || std::filesystem::exists("/dev/dri/card1");
  if (card) GTEST_SKIP() << "a graphics card is there: a console may show the game";
  const fs::path dir = fs::temp_directory_path() / ("pi-nodisplay-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string data = (dir / "data").string();
  const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR";
  for (const std::string& args : {"--data-dir " + data, "--data-dir " + data + " --script " + (dir / "s.txt").string()}) {
    std::ofstream(dir / "s.txt") << "wait 0.2\n";
    const Outcome r = run(args, env);
    EXPECT_EQ(r.status, 2) << args;
    const std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_EQ(first.rfind("planet-idle: the window cannot be opened: no display", 0), 0u) << args << ": " << r.err;
    EXPECT_NE(first.find("DISPLAY"), std::string::npos) << first;
    EXPECT_EQ(r.err, first + "\n") << args;
    EXPECT_FALSE(fs::exists(data)) << args << ": the data folder was made";
  }
  fs::remove_all(dir);
}
