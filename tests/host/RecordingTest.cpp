// Recordings of play: a scripted run recorded on a real host is replayed on another
// host in another data folder from the file alone (its services answering from it)
// and ends in the same state; the script made from it does too; every cut and every
// flipped byte of a recording is refused with its reason, and so is one of another
// build or other tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "headless/RecordingScript.h"
#include "headless/Scenario.h"
#include "host/GameHost.h"
#include "host/Recorder.h"
#include "host/RecordingFile.h"
#include "host/Replay.h"
#include "host/StateDump.h"
#include "platform/LocalGamesService.h"

namespace {

namespace fs = std::filesystem;

fs::path freshDir(const std::string& name) {
  static int n = 0;
  auto d = fs::temp_directory_path() / ("pi-recording-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + "-" + name);
  fs::remove_all(d);
  return d;
}

// A scenario of the suite up to its first relaunch (a recording covers one launch).
std::string scenarioUpToRelaunch(const std::string& file) {
  std::ifstream in(std::string(PI_SOURCE_DIR) + "/scenarios/" + file);
  std::string text, line;
  while (std::getline(in, line)) {
    if (line.rfind("relaunch", 0) == 0) break;
    text += line + "\n";
  }
  return text;
}

struct Recorded {
  std::string bytes;
  uint64_t hashBeforeClose = 0;
  std::string error;
};

Recorded record(const std::string& script, uint64_t seed, std::function<int(std::string_view)> storeFaults = {},
                std::function<int(std::string_view)> profileFaults = {}) {
  Recorded r;
  const fs::path dir = freshDir("rec");
  {
    HostOptions o;
    o.dataDir = dir;
    o.seed = seed;
    o.logFile = false;
    o.recordFps = 60;
    o.storeFaults = std::move(storeFaults);
    o.recorder = std::make_shared<host::Recorder>([&r](std::string_view b) {
      r.bytes.append(b);
      return true;
    });
    GameHost game(o);
    if (profileFaults) {
      auto* local = dynamic_cast<plat::LocalGamesService*>(&game.games());
      if (local == nullptr) {
        r.error = "no local games service to fail the profile of";
        return r;
      }
      local->setFileFaults(std::move(profileFaults));
    }
    game.boot();
    std::ostringstream out, err;
    scenario::Runner runner(game, 60, out, err);
    std::istringstream in(script);
    if (runner.run(in, "recorded") != scenario::Exit::Ok) r.error = err.str();
    r.hashBeforeClose = host::stateHash(game.world());
  }
  fs::remove_all(dir);
  return r;
}

struct Replayed {
  uint64_t hash = 0;
  uint64_t frames = 0;
  std::string divergence;
  scenario::ScriptEnding ending;
};

Replayed replay(const host::rec::Recording& rec) {
  Replayed out;
  const fs::path dir = freshDir("replay");
  {
    HostOptions o;
    o.dataDir = dir;
    o.seed = rec.header.seed;
    auto r = std::make_shared<host::Replay>(rec);
    o.replay = r;
    GameHost game(o);
    game.boot();
    while (r->step(game)) {
    }
    out.hash = host::stateHash(game.world());
    out.frames = r->framesRun();
    out.divergence = r->divergence();
    out.ending = {game.world().frameCount(), game.world().sceneName()};
  }
  fs::remove_all(dir);
  return out;
}

// What each run exercises: the cloud's three steps with the bytes of a record,
// a failed sign-in, the leaderboard and the browser, the video overlay's answers,
// touches and the wheel on the canvas, a full disk under the store, a profile that
// cannot be written.
struct Case {
  const char* name;
  std::string script;
  std::function<int(std::string_view)> storeFaults;
  host::rec::Item::Kind mustHold = host::rec::Item::Kind::Frame;
  std::function<int(std::string_view)> profileFaults = {};
};

std::vector<Case> cases() {
  return {
      {"cloud", scenarioUpToRelaunch("cloud_roundtrip.txt"), {}, host::rec::Item::Kind::CloudRead},
      {"signin fail", scenarioUpToRelaunch("startup_signin_fail.txt"), {}, host::rec::Item::Kind::SignIn},
      {"settings", scenarioUpToRelaunch("settings_panels.txt"), {}, host::rec::Item::Kind::Scores},
      {"ads", scenarioUpToRelaunch("ads_close_early.txt"), {}, host::rec::Item::Kind::Video},
      {"full disk", "wait 1\nset record.gold 5\nsave\nwait 1\nexpect active(storeNoticePanel) == true\n",
       [](std::string_view step) { return step != "open" ? ENOSPC : 0; }, host::rec::Item::Kind::StoreProblem},
      {"profile cannot be written", "wait 1\nexpect active(storeNoticePanel) == true\n", {},
       host::rec::Item::Kind::GamesProblem,
       [](std::string_view step) { return step == "write profile" ? ENOSPC : 0; }},
      {"touches",
       "wait 0.1\nset record.tutorial 4\nwait 1.3\nclick introPages[0]\nclick introPages[1]\nclick introPages[2]\n"
       "wait-until scene == Game 3\nwait 0.1\ntouch down 640 650\nstep 0.0123 40\ntouch move 600 640\n"
       "touch up 600 640\nscroll 640 360 -60\npause\nwait 1\nresume\nback\nwait 0.5\nset record.gold 12345\n",
       {}, host::rec::Item::Kind::Input},
  };
}

TEST(Recording, AReplayFromTheFileAloneEndsInTheRecordedStateAndSoDoesItsScript) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Recorded r = record(c.script, 11, c.storeFaults, c.profileFaults);
    ASSERT_TRUE(r.error.empty()) << r.error;
    std::string why;
    const auto rec = host::rec::decode(std::span(reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size()), &why);
    ASSERT_TRUE(rec) << why;
    EXPECT_TRUE(std::any_of(rec->items.begin(), rec->items.end(),
                            [&](const host::rec::Item& it) { return it.kind == c.mustHold; }));
    EXPECT_EQ(rec->end.stateHash, r.hashBeforeClose);
    const Replayed p = replay(*rec);
    EXPECT_EQ(p.divergence, "");
    EXPECT_EQ(p.frames, rec->end.frames);
    EXPECT_EQ(host::hashText(p.hash), host::hashText(rec->end.stateHash));

    // the script plays the same run on this machine's own host, its outside told;
    // recorded in turn, that run replays to the same state again
    const std::string script = scenario::scriptOfRecording(*rec, c.name, p.ending);
    const Recorded again = record(script, rec->header.seed);
    EXPECT_EQ(again.error, "") << script.substr(0, 4000);
    EXPECT_EQ(host::hashText(again.hashBeforeClose), host::hashText(rec->end.stateHash));
    const auto rec2 = host::rec::decode(std::span(reinterpret_cast<const uint8_t*>(again.bytes.data()), again.bytes.size()), &why);
    ASSERT_TRUE(rec2) << why;
    const Replayed p2 = replay(*rec2);
    EXPECT_EQ(p2.divergence, "");
    EXPECT_EQ(host::hashText(p2.hash), host::hashText(rec->end.stateHash));
  }
}

