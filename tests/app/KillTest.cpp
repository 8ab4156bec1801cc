// The real game never loses a record to a kill or a power cut while it saves as
// fast as a script can make it.
//
// The saver is a scenario script (no hidden option): it repeats `set` three fields,
// `save`, `print record.gold`, about 15 us a save with nothing else in between, and
// `print` writes its line out at once, so the driver knows which save completed last.
//
// Kills: each round SIGKILLs the saver somewhere in that loop and launches the game
// again to `print store.json`, what it read back before its first frame: a whole
// record, equal to the last save that completed or to the one in flight. Every tenth
// round starts from an empty data folder, so kills also land on the first saves,
// which make the file and grow it. 200 rounds here;
//   PI_KILL_ROUNDS=1000 build/pi_tests --gtest_filter=GameKillTest.EveryKill*
// runs more.
//
// The games the test starts end only by its SIGKILL: a polite signal from outside (a
// stray kill of a pid that came round again) is held back, as a game killed politely
// mid-script would fail the round for a reason that is not the store's.
//
// Power cuts (as root, where loop devices and mkfs.ext4 exist; skipped with the
// reason elsewhere): the data folder is on an ext4 file system of its own, on a loop
// device over an image in memory. A cut kills the saver and copies the image as the
// device holds it, without what sits in the page cache, the way a disk is left when
// the power goes; the copy is mounted (the journal replays) and the game launched on
// it. It must read back a whole record, no newer than the save in flight and no
// older than one reported 1.5 s before the cut (the store syncs once a second). The
// next round plays on from that disk. The cut falls between two of the device's
// writes, never inside one.
//
// A save that outgrows the file, or finds it of an unsound size, writes a whole new
// file and renames it over the old one. After round 0 (which makes the file) every
// round first pads prefs.dat by a page, so that the next game's one save rewrites
// it; that game quits, and the power is cut just after: a clean quit has nothing
// left to sync after such a save (and the next saves, whose syncs would cover the
// new file too, never come), so the rewritten file is whole after the cut only if
// the store synced it before the rename. The next saver must start from exactly
// that record. 10 rounds here;
//   PI_POWER_CUT_ROUNDS=200 build/pi_tests --gtest_filter=GameKillTest.PowerCut*
// runs more.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/UserInfo.h"
#include "tests/support/GameProcess.h"
#include "tests/support/OwnMounts.h"

namespace {

namespace fs = std::filesystem;
using testsupport::GameProcess;

int roundsFromEnv(const char* name, int fallback) {
  const char* v = std::getenv(name);
  const int n = v != nullptr ? std::atoi(v) : 0;
  return n > 0 ? n : fallback;
}

// What save k sets: a number, another, and a name whose length goes up and down (up
// to `pad` bytes past the rest of the record, so the file must grow to hold it).
std::string nameOf(int k, int pad) {
  return "저장" + std::to_string(k) + "-" + std::string(static_cast<std::size_t>(k * 37 % pad), 'x');
}

// `opening` first (a start, the save the loop builds on, its `print store.json`),
// then the saves; with `pad` 0 they leave the name as it was.
std::string saverScript(const std::string& opening, int saves, int pad) {
  std::string s = opening;
  for (int k = 1; k <= saves; ++k) {
    s += "set record.gold " + std::to_string(k) + "\nset record.stone " + std::to_string(3 * k) + "\n";
    if (pad > 0) s += "set record.userName \"" + nameOf(k, pad) + "\"\n";
    s += "save\nprint record.gold\n";
  }
  return s;
}

userInfo savedAt(const userInfo& baseline, int k, int pad) {
  userInfo u = baseline;
  u.gold = k;
  u.stone = 3 * k;
  if (pad > 0) u.userName = nameOf(k, pad);
  return u;
}

// A record as `print store.json` shows it: a JSON string holding the record's text.
std::optional<userInfo> recordFromLine(const std::string& line, std::string* why) {
  const auto quoted = nlohmann::json::parse(line, nullptr, false);
  if (!quoted.is_string()) {
    *why = "no stored record: " + line.substr(0, 200);
    return std::nullopt;
  }
  UserInfoParse p = parseUserInfo(quoted.get<std::string>());
  if (!p.record) {
    *why = "the stored record cannot be read: " + p.error;
  } else if (!p.notes.empty()) {
    // The game wrote every field: a note means a text that is not the game's.
    *why = "the stored record was read leniently: " + p.notes[0];
    return std::nullopt;
  }
  return p.record;
}

std::string describe(const userInfo& u) {
  return "gold " + std::to_string(u.gold) + ", stone " + std::to_string(u.stone) + ", name of " +
         std::to_string(u.userName.size()) + " bytes";
}

class GameKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pi-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(GameKillTest, EveryKillLeavesTheLastCompletedSaveOrTheOneInFlight) {
  const int rounds = roundsFromEnv("PI_KILL_ROUNDS", 200);
  // About 0.3 s of saving; the kill comes within the first 40 ms of it.
  constexpr int kPad = 1500;
  const fs::path saver = dir_ / "saver.txt";
  std::ofstream(saver) << saverScript("wait 0.5\nsave\nprint store.json\n", 20000, kPad);
  const fs::path check = dir_ / "check.txt";
  std::ofstream(check) << "print store.json\n";
  const fs::path data = dir_ / "data";

