// The set-up scripts as a newcomer meets them when something is missing or broken:
// an ordinary user is told every missing package in one apt-get line; a network that
// reaches neither Debian's archive nor the npm registry is named as the cause, with the
// step that failed and its log; a failing test's output is shown while the passing
// ones stay out of the way; a step stops at the first command of it that fails. The
// scripts run for real in bash, with stand-ins for the system's tools (id, dpkg-query,
// apt-get, npm) put first on PATH.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/FileBytes.h"

namespace {

namespace fs = std::filesystem;

struct ScriptRun {
  int status = -1;
  std::string out;  // standard output and error, as a terminal shows them
};

class SetupScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pi-setup-scripts-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "logs");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A stand-in for the tool `name`: a bash script with `body`.
  void stub(const std::string& name, const std::string& body) {
    const fs::path p = dir_ / "bin" / name;
    std::ofstream(p) << "#!/usr/bin/env bash\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
  }
  // An ordinary user on a machine that has none of the packages.
  void nothingInstalled(int uid) {
    stub("id", "if [ \"$1\" = -u ]; then echo " + std::to_string(uid) + "; else /usr/bin/id \"$@\"; fi");
    stub("dpkg-query", "exit 1");
  }

  // Runs `script` in bash from the top of the checkout, the stand-ins first on PATH and
  // the scripts' logs in logs().
  ScriptRun bash(const std::string& script) {
    std::ofstream(dir_ / "run.sh") << script;
    const std::string cmd = "cd " + std::string(PI_SOURCE_DIR) + " && env PATH=" + (dir_ / "bin").string() +
                            ":\"$PATH\" PI_LOGS=" + logs().string() + " PI_VERBOSE= bash " +
                            (dir_ / "run.sh").string() + " >" + (dir_ / "out").string() + " 2>&1 </dev/null";
    const int status = std::system(cmd.c_str());
    ScriptRun r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = plat::testing::readBytes(dir_ / "out");
    return r;
  }
  fs::path logs() const { return dir_ / "logs"; }
  fs::path dir_;
};

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(SetupScripts, AnOrdinaryUserIsToldEveryMissingPackageOfTheTestCommandInOneLine) {
  nothingInstalled(1000);
  const ScriptRun r = bash("exec ./scripts/test.sh\n");
  EXPECT_EQ(r.status, 1) << r.out;
  ASSERT_EQ(count(r.out, "apt-get install"), 1u) << r.out;
  const std::string line = r.out.substr(r.out.find("apt-get install"));
  const std::string install = line.substr(0, line.find('\n'));
  // the play packages, the tests' and the browser build's, each once
  for (const char* p : {" build-essential", " libsdl2-dev", " libgtest-dev", " clang", " xvfb", " emscripten",
                        " chromium", " fonttools", " appstream", " desktop-file-utils"}) {
    EXPECT_EQ(count(install + " ", std::string(p) + " "), 1u) << p << " in: " << install;
  }
  // nothing is built before the packages are there
  EXPECT_EQ(r.out.find("Building"), std::string::npos) << r.out;
}