TEST(Recording, ARunWithOtherAnswersEndsElsewhereOrSaysWhereItLeftTheRecording) {
  // the hash is no constant: a load that fails instead of bringing the record back
  // ends in another state; a video event the local network does not tell again is
  // named (the overlay runs in the world and is checked, not fed)
  struct Spoil {
    const char* name;
    const char* script;
    host::rec::Item::Kind kind;
    std::function<void(host::rec::Item&)> change;
    bool sameHash;
    const char* says;
  };
  const std::vector<Spoil> spoils{
      {"a failed cloud read", "cloud_roundtrip.txt", host::rec::Item::Kind::CloudRead,
       [](host::rec::Item& it) { it.status = static_cast<uint8_t>(plat::SavedGameStatus::IoError); }, false, ""},
      {"another video event", "ads_close_early.txt", host::rec::Item::Kind::Video,
       [](host::rec::Item& it) { it.text = "rewarded failed to load"; }, true,
       "the video services told rewarded loaded; the recording has rewarded failed to load"},
  };
  for (const Spoil& sp : spoils) {
    SCOPED_TRACE(sp.name);
    const Recorded r = record(scenarioUpToRelaunch(sp.script), 11);
    ASSERT_TRUE(r.error.empty()) << r.error;
    std::string why;
    auto rec = host::rec::decode(std::span(reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size()), &why);
    ASSERT_TRUE(rec) << why;
    auto it = std::find_if(rec->items.begin(), rec->items.end(), [&](const host::rec::Item& i) { return i.kind == sp.kind; });
    ASSERT_NE(it, rec->items.end());
    sp.change(*it);
    const Replayed p = replay(*rec);
    EXPECT_EQ(p.hash == rec->end.stateHash, sp.sameHash);
    EXPECT_NE(p.divergence.find(sp.says), std::string::npos) << p.divergence;
  }
}