  std::mt19937 rng(20240607);
  int inFlight = 0, fresh = 0;
  long savesSeen = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round % 10 == 0) {
      fs::remove_all(data);
      ++fresh;
    }
    GameProcess game(saver, data, dir_ / "saver-err.txt");
    ASSERT_TRUE(game.waitForLines(1, std::chrono::seconds(30))) << "the saver never came to its saves\n"
                                                               << game.errors();
    game.pumpFor(std::chrono::microseconds(rng() % 40000));
    ASSERT_TRUE(game.kill()) << "the saver ended before the kill\n" << game.errors();

    const std::vector<std::string> lines = game.lines();
    std::string why;
    const auto baseline = recordFromLine(lines[0], &why);
    ASSERT_TRUE(baseline) << "the record the saver started from: " << why;
    // Lines 1..r: the saves that completed, in order; a cut-off last line is no report.
    const int completed = static_cast<int>(lines.size()) - 1;
    for (int k = 1; k <= completed; ++k) ASSERT_EQ(lines[static_cast<std::size_t>(k)], std::to_string(k));
    savesSeen += completed;

    GameProcess relaunch(check, data, dir_ / "check-err.txt");
    ASSERT_EQ(relaunch.wait(std::chrono::seconds(30)), 0) << relaunch.errors();
    ASSERT_FALSE(relaunch.lines().empty());
    const auto back = recordFromLine(relaunch.lines()[0], &why);
    ASSERT_TRUE(back) << why << "\nafter " << completed << " completed saves\n" << relaunch.errors();
    const userInfo last = completed == 0 ? *baseline : savedAt(*baseline, completed, kPad);
    const userInfo next = savedAt(*baseline, completed + 1, kPad);
    if (*back == next) {
      ++inFlight;
    } else {
      EXPECT_EQ(*back, last) << "read back " << describe(*back) << "; the last completed save has "
                             << describe(last) << "\n"
                             << relaunch.errors();
    }
    if (HasFailure()) return;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("rounds", rounds);
  RecordProperty("kills_with_the_save_in_flight", inFlight);
  std::printf("game kill test: %d rounds (%d from an empty folder), %ld saves completed before the kills, "
              "%d relaunches read the save in flight, %.1f s\n",
              rounds, fresh, savesSeen, inFlight, seconds);
}

// ---- power cuts -------------------------------------------------------------------