TEST_F(SetupScripts, ANetworkThatCannotReachTheArchiveIsNamedWithTheStepAndItsLog) {
  nothingInstalled(0);
  stub("apt-get",
       "echo \"Err:1 http://deb.debian.org/debian bookworm InRelease\"\n"
       "echo \"  Temporary failure resolving 'deb.debian.org'\"\n"
       "echo \"E: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease\" >&2\n"
       "exit 100");
  const ScriptRun r = bash("exec ./scripts/play.sh\n");
  EXPECT_EQ(r.status, 100) << r.out;
  EXPECT_NE(r.out.find("FAILED: Installing"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Temporary failure resolving 'deb.debian.org'"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("The whole output is in " + (logs() / "apt.log").string()), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Debian's archive could not be reached"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(logs() / "apt.log"));
}

TEST_F(SetupScripts, AnUnreachableNpmRegistryIsNamedWithTheStepAndItsLog) {
  stub("npm",
       "if [ \"$1\" = config ]; then echo https://registry.npmjs.org/; exit 0; fi\n"
       "echo 'npm error code ENOTFOUND' >&2\n"
       "echo 'npm error syscall getaddrinfo' >&2\n"
       "echo 'npm error network request to https://registry.npmjs.org/puppeteer-core failed, reason: "
       "getaddrinfo ENOTFOUND registry.npmjs.org' >&2\n"
       "echo \"npm error A complete log of this run can be found in: $HOME/.npm/_logs/x.log\" >&2\n"
       "exit 1");
  const ScriptRun r = bash("source scripts/common.sh\ninstall_test_driver\necho not-reached\n");
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("not-reached"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("FAILED: Installing the browser tests' driver"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("getaddrinfo ENOTFOUND registry.npmjs.org"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("The whole output is in " + (logs() / "npm.log").string()), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("The npm registry could not be reached (https://registry.npmjs.org/)"), std::string::npos)
      << r.out;
  EXPECT_NE(plat::testing::readBytes(logs() / "npm.log").find("npm error code ENOTFOUND"), std::string::npos);
}

TEST_F(SetupScripts, AStepStopsAtItsFirstFailingCommandAndSaysSoInOneLine) {
  const ScriptRun r = bash(
      "source scripts/common.sh\n"
      "fine() { echo quiet; }\n"
      "broken() { echo first; false; echo after-the-failure; }\n"
      "step 'A step that works' \"$logs/fine.log\" fine\n"
      "step 'A step that breaks' \"$logs/broken.log\" broken\n"
      "echo not-reached\n");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("A step that works ... done in "), std::string::npos) << r.out;
  // the tools' output stays in the log of a step that works
  EXPECT_EQ(r.out.find("quiet"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("FAILED: A step that breaks"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("first"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("after-the-failure"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("not-reached"), std::string::npos) << r.out;
}

// ctest's own words for a run where one test of three fails
constexpr const char* kCtestLog =
    "Test project /x/build\n"
    "    Start 1: Fine.One\n"
    "    Start 2: Broken.Two\n"
    "1/3 Test #1: Fine.One ...........................   Passed    0.01 sec\n"
    "2/3 Test #2: Broken.Two .........................***Failed    0.02 sec\n"
    "[ RUN      ] Broken.Two\n"
    "tests/x/BrokenTest.cpp:12: Failure\n"
    "Expected equality of these values: 2 and 3\n"
    "[  FAILED  ] Broken.Two\n"
    "    Start 3: Skipped.Three\n"
    "3/3 Test #3: Skipped.Three ......................***Skipped   0.00 sec\n"
    "skipped for a reason\n"
    "\n"
    "67% tests passed, 1 tests failed out of 3\n"
    "\n"
    "Total Test time (real) =   0.05 sec\n"
    "\n"
    "The following tests FAILED:\n"
    "\t  2 - Broken.Two (Failed)\n"
    "Errors while running CTest\n";

TEST_F(SetupScripts, AFailingTestsOutputIsShownAndThePassingOnesAreNot) {
  std::ofstream(logs() / "test.log") << kCtestLog;
  std::ofstream(logs() / "test.log.time") << "5\n";
  const ScriptRun failed = bash("source scripts/common.sh\nreport_tests 'The suite' build \"$logs/test.log\" 8\n");
  EXPECT_EQ(failed.status, 1) << failed.out;
  EXPECT_NE(failed.out.find("FAILED: The suite, after 5 s: 67% tests passed, 1 tests failed out of 3"),
            std::string::npos)
      << failed.out;
  EXPECT_NE(failed.out.find("Expected equality of these values: 2 and 3"), std::string::npos) << failed.out;
  EXPECT_NE(failed.out.find("2 - Broken.Two (Failed)"), std::string::npos) << failed.out;
  EXPECT_EQ(failed.out.find("Fine.One"), std::string::npos) << failed.out;
  EXPECT_EQ(failed.out.find("skipped for a reason"), std::string::npos) << failed.out;

  const ScriptRun passed = bash("source scripts/common.sh\nreport_tests 'The suite' build \"$logs/test.log\" 0\n");
  EXPECT_EQ(passed.status, 0) << passed.out;
  EXPECT_EQ(passed.out, "The suite: 67% tests passed, 1 tests failed out of 3, in 5 s\n");
}

}  // namespace