// A small recording: a header with a table and a stored record, frames, inputs of
// every shape and answers of every kind.
host::rec::Recording sample() {
  using host::rec::Item;
  host::rec::Recording r;
  r.header.build = "1.0.0+abc";
  r.header.seed = 42;
  r.header.fps = 60;
  r.header.tables = {{"xml_boss", "built-in", 0x1234}};
  r.header.store = {{"json", std::string("{\"gold\":5}"), std::nullopt}};
  auto frames = [&](float dt, uint32_t n) {
    Item it;
    it.kind = Item::Kind::Frame;
    it.dt = dt;
    it.repeat = n;
    r.items.push_back(it);
  };
  auto input = [&](eng::InputEvent e) {
    Item it;
    it.kind = Item::Kind::Input;
    it.input = std::move(e);
    r.items.push_back(it);
  };
  frames(1.0f / 60.0f, 3);
  input({eng::InputEvent::Kind::PointerDown, {10, 20}});
  input({eng::InputEvent::Kind::Scroll, {1, 2}, -60});
  input({eng::InputEvent::Kind::Set, {}, 0, "record.gold", "7"});
  Item signIn;
  signIn.kind = Item::Kind::SignIn;
  signIn.ok = true;
  signIn.status = 1;
  signIn.text = "local-1";
  r.items.push_back(signIn);
  Item read;
  read.kind = Item::Kind::CloudRead;
  read.bytes = {1, 2, 3};
  r.items.push_back(read);
  Item board;
  board.kind = Item::Kind::Scores;
  board.text = "b";
  board.entries = {{1, "p", "n", 9, 100}};
  r.items.push_back(board);
  Item video;
  video.kind = Item::Kind::Video;
  video.text = "placement finished";
  r.items.push_back(video);
  frames(0.0171f, 1);
  r.end = {4, 0xfeedull};
  return r;
}

std::optional<host::rec::Recording> decodeText(const std::string& bytes, std::string* why) {
  return host::rec::decode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), why);
}