// An ext4 image mounted through a loop device; the device goes when it is unmounted
// and closed (autoclear), or when the process ends.
class LoopDisk {
 public:
  ~LoopDisk() { unmount(); }
  // Empty on success, else why the machine allows no such disk.
  std::string mount(const fs::path& image, const fs::path& at) {
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0) return std::string("no /dev/loop-control: ") + std::strerror(errno);
    const int file = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    std::string why = file < 0 ? std::string("cannot open the image: ") + std::strerror(errno) : "";
    // Another process may take the free device first: ask again.
    for (int attempt = 0; why.empty() && device_ < 0 && attempt < 20; ++attempt) {
      const int n = ::ioctl(control, LOOP_CTL_GET_FREE);
      if (n < 0) {
        why = std::string("no free loop device: ") + std::strerror(errno);
        break;
      }
      const std::string name = "/dev/loop" + std::to_string(n);
      const int dev = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
      if (dev < 0) {
        why = "cannot open " + name + ": " + std::strerror(errno);
        break;
      }
      if (::ioctl(dev, LOOP_SET_FD, file) != 0) {
        const int err = errno;
        ::close(dev);
        if (err == EBUSY) continue;
        why = std::string("cannot attach the image: ") + std::strerror(err);
        break;
      }
      loop_info64 info{};
      info.lo_flags = LO_FLAGS_AUTOCLEAR;
      ::ioctl(dev, LOOP_SET_STATUS64, &info);
      device_ = dev;
      name_ = name;
    }
    if (file >= 0) ::close(file);
    ::close(control);
    if (why.empty() && device_ < 0) why = "every loop device stayed busy";
    if (!why.empty()) return why;
    // No lazy initialisation and rare timed commits: nothing writes to the device on
    // its own while a cut is copied.
    // Nor does ext4 start writing a file out when it is renamed over another (its
    // guess at a replace by rename): only the store's own syncs make bytes durable.
    if (::mount(name_.c_str(), at.c_str(), "ext4", 0, "commit=60,noinit_itable,noauto_da_alloc") != 0) {
      why = "cannot mount ext4 from " + name_ + ": " + std::strerror(errno);
      unmount();
      return why;
    }
    at_ = at;
    return {};
  }
  void unmount() {
    if (!at_.empty()) ::umount2(at_.c_str(), 0);
    at_.clear();
    if (device_ >= 0) ::close(device_);
    device_ = -1;
  }

 private:
  int device_ = -1;
  std::string name_;
  fs::path at_;
};

// The image as the device holds it now: what the file system has not written out
// yet is not in it. Blocks of zeros stay holes, so two images fit a small /dev/shm.
std::string copyImage(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::string why = in < 0 || out < 0 ? std::string("cannot open the disk images: ") + std::strerror(errno) : "";
  static char block[1 << 16];
  static const char zeros[1 << 16] = {};
  off_t at = 0;
  for (ssize_t n; why.empty() && (n = ::pread(in, block, sizeof block, at)) != 0; at += n) {
    if (n < 0) {
      why = std::string("cannot read the disk image: ") + std::strerror(errno);
    } else if (std::memcmp(block, zeros, static_cast<std::size_t>(n)) != 0 &&
               ::pwrite(out, block, static_cast<std::size_t>(n), at) != n) {
      why = std::string("cannot write the copy of the disk: ") + std::strerror(errno);
    }
  }
  if (why.empty() && ::ftruncate(out, at) != 0) why = std::string("cannot size the copy: ") + std::strerror(errno);
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
  return why;
}

// Makes the file one page longer than its slots (the game then rewrites it whole).
std::string padByAPage(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  static const char page[4096] = {};
  std::string why = fd < 0 ? "cannot open " + file.string() + " to pad it: " + std::strerror(errno) : "";
  if (why.empty() && ::write(fd, page, sizeof page) != static_cast<ssize_t>(sizeof page))
    why = "cannot pad " + file.string() + ": " + std::strerror(errno);
  if (fd >= 0) ::close(fd);
  return why;
}

struct PowerCutReport {
  std::string failure;  // empty when every round held
  int rounds = 0;
  int rewritesCut = 0;        // cuts just after a game rewrote the file and quit
  int durabilityChecked = 0;  // cuts late enough for a save to have been synced
  int savesLostMost = 0;      // completed saves a cut took back, at most
  long savesLost = 0;
  [[nodiscard]] std::string text() const {
    return failure.empty() ? "OK " + std::to_string(rounds) + " " + std::to_string(durabilityChecked) + " " +
                                 std::to_string(savesLostMost) + " " + std::to_string(savesLost) + " " +
                                 std::to_string(rewritesCut)
                           : "FAIL " + failure;
  }
};

