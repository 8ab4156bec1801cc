// One running game: its world with every scene registered, the services of this
// machine (or scripted fakes), the random seed and the readers scripts may query.
// Everything a game needs is owned here, so two games can run side by side in one
// process. The front ends and the tests drive a host one frame at a time.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Services.h"
#include "host/RecordingFile.h"
#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "platform/FolderLock.h"

namespace host {
class Recorder;
class RecordingStore;
class RecordingGamesService;
class NotedRewardedVideo;
class NotedPlacementVideo;
class Replay;
class ScriptedOutside;
}  // namespace host

namespace plat {
class GamesService;
class GamesServiceSwitches;
class HttpTransport;
class NullGamesService;
class NullRewardedVideo;
class NullPlacementVideo;
class DataFolder;
}  // namespace plat

// How to make one game. The store, games service and log switches below combine
// into a few modes, which HostModes names and hostModes() decides in one place.
struct HostOptions {
  // The folder for everything the game writes and reads; the player's data folder
  // when empty.
  std::optional<std::filesystem::path> dataDir;
  uint64_t seed = 1;
  // Keep the store in memory (tests that need no files).
  bool memoryStore = false;
  // A store that keeps nothing (the simulator, which never reads its record back):
  // the record is not turned into text at each save.
  bool nullStore = false;
  // Scripted games service instead of the local profile.
  bool fakeGames = false;
  // No games service at all (the null one: never signed in, no cloud, no boards).
  bool noGamesService = false;
  // The games server to sign in with (--server URL), ahead of the "server = URL" line
  // of the data folder's settings.txt; an empty one, or neither, keeps this machine's
  // own service.
  std::optional<std::string> server;
  // How the games service reaches that server; cpp-httplib's client when empty. The
  // browser's page gives its own, which also lets the service run without threads.
  std::function<std::unique_ptr<plat::HttpTransport>(const std::string& server)> serverTransport;
  // Also write the debug log to log.txt in the data folder.
  bool logFile = true;
  // Each frame first waits for the services' background work handed over so far,
  // so that their completions arrive on the same frame in every run (headless runs).
  bool deterministic = true;
  // Tests: makes steps of the preference file fail as the system would (see
  // plat::StoreFaults); asked from the frame thread only.
  std::function<int(std::string_view step)> storeFaults;
  // The store's sync and the games service's file work on threads of their own;
  // false keeps them on the frame thread (the browser has no threads to give).
  bool serviceThreads = true;
  // Records this game (--record): a recorder not yet started; it is closed, with the
  // final state's hash, as the game ends. A game made later with the same recorder
  // (a relaunch) records nothing.
  std::shared_ptr<host::Recorder> recorder;
  // The frame rate of a scripted run, written into the recording (0: a player's time).
  int recordFps = 0;
  // Plays a recording (--replay): the store starts as the recorded run found it and
  // keeps its writes in memory; the games service and the browser answer from it.
  std::shared_ptr<host::Replay> replay;
  // The texts' language (--lang): English when true, Korean when false, the player's
  // choice in the store when unset.
  std::optional<bool> english;
};

// What a host's options come to, named: where the record is kept, which games
// service answers and whether the game sees it, whether the debug log is written and
// whether the data folder is written (and so locked first). `folderUsable`: the data
// folder was had and no other game holds it; without it the record stays in memory
// and the scripted games service answers.
struct HostModes {
  enum class Store {
    // the preference file in the data folder
    File,
    // in memory, gone with the game (tests; a game without its folder)
    Memory,
    // kept nowhere: the record is not even turned into text (the simulator)
    Null,
    // as the recorded run found it, its writes in memory
    Replay,
  };
  enum class Games {
    // this machine's profile and saved games in the data folder
    Local,
    // the scripted one, whose answers scripts and tests set
    Fake,
    // answering from the recording
    Replay,
  };
  Store store = Store::File;
  Games games = Games::Local;
  // false: the game meets the null games service (never signed in, no cloud, no boards)
  bool gamesShown = true;
  bool logFile = true;
  bool writesFolder = true;
};
[[nodiscard]] HostModes hostModes(const HostOptions& options, bool folderUsable);

// The game's version and the build's commit, as recordings name the build.
[[nodiscard]] std::string buildName();
// The commit the build was configured at ("unknown" outside a checkout).
[[nodiscard]] std::string buildCommit();

class GameHost {
 public:
  explicit GameHost(HostOptions options);
  ~GameHost();
  GameHost(const GameHost&) = delete;
  // The start of a recording of this game as it stands now: build, seed, tables, the
  // store's content (the replay checks its own against the recorded one).
  [[nodiscard]] host::rec::Header describeStart();

