// Recordings of play: a scripted run recorded on a real host is replayed on another
// host in another data folder from the file alone (its services answering from it)
// and ends in the same state; the script made from it does too; every cut and every
// flipped byte of a recording is refused with its reason, and so is one of another
// build or other tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
#include "headless/ScenarioLine.h"
#include "host/GameHost.h"
#include "host/Recorder.h"
#include "host/RecordingFile.h"
#include "host/Replay.h"
#include "host/StateDump.h"
#include "platform/LocalGamesService.h"
#ifdef PI_HAVE_SDL
#include "sdl/Input.h"
#endif

namespace {

namespace fs = std::filesystem;

// The process id keeps parallel test processes apart and the counter keeps calls within one
// process apart, so two hosts never share a data folder. An earlier process may have had the same
// id, so leftovers under the name are removed. The folder is only named here, not created, and the
// caller deletes it after use.
fs::path freshDir(const std::string& name) {
  static int n = 0;
  auto d = fs::temp_directory_path() / ("pi-recording-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + "-" + name);
  fs::remove_all(d);
  return d;
}

// A scenario of the suite up to its first line that starts with `stop`.
std::string scenarioUpTo(const std::string& file, const std::string& stop) {
  std::ifstream in(std::string(PI_SOURCE_DIR) + "/scenarios/" + file);
  std::string text, line;
  while (std::getline(in, line)) {
    if (line.rfind(stop, 0) == 0) break;
    text += line + "\n";
  }
  return text;
}

// The same up to its first relaunch (a recording covers one launch).
std::string scenarioUpToRelaunch(const std::string& file) { return scenarioUpTo(file, "relaunch"); }

// An empty error means that the script ran to Exit::Ok. Callers check it before they trust the
// bytes or the hash.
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

// Runs a decoded recording on a new host. Only the seed is copied by hand. The folder starts out
// empty, so a stored record that the run depends on can come only from the recording.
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
    // step does the work and the body stays empty; the loop ends when it returns false. A
    // divergence doesn't throw here but is read afterwards as text, empty when there was none.
    while (r->step(game)) {
    }
    out.hash = host::stateHash(game.world());
    out.frames = r->framesRun();
    out.divergence = r->divergence();
    // Read before the host goes away. The first test passes this frame count and scene name on to
    // scriptOfRecording.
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
  // ends in another state, and so does a board of other scores (the rows far down
  // the dump); a video event the local network does not tell again is named (the
  // overlay runs in the world and is checked, not fed), and so is an input that
  // finds nothing and a board the game shows that is not the recorded one
  using host::rec::Item;
  enum class Hash { Same, Other, Either };
  struct Spoil {
    const char* name;
    std::string script;
    std::function<bool(const Item&)> find;
    std::function<void(host::rec::Recording&, size_t)> change;
    Hash hash;
    const char* says;
  };
  const auto kind = [](Item::Kind k) { return [k](const Item& i) { return i.kind == k; }; };
  const auto click = [](const Item& i) { return i.kind == Item::Kind::Input && i.input.kind == eng::InputEvent::Kind::Click; };
  const std::string settings = scenarioUpToRelaunch("settings_panels.txt");
  const std::vector<Spoil> spoils{
      {"a failed cloud read", scenarioUpToRelaunch("cloud_roundtrip.txt"), kind(Item::Kind::CloudRead),
       [](auto& r, size_t i) { r.items[i].status = static_cast<uint8_t>(plat::SavedGameStatus::IoError); }, Hash::Other, ""},
      {"another video event", scenarioUpToRelaunch("ads_close_early.txt"), kind(Item::Kind::Video),
       [](auto& r, size_t i) { r.items[i].text = "rewarded failed to load"; }, Hash::Same,
       "the video services told rewarded loaded; the recording has rewarded failed to load"},
      {"a click on nothing", settings, click, [](auto& r, size_t i) { r.items[i].input.name = "noSuchButton"; },
       Hash::Either, "click noSuchButton found nothing to act on"},
      {"another board", settings, kind(Item::Kind::Scores),
       [](auto& r, size_t i) { r.items[i].text = "another_board"; }, Hash::Either, "; the recording showed another_board"},
      {"no board left", settings, kind(Item::Kind::Scores),
       [](auto& r, size_t) { std::erase_if(r.items, [](const Item& i) { return i.kind == Item::Kind::Scores; }); },
       Hash::Either, "the game shows the board leaderboard_bosses; the recording has no board left to show"},
      // the run ends with the board on screen
      {"other scores on the board", scenarioUpTo("settings_panels.txt", "back"), kind(Item::Kind::Scores),
       [](auto& r, size_t i) {
         ASSERT_FALSE(r.items[i].entries.empty());
         r.items[i].entries[0].score += 1000;
       },
       Hash::Other, ""},
  };
  for (const Spoil& sp : spoils) {
    SCOPED_TRACE(sp.name);
    const Recorded r = record(sp.script, 11);
    ASSERT_TRUE(r.error.empty()) << r.error;
    std::string why;
    auto rec = host::rec::decode(std::span(reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size()), &why);
    ASSERT_TRUE(rec) << why;
    auto it = std::find_if(rec->items.begin(), rec->items.end(), sp.find);
    ASSERT_NE(it, rec->items.end());
    sp.change(*rec, static_cast<size_t>(it - rec->items.begin()));
    const Replayed p = replay(*rec);
    if (sp.hash != Hash::Either) {
      EXPECT_EQ(p.hash == rec->end.stateHash, sp.hash == Hash::Same);
    }
    EXPECT_NE(p.divergence.find(sp.says), std::string::npos) << p.divergence;
  }
}

// A small recording: a header with a table and a stored record, frames, inputs of
// every shape and answers of every kind.
host::rec::Recording sample() {
  using host::rec::Item;
  // Later tests address these items by position: 0 frames, 1 to 3 inputs, 4 sign-in, 5 cloud read,
  // 6 scores, 7 video, 8 the last frame. Adding or moving one means updating those indexes.
  host::rec::Recording r;
  r.header.build = "1.0.0+abc";
  r.header.seed = 42;
  r.header.fps = 60;
  r.header.tables = {{"xml_boss", "built-in", 0x1234}};
  r.header.store = {{"json", std::string("{\"gold\":5}"), std::nullopt}};
  // One item stands for n frames of equal length, so the number of items is not the number of
  // frames.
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
  // The frame count must match the items: 3 + 1 = 4. The hash is made up, since no world was run;
  // decoding hands it back without judging it.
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
  // Exact equality is intended: a step that came back even slightly rounded would be a different
  // step on replay.
  EXPECT_EQ(back->items[8].dt, 0.0171f);
  EXPECT_EQ(back->end.stateHash, 0xfeedull);
}

TEST(Recording, EveryCutAndEveryFlippedByteIsRefusedWithItsReason) {
  const std::string whole = host::rec::encode(sample());
  // Stops one short of the full size, since the whole file is valid; n = 0 tries an empty file.
  for (size_t n = 0; n < whole.size(); ++n) {
    std::string why;
    EXPECT_FALSE(decodeText(whole.substr(0, n), &why)) << "cut at " << n;
    const bool named = why.find("cut short") != std::string::npos || why.find("magic") != std::string::npos;
    EXPECT_TRUE(named) << "cut at " << n << ": " << why;
  }
  for (size_t i = 0; i < whole.size(); ++i) {
    // Flips the lowest and the highest bit of every byte, one at a time.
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
    // An offset into the encoded file, tied to its layout: if the header's leading fields move,
    // these offsets must follow.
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

// The spoiled values go through encode, which gives them a matching checksum, so only decode's own
// bounds can refuse them.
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
    // A fresh sample each round, so that one fault can't hide behind the last. For example, an end
    // block saying 5 is refused because the items still add up to 4 frames.
    host::rec::Recording r = sample();
    b.spoil(r);
    std::string why;
    EXPECT_FALSE(decodeText(host::rec::encode(r), &why)) << b.name;
    EXPECT_NE(why.find(b.reason), std::string::npos) << b.name << ": " << why;
  }
}

// A reader that takes the file a piece at a time reads no further than what refuses
// it: a file that is no recording is refused by its first bytes, not after a
// gigabyte; a block longer than a block can be by its length, before its payload.
TEST(Recording, AStreamIsRefusedByItsFirstBytesAndReadNoFurther) {
  const std::string whole = host::rec::encode(sample());
  std::string overlong = whole;
  // the header block's length, four bytes after its kind
  overlong[11] = '\xff';
  overlong[12] = '\xff';
  overlong[13] = '\xff';
  overlong[14] = '\x7f';
  struct Case {
    const char* name;
    std::string start;
    size_t most;  // bytes the reader may take
    const char* reason;
  };
  const Case cases[] = {
      {"no magic", "not a recording at all", 8, "no PIREC magic"},
      {"another format", std::string(host::rec::kMagic) + std::string("\x09\x00", 2), 10, "a recording of format 9"},
      {"a block past its bound", overlong.substr(0, 15), 15, "is past the bound of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // the start, then as much as a reader could want
    const std::string file = c.start + std::string(64u << 20, 'x');
    size_t taken = 0;
    std::string why;
    const auto r = host::rec::read(
        [&](char* into, size_t n) -> std::ptrdiff_t {
          const size_t k = std::min(n, file.size() - taken);
          std::memcpy(into, file.data() + taken, k);
          taken += k;
          return static_cast<std::ptrdiff_t>(k);
        },
        &why);
    EXPECT_FALSE(r);
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_LE(taken, c.most);
  }
  // a read that fails says so; a whole file read in pieces of one byte is read whole
  std::string why;
  EXPECT_FALSE(host::rec::read([](char*, size_t) -> std::ptrdiff_t { return errno = EIO, -1; }, &why));
  EXPECT_NE(why.find("cannot be read: " + std::string(std::strerror(EIO))), std::string::npos) << why;
  size_t at = 0;
  const auto back = host::rec::read(
      [&](char* into, size_t n) -> std::ptrdiff_t {
        size_t k = 0;
        for (; k < n && at < whole.size(); ++k) into[k] = whole[at++];
        return static_cast<std::ptrdiff_t>(k);
      },
      &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->items.size(), sample().items.size());
  EXPECT_EQ(back->end.stateHash, 0xfeedull);
}

// What a script line does, as the runner hands it to the game, and what a recorded
// input is: one text for both, so the two lists compare.
std::string acted(const char* what, const std::string& name, const std::string& value = {}) {
  return std::string(what) + "|" + name + "|" + value;
}

std::string actedByInput(const eng::InputEvent& e) {
  using K = eng::InputEvent::Kind;
  switch (e.kind) {
    case K::Click: return acted("click", e.name);
    case K::Press: return acted("down", e.name);
    case K::Release: return acted("up", e.name);
    case K::Call: return acted("call", e.name, e.value);
    case K::Set: return acted("set", e.name, e.value);
    case K::Service: return acted("service", e.name, e.value);
    default: return acted("other", "");
  }
}

std::optional<std::string> actedByLine(const scenario::Line& l) {
  using K = scenario::Line::Kind;
  switch (l.kind) {
    case K::Click: return acted("click", l.target);
    case K::Down: return acted("down", l.target);
    case K::Up: return acted("up", l.target);
    case K::Call: return acted("call", l.target, l.argument);
    case K::Set: return acted("set", l.target, l.value.kind == scenario::Value::Kind::Text ? l.value.s : l.argument);
    case K::Service: return acted("service", l.target, l.argument);
    case K::Store: return acted("store", l.target, l.value.s);
    default: return std::nullopt;
  }
}

// A recording whose names, keys and values hold line breaks, quotes, spaces and
// script commands of their own: its script reads back as exactly those values, each
// where it was, and runs no line the recording did not hold (a screenshot of a
// path of the recording's choosing was one).
TEST(Recording, TheScriptOfARecordingReadsBackExactlyWhatItHolds) {
  using host::rec::Item;
  host::rec::Recording r;
  r.header.build = "1.0.0+abc\nscreenshot /tmp/pwn-build.png";
  r.header.seed = 7;
  r.header.fps = 60;
  r.header.tables = {{"xml_boss\nscreenshot /tmp/pwn-table.png", "documents\rclick exitButton", 1}};
  const std::string nasty = "a \"b\" \\c\\\nscreenshot /tmp/pwn-value.png\t\\";
  r.header.store = {{"json", nasty, std::nullopt},
                    {"a key\nscreenshot /tmp/pwn-key.png", std::string("v"), std::nullopt},
                    {"\"quoted\"", std::string(""), std::nullopt},
                    {"", std::string("the game never reads a key of no name"), std::nullopt}};
  auto frames = [&](float dt, uint32_t n) {
    Item it;
    it.kind = Item::Kind::Frame;
    it.dt = dt;
    it.repeat = n;
    r.items.push_back(it);
  };
  using K = eng::InputEvent::Kind;
  const std::vector<eng::InputEvent> inputs{
      {K::Click, {}, 0, "closeButton\nscreenshot /tmp/pwn-click.png"},
      {K::Press, {}, 0, "  spaced  "},
      {K::Release, {}, 0, "\"fireButton\""},
      {K::Click, {}, 0, "reinforcePanel/closeButton"},
      {K::Call, {}, 0, "Load\nscreenshot /tmp/pwn-call.png", "a b\nscreenshot /tmp/pwn-arg.png"},
      {K::Call, {}, 0, "intro", "1"},
      {K::Call, {}, 0, "LoadScene", " \"Boss\" "},
      {K::Call, {}, 0, "CloudSave", ""},
      {K::Set, {}, 0, "record.userName", nasty},
      {K::Set, {}, 0, "record.a b\nscreenshot /tmp/pwn-set.png", "5"},
      {K::Service, {}, 0, "rewarded", "ready\nscreenshot /tmp/pwn-service.png"},
      {K::Service, {}, 0, "video watch", "x"},
      // written as comments: what the recorded run could not act on, and the games
      // service's own switches, whose answers follow
      {K::Set, {}, 0, "nodot\nscreenshot pwn-nodot", "v"},
      {K::Click, {}, 0, ""},
      {K::Call, {}, 0, "", "screenshot /tmp/pwn-empty.png"},
      {K::Service, {}, 0, "signin", "fail\nscreenshot /tmp/pwn-switch.png"},
  };
  frames(1.0f / 60.0f, 3);
  for (const eng::InputEvent& e : inputs) {
    Item it;
    it.kind = Item::Kind::Input;
    it.input = e;
    r.items.push_back(it);
  }
  Item problem;
  problem.kind = Item::Kind::StoreProblem;
  problem.text = "disk full\nscreenshot /tmp/pwn-answer.png";
  r.items.push_back(problem);
  // more frames than one line may run, of no length and of the longest
  frames(0.0f, 0xFFFFFFFFu);
  frames(1.0f, 3000000);
  frames(1.0f / 60.0f, 1);
  r.end = {3ull + 0xFFFFFFFFull + 3000000 + 1, 0x1234};

  const std::string script = scenario::scriptOfRecording(r, "bug\nscreenshot /tmp/pwn-name.png.rec", {4, "Splash"});
  std::istringstream lines(script);
  std::string text;
  int number = 0;
  std::vector<std::string> stored, did;
  uint64_t frameCount = 0;
  std::vector<std::string> answers;
  while (std::getline(lines, text)) {
    ++number;
    SCOPED_TRACE("line " + std::to_string(number) + ": " + text);
    std::string error;
    const auto l = scenario::parseLine(text, r.header.fps, &error);
    ASSERT_TRUE(l) << error;
    EXPECT_NE(l->kind, scenario::Line::Kind::Screenshot);
    if (l->kind == scenario::Line::Kind::Frames || l->kind == scenario::Line::Kind::Step)
      frameCount += static_cast<uint64_t>(l->frames);
    if (l->kind == scenario::Line::Kind::Answer) {
      std::string why;
      const auto a = host::parseAnswer(l->target, l->argument, &why);
      ASSERT_TRUE(a) << why;
      answers.push_back(a->text);
    }
    // the script's own first switch: the outside answers as the recording says
    if (l->kind == scenario::Line::Kind::Service && l->target == "outside") continue;
    if (auto a = actedByLine(*l)) (l->kind == scenario::Line::Kind::Store ? stored : did).push_back(*a);
  }
  EXPECT_EQ(frameCount, r.end.frames);
  EXPECT_EQ(answers, std::vector<std::string>{problem.text});
  EXPECT_EQ(stored, (std::vector<std::string>{acted("store", "json", nasty),
                                               acted("store", "a key\nscreenshot /tmp/pwn-key.png", "v"),
                                               acted("store", "\"quoted\"", "")}));
  std::vector<std::string> want;
  for (size_t i = 0; i < 12; ++i) want.push_back(actedByInput(inputs[i]));
  EXPECT_EQ(did, want) << script.substr(0, 4000);
}

// A player's frames grow and shrink: each step comes back to the bit, a step
// shorter than the one before (written as a negative distance from it) as well as a
// longer one, whether near the one before or far from it; and every number of an
// answer comes back with its sign, through the file and through a script's answer.
TEST(Recording, NegativeNumbersComeBackNegative) {
  const std::vector<float> steps{0.0167f, 0.0166f, 0.0167f, 0.1f, 0.001f, 0.00099f, 0.0f, 1.0f, 0.5f, 0.016666668f};
  std::string bytes;
  host::Recorder recorder([&bytes](std::string_view b) {
    bytes.append(b);
    return true;
  });
  recorder.start(sample().header);
  for (const float dt : steps) recorder.frame(dt);
  recorder.close({steps.size(), 1});
  std::string why;
  const auto rec = decodeText(bytes, &why);
  ASSERT_TRUE(rec) << why;
  std::vector<float> back;
  for (const host::rec::Item& it : rec->items)
    for (uint32_t i = 0; it.kind == host::rec::Item::Kind::Frame && i < it.repeat; ++i) back.push_back(it.dt);
  EXPECT_EQ(back, steps);

  const std::vector<int64_t> numbers{INT64_MIN, INT64_MIN + 1, -1700000000, -1, 0, 1, INT64_MAX};
  host::rec::Recording r = sample();
  host::rec::Item& board = r.items[6];
  board.entries.clear();
  for (const int64_t n : numbers) board.entries.push_back({1, "p", "n", n, ~n});
  const auto file = decodeText(host::rec::encode(r), &why);
  ASSERT_TRUE(file) << why;
  const auto answer = host::parseAnswer("board", host::answerJson(board), &why);
  ASSERT_TRUE(answer) << why;
  for (const auto* got : {&file->items[6], &*answer}) {
    ASSERT_EQ(got->entries.size(), numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
      EXPECT_EQ(got->entries[i].score, numbers[i]);
      EXPECT_EQ(got->entries[i].unixTime, ~numbers[i]);
    }
  }
  // a number past what a score can be is refused, not read back as another
  for (const char* score : {"9223372036854775808", "18446744073709551615", "-9223372036854775809", "1.5"}) {
    const std::string json = std::string(R"({"board":"b","entries":[{"rank":1,"id":"p","name":"n","score":)") + score +
                             R"(,"time":0}]})";
    EXPECT_FALSE(host::parseAnswer("board", json, &why)) << score;
  }
}

// Blocks reach the file as a minute of frames passes (and as the items pass their
// bytes), not only at the end: a game that dies leaves the frames it played.
TEST(Recording, AGameThatDiesLeavesTheFramesItPlayed) {
  struct Case {
    const char* name;
    uint64_t frames;
    size_t inputBytes;  // a set of this many bytes every frame
    uint64_t atLeast;   // frames the file holds without its end block
  };
  const Case cases[] = {
      {"two minutes and a bit", 2 * 3600 + 100, 0, 2 * 3600},
      {"a second of big inputs", 60, 8000, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    host::Recorder recorder([&bytes](std::string_view b) {
      bytes.append(b);
      return true;
    });
    recorder.start(sample().header);
    for (uint64_t f = 0; f < c.frames; ++f) {
      if (c.inputBytes > 0) recorder.input({eng::InputEvent::Kind::Set, {}, 0, "record.userName", std::string(c.inputBytes, 'a')});
      // a player's frames, each a little other than the one before
      recorder.frame(f % 2 == 0 ? 0.0167f : 0.0166f);
    }
    // the game dies here: no end block
    std::string why;
    EXPECT_FALSE(decodeText(bytes, &why));
    const std::string said = "cut short: no end block after frame ";
    ASSERT_EQ(why.rfind(said, 0), 0u) << why;
    EXPECT_GE(std::stoull(why.substr(said.size())), c.atLeast) << why;
    EXPECT_EQ(recorder.bytesWritten(), bytes.size());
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

#ifdef PI_HAVE_SDL
// A game played with the mouse in the window asks for clicks; its recording holds
// the pointer, so the replay (headless, nobody told) asks for clicks too and ends
// in the recorded state, and the script made from it says `service pointer mouse`.
TEST(Recording, AGamePlayedWithTheMouseReplaysWithTheMouse) {
  std::string bytes;
  uint64_t recordedHash = 0;
  std::string recordedHint;
  const fs::path dir = freshDir("mouse");
  {
    HostOptions o;
    o.dataDir = dir;
    o.seed = 5;
    o.logFile = false;
    o.recorder = std::make_shared<host::Recorder>([&bytes](std::string_view b) {
      bytes.append(b);
      return true;
    });
    GameHost game(o);
    game.boot();
    front::InputRouter router;
    router.setSizes(1280, 720, 1280, 720);
    for (int f = 0; f < 150; ++f) {
      {
        auto scope = game.enter();
        router.tellWorld(game.world());
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = 100 + f;
        e.motion.y = 200;
        router.handle(e, game.world());
      }
      game.frame(1.0f / 60.0f);
    }
    auto scope = game.enter();
    eng::GameObject* hint = game.world().find("introPages[0]/hint", false);
    ASSERT_NE(hint, nullptr);
    recordedHint = hint->getComponent<eng::Text>()->text;
    recordedHash = host::stateHash(game.world());
  }
  fs::remove_all(dir);
  EXPECT_EQ(recordedHint, "화면을 클릭하세요");
  std::string why;
  const auto rec = host::rec::decode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &why);
  ASSERT_TRUE(rec) << why;
  EXPECT_EQ(rec->end.stateHash, recordedHash);
  const Replayed p = replay(*rec);
  EXPECT_EQ(p.divergence, "");
  EXPECT_EQ(host::hashText(p.hash), host::hashText(recordedHash));
  const std::string script = scenario::scriptOfRecording(*rec, "mouse", p.ending);
  EXPECT_NE(script.find("service pointer mouse\n"), std::string::npos) << script.substr(0, 2000);
}
#endif

}  // namespace