// Runs in a mount namespace of its own (see inOwnMounts): the disk, the saver, the
// cuts and the relaunches. "SKIP why" when the machine has no such disk to give.
std::string powerCutRounds(const fs::path& work, const fs::path& saver, const fs::path& rewriter,
                           const fs::path& check, int rounds, std::uint32_t seed) {
  using Clock = GameProcess::Clock;
  fs::path images[2] = {work / "disk-a.img", work / "disk-b.img"};
  { std::ofstream(images[0], std::ios::binary); }
  fs::resize_file(images[0], 16u << 20);
  const std::string mkfs = "mkfs.ext4 -q -F -b 4096 -E nodiscard,lazy_itable_init=0,lazy_journal_init=0 " +
                           images[0].string() + " >/dev/null 2>&1";
  if (std::system(mkfs.c_str()) != 0) return "SKIP mkfs.ext4 cannot make a file system here";
  const fs::path mnt = work / "mnt";
  fs::create_directories(mnt);
  LoopDisk disk;
  if (auto why = disk.mount(images[0], mnt); !why.empty()) return "SKIP " + why;
  const fs::path data = mnt / "data";

  std::mt19937 rng(seed);
  PowerCutReport report;
  std::string readBack = "missing";  // what the last relaunch read
  int current = 0;
  // The power goes: the disk as the device holds it now is what the next game finds.
  const auto cutPower = [&]() -> std::string {
    const int other = 1 - current;
    if (auto why = copyImage(images[current], images[other]); !why.empty()) return why;
    disk.unmount();
    if (auto why = disk.mount(images[other], mnt); !why.empty()) return "after the cut, " + why;
    current = other;
    return {};
  };
  for (int round = 0; round < rounds; ++round) {
    const std::string at = "round " + std::to_string(round) + ": ";
    // Set when this round's cut came after a game rewrote the file and quit.
    bool afterRewrite = false;
    if (round > 0) {
      if (auto why = padByAPage(data / "prefs.dat"); !why.empty()) return "FAIL " + at + why;
      struct stat padded {};
      ::stat((data / "prefs.dat").c_str(), &padded);
      GameProcess rewrite(rewriter, data, work / "rewriter-err.txt");
      if (rewrite.wait(std::chrono::seconds(30)) != 0 || rewrite.lines().size() != 1)
        return "FAIL " + at + "the game that rewrites the file did not run to its end\n" + rewrite.errors();
      // A new file took the name: the save did rewrite it, so the cut tests that.
      struct stat after {};
      if (::stat((data / "prefs.dat").c_str(), &after) != 0 || after.st_ino == padded.st_ino)
        return "FAIL " + at + "the save did not rewrite the padded file\n" + rewrite.errors();
      if (auto why = cutPower(); !why.empty()) return "FAIL " + at + why;
      // It quit after its save: nothing of it may be lost.
      readBack = rewrite.lines()[0];
      afterRewrite = true;
      ++report.rewritesCut;
    }
    GameProcess game(saver, data, work / "saver-err.txt");
    if (!game.waitForLines(2, std::chrono::seconds(30)))
      return "FAIL " + at + "the saver never came to its saves\n" + game.errors();
    // Half the cuts come early, half after the store's once-a-second sync has had
    // time to run, so that losing a synced save would show.
    const auto delay = std::chrono::milliseconds(round % 2 == 0 ? rng() % 500 : 1600 + rng() % 600);
    game.pumpFor(delay);
    const auto cut = Clock::now();
    if (!game.kill()) return "FAIL " + at + "the saver ended before the cut\n" + game.errors();
    if (auto why = cutPower(); !why.empty()) return "FAIL " + at + why;

    const std::vector<std::string> lines = game.lines();
    if (lines[0] != readBack) {
      if (!afterRewrite) return "FAIL " + at + "the saver started from another record than the relaunch read";
      std::string seen;
      const auto found = lines[0] == "missing" ? std::nullopt : recordFromLine(lines[0], &seen);
      return "FAIL " + at + "a game rewrote the file, quit, and the power went: the next game read " +
             (found ? describe(*found) : lines[0] == "missing" ? std::string("no record") : seen) +
             " instead of that save\n" + game.errors();
    }
    // The records this round may have left: what it started from, its first save,
    // then save k as line k + 1.
    std::vector<std::optional<userInfo>> saved;
    std::string why;
    saved.push_back(lines[0] == "missing" ? std::nullopt : recordFromLine(lines[0], &why));
    const auto baseline = recordFromLine(lines[1], &why);
    if (!baseline) return "FAIL " + at + "the saver's first save: " + why;
    saved.push_back(baseline);
    const int completed = static_cast<int>(lines.size()) - 2;
    for (int k = 1; k <= completed + 1; ++k) saved.push_back(savedAt(*baseline, k, 0));
    // Reported 1.5 s before the cut: synced since, so it must survive.
    const std::size_t reported = game.linesReadBy(cut - std::chrono::milliseconds(1500));
    const int oldest = reported == 0 ? 0 : static_cast<int>(reported) - 1;
    if (oldest > 0) ++report.durabilityChecked;

    GameProcess relaunch(check, data, work / "check-err.txt");
    if (relaunch.wait(std::chrono::seconds(30)) != 0 || relaunch.lines().empty())
      return "FAIL " + at + "the relaunch did not run\n" + relaunch.errors();
    readBack = relaunch.lines()[0];
    std::optional<userInfo> back;
    if (readBack != "missing") {
      back = recordFromLine(readBack, &why);
      if (!back) return "FAIL " + at + why + "\n" + relaunch.errors();
    }
    int found = -1;
    for (int j = static_cast<int>(saved.size()) - 1; j >= 0 && found < 0; --j)
      if (saved[static_cast<std::size_t>(j)] == back) found = j;
    if (found < 0)
      return "FAIL " + at + "the relaunch read a record this run never saved (" +
             (back ? describe(*back) : std::string("none")) + ")\n" + relaunch.errors();
    if (found < oldest)
      return "FAIL " + at + "the relaunch read save " + std::to_string(found - 1) + ", but save " +
             std::to_string(oldest - 1) + " was reported 1.5 s before the cut\n" + relaunch.errors();
    const int lost = std::max(0, completed + 1 - found);
    report.savesLost += lost;
    report.savesLostMost = std::max(report.savesLostMost, lost);
    ++report.rounds;
  }
  return report.text();
}