 private:
  // Puts the recorder in front of the store, the games service and the browser the
  // game reaches now.
  void recordAnswers();
  // The steps of making a game, in the order the constructor takes them.
  void installNullServices();
  void openDataFolder(const std::optional<std::filesystem::path>& dir);
  // Takes the folder's lock (refusing the folder when another game holds it); what
  // the lock says of itself.
  std::string lockDataFolder();
  void makeStore(HostModes::Store kind, HostOptions& options);
  void makeGames(HostModes::Games kind, const HostOptions& options);
  void fillServices(const HostModes& modes);
  // The scenes, the store notice and the readers scripts query.
  void installGame();
  // A replay's answers and checks, a recorder's ear on the services and the input.
  void listenToOutside(HostOptions& options);
  void addServiceWriters(bool replaying);

 public:
  GameHost& operator=(const GameHost&) = delete;

  // False when the data folder could not be had; error() says why.
  [[nodiscard]] bool ok() const noexcept { return ok_; }
  [[nodiscard]] const std::string& error() const noexcept { return error_; }
  // Another running game holds the data folder: this one was refused (ok() is
  // false) before it wrote anything there, and may be made again once that game ends.
  [[nodiscard]] bool heldElsewhere() const noexcept { return heldElsewhere_; }

  // Opens the splash scene (objects built; nothing has run a frame yet).
  void boot();
  // Runs exactly one frame of `dt` seconds and returns; never blocks on a loop.
  void frame(float dt);

  eng::World& world() noexcept { return world_; }
  eng::KeyValueStore& store() noexcept { return *store_; }
  plat::GamesService& games() noexcept { return *games_; }
  // This game's services (store, games service, ads, browser, exit, settings).
  GameServices& services() noexcept { return world_.slot<GameServices>(); }
  // The switches of the games service when it is one of this machine's (the local
  // one or the scripted fake); null for any other.
  plat::GamesServiceSwitches* gameSwitches() noexcept;
  [[nodiscard]] const std::filesystem::path& dataDir() const noexcept { return dataDir_; }
  // The games server this game signs in with; empty for this machine's own service.
  [[nodiscard]] const std::string& server() const noexcept { return server_; }

  // From now on the games service, the store's problem and the browser answer only
  // what they are told (a script's `service outside scripted`, then its `answer`
  // lines); the same outside a replay has.
  host::ScriptedOutside& scriptOutside();
  // That outside, once the script asked for it; else null.
  [[nodiscard]] host::ScriptedOutside* scriptedOutside() noexcept { return scripted_.get(); }

  // The game asked to end (its exit dialog's confirm).
  [[nodiscard]] bool quitRequested() const noexcept { return quit_; }
  void requestQuit() noexcept { quit_ = true; }

  // Makes this game the running one while the returned scope lives: what a test
  // does before it reads or touches one of several games between their frames.
  [[nodiscard]] eng::World::Scope enter() noexcept { return eng::World::Scope(world_); }

 private:
  eng::World world_;
  std::filesystem::path dataDir_;
  // held while this game writes into the folder's files, so that the save tool and a
  // second game leave them alone
  std::optional<plat::FolderLock> folderLock_;
  std::unique_ptr<eng::KeyValueStore> store_;
  // The statistics page's file beside the record (none for a replay or a second game).
  std::unique_ptr<eng::KeyValueStore> statistics_;
  std::unique_ptr<plat::GamesService> games_;
  // What each service falls back to: before the real ones are in, when one is
  // switched off, and for the game's last hooks while the host goes.
  eng::MemoryStore discardingStore_;
  std::unique_ptr<plat::NullGamesService> nullGames_;
  std::unique_ptr<plat::NullRewardedVideo> nullRewarded_;
  std::unique_ptr<plat::NullPlacementVideo> nullPlacement_;
  // While recording: the recorder and the services it listens to, in front of the
  // real ones (made after them, so they go first).
  std::shared_ptr<host::Recorder> recorder_;
  // (a script's told outside is recorded in front of it, so there may be two)
  std::vector<std::unique_ptr<host::RecordingStore>> recordingStores_;
  std::vector<std::unique_ptr<host::RecordingGamesService>> recordingGames_;
  // The video services with their events noted (written down, or checked in a
  // replay), and the ones behind them, which the game's last hooks get back.
  std::unique_ptr<host::NotedRewardedVideo> notedRewarded_;
  std::unique_ptr<host::NotedPlacementVideo> notedPlacement_;
  plat::RewardedVideoService* rewardedBehind_ = nullptr;
  plat::PlacementVideoService* placementBehind_ = nullptr;
  // A script's told outside, in front of everything above.
  std::unique_ptr<host::ScriptedOutside> scripted_;
  std::unique_ptr<eng::KeyValueStore> scriptedStore_;
  std::unique_ptr<plat::GamesService> scriptedGames_;
  bool ok_ = true;
  bool heldElsewhere_ = false;
  uint64_t seed_ = 1;
  int fps_ = 0;
  bool noGamesService_ = false;
  bool fakeGames_ = false;
  // The games server in use; empty for this machine's own service.
  std::string server_;
  bool logFile_ = false;
  bool deterministic_ = true;
  bool quit_ = false;
  std::string error_;
};