TEST(Recording, TheFileKeepsEverythingItWasGiven) {
  const host::rec::Recording r = sample();
  std::string why;
  const auto back = decodeText(host::rec::encode(r), &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->header.build, r.header.build);
  EXPECT_EQ(back->header.seed, 42u);
  EXPECT_EQ(back->header.tables, r.header.tables);
  EXPECT_EQ(back->header.store, r.header.store);
  ASSERT_EQ(back->items.size(), r.items.size());
  EXPECT_EQ(back->items[0].repeat, 3u);
  EXPECT_EQ(back->items[2].input.amount, -60.0f);
  EXPECT_EQ(back->items[3].input.value, "7");
  EXPECT_EQ(back->items[4].text, "local-1");
  EXPECT_EQ(back->items[5].bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(back->items[6].entries.at(0).unixTime, 100);
  EXPECT_EQ(back->items[7].text, "placement finished");
  EXPECT_EQ(back->items[8].dt, 0.0171f);
  EXPECT_EQ(back->end.stateHash, 0xfeedull);
}

TEST(Recording, EveryCutAndEveryFlippedByteIsRefusedWithItsReason) {
  const std::string whole = host::rec::encode(sample());
  for (size_t n = 0; n < whole.size(); ++n) {
    std::string why;
    EXPECT_FALSE(decodeText(whole.substr(0, n), &why)) << "cut at " << n;
    const bool named = why.find("cut short") != std::string::npos || why.find("magic") != std::string::npos;
    EXPECT_TRUE(named) << "cut at " << n << ": " << why;
  }
  for (size_t i = 0; i < whole.size(); ++i) {
    for (const uint8_t mask : {uint8_t{0x01}, uint8_t{0x80}}) {
      std::string bad = whole;
      bad[i] = static_cast<char>(bad[i] ^ mask);
      std::string why;
      EXPECT_FALSE(decodeText(bad, &why)) << "byte " << i;
      EXPECT_FALSE(why.empty()) << "byte " << i;
    }
  }
  // the reasons a player's support sees
  struct Named {
    size_t at;
    const char* reason;
  };
  for (const Named& n : {Named{0, "no PIREC magic"}, Named{8, "format"}, Named{30, "fails its checksum"}}) {
    std::string bad = whole;
    bad[n.at] = static_cast<char>(bad[n.at] ^ 0x04);
    std::string why;
    (void)decodeText(bad, &why);
    EXPECT_NE(why.find(n.reason), std::string::npos) << n.at << ": " << why;
  }
}

TEST(Recording, SizesAndNumbersPastTheirBoundsAreRefusedEvenWithAGoodChecksum) {
  using host::rec::Item;
  struct Bad {
    const char* name;
    std::function<void(host::rec::Recording&)> spoil;
    const char* reason;
  };
  const std::vector<Bad> bads{
      {"a step of nan", [](auto& r) { r.items[0].dt = std::nanf(""); }, "frame step"},
      {"a step of 5 s", [](auto& r) { r.items[0].dt = 5; }, "frame step"},
      {"a touch at infinity", [](auto& r) { r.items[1].input.point.x = INFINITY; }, "finite"},
      {"a board past its bound", [](auto& r) { r.items[6].entries.resize(host::rec::kMaxBoardEntries + 1); }, "entries"},
      {"a saved game past its bound", [](auto& r) { r.items[5].bytes.resize(plat::SavedGames::kMaxBytes + 1); }, "past its bound"},
      {"a frame count that disagrees", [](auto& r) { r.end.frames = 5; }, "the end block counts 5 frames"},
  };
  for (const Bad& b : bads) {
    host::rec::Recording r = sample();
    b.spoil(r);
    std::string why;
    EXPECT_FALSE(decodeText(host::rec::encode(r), &why)) << b.name;
    EXPECT_NE(why.find(b.reason), std::string::npos) << b.name << ": " << why;
  }
}

TEST(Recording, AnotherBuildOrOtherTablesAreNamed) {
  const host::rec::Header here = sample().header;
  host::rec::Header other = here;
  other.build = "0.9.0+old";
  EXPECT_NE(host::rec::mismatch(other, here).find("recorded by build 0.9.0+old; this is build 1.0.0+abc"), std::string::npos);
  other = here;
  other.tables[0] = {"xml_boss", "documents", 0x99};
  EXPECT_NE(host::rec::mismatch(other, here).find("table xml_boss differs: recorded documents 0000000000000099, here built-in"),
            std::string::npos)
      << host::rec::mismatch(other, here);
  EXPECT_EQ(host::rec::mismatch(here, here), "");
}

}  // namespace