TEST_F(GameKillTest, PowerCutsLeaveAWholeRecordNoOlderThanTheLastSync) {
  if (::geteuid() != 0) GTEST_SKIP() << "power cuts need root for a loop device; not root here";
  if (!fs::exists("/dev/loop-control")) GTEST_SKIP() << "power cuts need loop devices; this machine has none";
  const int rounds = roundsFromEnv("PI_POWER_CUT_ROUNDS", 10);
  // A record of 16 KB (a long name set once) takes about 40 us a save: more than two
  // seconds of saves, whichever cut comes.
  const fs::path saver = dir_ / "saver.txt";
  std::ofstream(saver) << saverScript("print store.json\nset record.userName \"" + std::string(16000, 'x') +
                                          "\"\nsave\nprint store.json\n",
                                      60000, 0);
  // Its one save rewrites the padded file.
  const fs::path rewriter = dir_ / "rewriter.txt";
  std::ofstream(rewriter) << "set record.gold 7000000\nsave\nprint store.json\n";
  const fs::path check = dir_ / "check.txt";
  std::ofstream(check) << "print store.json\n";
  // The images live in memory where there is room, so that the device's own
  // flushes cost nothing.
  std::error_code ec;
  const bool roomInMemory = fs::space("/dev/shm", ec).available >= (64u << 20) && !ec;
  const fs::path work = (roomInMemory ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                        ("pi-power-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  const auto start = std::chrono::steady_clock::now();
  std::string refused;
  const auto out = plat::testing::inOwnMounts(
      [&] { return powerCutRounds(work, saver, rewriter, check, rounds, 20240611); }, &refused);
  fs::remove_all(work);
  if (!out) GTEST_SKIP() << "power cuts need a mount namespace: " << refused;
  if (out->rfind("SKIP ", 0) == 0) GTEST_SKIP() << "power cuts need an ext4 disk on a loop device: " << out->substr(5);
  ASSERT_EQ(out->rfind("OK ", 0), 0u) << *out;
  int done = 0, checked = 0, most = 0, rewrites = 0;
  long lost = 0;
  std::sscanf(out->c_str(), "OK %d %d %d %ld %d", &done, &checked, &most, &lost, &rewrites);
  EXPECT_EQ(done, rounds);
  EXPECT_EQ(rewrites, rounds - 1);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("power_cuts", done);
  std::printf("power-cut test: %d cuts of a saver, %d late enough to need a synced save, completed saves lost to "
              "a cut: %.0f on average, %d at most; %d cuts after a game rewrote the file and quit, none lost; "
              "no record torn; %.1f s\n",
              done, checked, done > 0 ? static_cast<double>(lost) / done : 0.0, most, rewrites, seconds);
}

}  // namespace
