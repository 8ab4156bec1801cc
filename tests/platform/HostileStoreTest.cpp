// The preference store against whatever can sit under its name: random, empty, huge
// or truncated bytes, a folder, a FIFO, links to each. Every case opens at once
// (nothing blocks), ends in a stated outcome, never loses a readable record, and the
// next launch reads what the game saved, unless the file is one the game must not
// write (then the record it held is still there).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "engine/Log.h"
#include "platform/FileStore.h"
#include "platform/Paths.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using plat::FileStore;
using plat::StoreLoad;

constexpr plat::FileStoreOptions kNoSyncThread{false, std::chrono::milliseconds(0)};

using plat::testing::readBytes;
using plat::testing::writeBytes;

std::string loadName(StoreLoad l) {
  switch (l) {
    case StoreLoad::Fresh: return "fresh";
    case StoreLoad::Loaded: return "loaded";
    case StoreLoad::Recovered: return "recovered";
    case StoreLoad::Corrupt: return "set-aside";
    case StoreLoad::Unreadable: return "unreadable";
  }
  return "?";
}

TEST(HostileStore, WhateverSitsUnderTheNameOpensAtOnceAndEndsInAStatedOutcome) {
  plat::testing::TempFolder dir;
  const std::filesystem::path file = dir / "prefs.dat";
  const std::filesystem::path good = dir / "good.dat";
  {
    FileStore store(good, kNoSyncThread);
    store.setString("json", "the player's record");
    store.flush();
    store.setString("json", "the player's record, later");
    store.flush();
  }
  const std::string goodBytes = readBytes(good);
  std::mt19937 rng(3);
  auto noise = [&](std::size_t n) {
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
  };
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* opened;  // loadResult, writable or not, the record read
  };
  const Case cases[] = {
      {"random bytes, 1 byte", [&] { writeBytes(file, noise(1)); }, "set-aside writable (none)"},
      {"random bytes, four pages", [&] { writeBytes(file, noise(4 * FileStore::kPageBytes)); },
       "set-aside writable (none)"},
      {"empty", [&] { writeBytes(file, ""); }, "set-aside writable (none)"},
      {"huge (sparse, past four largest slots)",
       [&] {
         writeBytes(file, "");
         std::filesystem::resize_file(file, std::uint64_t{4} * FileStore::kMaxSlotBytes + 1);
       },
       "set-aside writable (none)"},
      {"truncated inside the first slot", [&] { writeBytes(file, goodBytes.substr(0, 40)); },
       "set-aside writable (none)"},
      {"truncated after the first slot", [&] { writeBytes(file, goodBytes.substr(0, FileStore::kPageBytes + 10)); },
       "recovered writable the player's record"},
      {"a folder", [&] { std::filesystem::create_directory(file); }, "set-aside writable (none)"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "set-aside writable (none)"},
      {"a link to a FIFO",
       [&] {
         ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
         std::filesystem::create_symlink(dir / "pipe", file);
       },
       "set-aside writable (none)"},
      {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file); },
       "set-aside writable (none)"},
      {"a dangling link", [&] { std::filesystem::create_symlink(dir / "nowhere", file); },
       "set-aside writable (none)"},
      {"a link to a good store", [&] { std::filesystem::create_symlink(good, file); },
       "loaded read-only the player's record, later"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(file);
    std::filesystem::remove_all(dir / "pipe");
    for (auto& kept : plat::keptAside(file, "bad")) std::filesystem::remove_all(kept);
    c.plant();
    eng::LogCapture log;
    bool writable = true;
    {
      FileStore store(file, kNoSyncThread);
      writable = store.writable();
      EXPECT_EQ(loadName(store.loadResult()) + (writable ? " writable " : " read-only ") +
                    store.getString("json").value_or("(none)"),
                c.opened);
      EXPECT_FALSE(log.lines().empty()) << "an outcome other than a plain load is said";
      store.setString("json", "saved after");
      store.flush();
    }
    FileStore again(file, kNoSyncThread);
    EXPECT_EQ(again.getString("json"), writable ? "saved after" : "the player's record, later");
    // What was set aside still holds its bytes (a link is kept as the link).
    for (auto& kept : plat::keptAside(file, "bad")) EXPECT_TRUE(std::filesystem::is_symlink(kept) ||
                                                                std::filesystem::exists(kept));
    EXPECT_EQ(readBytes(good), goodBytes);
  }
}

}  // namespace
