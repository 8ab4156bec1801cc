// Wiring of a game: its world, services, scenes, readers and seed.
#include "host/GameHost.h"

#include "host/Recorder.h"
#include "host/Replay.h"
#include "host/ServerSetting.h"
#include "host/StateDump.h"

#include "ads/AdServices.h"
#include "collection/CollectionProbes.h"
#include "core/CoreProbes.h"
#include "core/Manager.h"
#include "core/PlayerSettings.h"
#include "core/UserInfo.h"
#include "field/FieldProbes.h"
#include "platform/FakeGamesService.h"
#include "platform/FileStore.h"
#include "platform/GamesServiceSwitches.h"
#include "platform/LocalGamesService.h"
#include "platform/LogSink.h"
#include "platform/NullGamesService.h"
#include "platform/OnlineGamesService.h"
#include "platform/OnlineHttp.h"
#include "platform/NullVideoAds.h"
#include "platform/OpenUrl.h"
#include "platform/Paths.h"
#include "engine/Log.h"
#include "scenes/English.h"
#include "scenes/Scenes.h"
#include "scenes/StoreNotice.h"
#include "stage/StageProbes.h"

namespace {

// The player the stored record names (the newest readable generation first), for a
// profile that cannot tell: the saved games are filed under that id.
plat::LocalGamesService::StoredPlayer storedPlayer(const eng::KeyValueStore& store) {
  for (const auto& text : {store.getString("json"), store.previousString("json")}) {
    if (!text) continue;
    const UserInfoParse p = parseUserInfo(*text);
    if (p.record && !p.record->Id.empty()) return {p.record->Id, p.record->userName};
  }
  if (auto id = store.getString("id")) return {*id, {}};
  return {};
}

}  // namespace

#ifndef PI_BUILD_COMMIT
#define PI_BUILD_COMMIT "unknown"
#endif

std::string buildCommit() { return PI_BUILD_COMMIT; }

std::string buildName() { return GameSettings{}.gameVersion + "+" + buildCommit(); }

namespace {
// The keys of the store the game reads, whose content a recording starts from.
constexpr std::array<std::string_view, 3> kStoredKeys{"id", "json", "json.unreadable"};
}  // namespace

HostModes hostModes(const HostOptions& o, bool folderUsable) {
  HostModes m;
  const bool replaying = o.replay != nullptr;
  if (replaying) {
    m.store = HostModes::Store::Replay;
  } else if (o.nullStore && folderUsable) {
    m.store = HostModes::Store::Null;
  } else if (o.memoryStore || !folderUsable) {
    m.store = HostModes::Store::Memory;
  }
  if (replaying) {
    m.games = HostModes::Games::Replay;
  } else if (o.fakeGames || !folderUsable) {
    m.games = HostModes::Games::Fake;
  }
  m.gamesShown = !o.noGamesService;
  // a replay reads the data folder's tables and writes nothing there
  m.logFile = o.logFile && !replaying && folderUsable;
  // asked of the options alone: whether the folder must be locked before it is used
  m.writesFolder = !replaying && (o.logFile || !(o.memoryStore || o.nullStore) || !o.fakeGames);
  return m;
}

GameHost::GameHost(HostOptions o)
    : nullGames_(std::make_unique<plat::NullGamesService>(world_.posted())),
      nullRewarded_(std::make_unique<plat::NullRewardedVideo>(world_.posted())),
      nullPlacement_(std::make_unique<plat::NullPlacementVideo>(world_.posted())),
      seed_(o.seed),
      fps_(o.recordFps),
      noGamesService_(o.noGamesService),
      fakeGames_(o.fakeGames),
      deterministic_(o.deterministic) {
  // the world made here is the running one until another host runs
  world_.random().reseed(o.seed);
  // the picture's own stream follows the seed too, so a scripted screenshot repeats
  world_.presentationRandom().reseed(o.seed ^ 0x5851F42D4C957F2Dull);
  installNullServices();
  openDataFolder(o.dataDir);
  // The log, the store, the profile and the saved games write into the folder: the
  // folder's lock comes before any of them, so that a second game on a folder a
  // running game holds writes nothing at all there. A replay and the simulator keep
  // everything in memory and run beside a game.
  const bool writesFolder = hostModes(o, ok_).writesFolder;
  const std::string lockNote = ok_ && writesFolder ? lockDataFolder() : std::string();
  // a folder another game holds is no folder to use: the record stays in memory
  const HostModes modes = hostModes(o, ok_);
  if (modes.logFile) logFile_ = plat::installLogSink(dataDir_);
  if (ok_ && writesFolder && !folderLock_)
    eng::log("data folder: " + lockNote + "; the save tool and a second game cannot tell that this game runs");
  makeStore(modes.store, o);
  makeGames(modes.games, o);
  fillServices(modes);
  installGame();
  scenes::showInEnglish(world_, o.english.value_or(settings::english(*store_)));
  listenToOutside(o);
  addServiceWriters(o.replay != nullptr);
}

void GameHost::installNullServices() {
  // null services first: whatever is not filled in later stays "not here"
  GameServices& s = services();
  s.store = &discardingStore_;
  s.games = nullGames_.get();
  s.rewarded = nullRewarded_.get();
  s.placement = nullPlacement_.get();
}

void GameHost::openDataFolder(const std::optional<std::filesystem::path>& dir) {
  if (auto folder = plat::DataFolder::open(dir)) {
    dataDir_ = folder->path();
  } else {
    ok_ = false;
    error_ = "the data folder cannot be created";
  }
}

std::string GameHost::lockDataFolder() {
  std::string note;
  plat::LockRefusal refusal = plat::LockRefusal::None;
  folderLock_ = plat::FolderLock::take(dataDir_, &note, &refusal);
  if (refusal == plat::LockRefusal::Held) {
    ok_ = false;
    heldElsewhere_ = true;
    error_ = "another game is running on " + dataDir_.string() +
             "; this one writes nothing there (close that game first, or pass another --data-dir)";
  }
  // A lock file that cannot be made at all (a read-only folder) leaves the game
  // playing on: its store cannot write either and says so on screen.
  return note;
}

void GameHost::makeStore(HostModes::Store kind, HostOptions& o) {
  switch (kind) {
    case HostModes::Store::Replay:
      store_ = o.replay->makeStore();
      return;
    case HostModes::Store::Null:
      store_ = std::make_unique<eng::NullStore>();
      return;
    case HostModes::Store::Memory:
      store_ = std::make_unique<eng::MemoryStore>();
      statistics_ = std::make_unique<eng::MemoryStore>();
      return;
    case HostModes::Store::File: {
      plat::FileStoreOptions storeOptions;
      storeOptions.backgroundSync = o.serviceThreads;
      store_ = std::make_unique<plat::FileStore>(dataDir_ / plat::FileStore::kFileName, storeOptions,
                                                 std::move(o.storeFaults));
      statistics_ = std::make_unique<plat::FileStore>(dataDir_ / statistics::kFileName, storeOptions);
      return;
    }
  }
}

void GameHost::makeGames(HostModes::Games kind, const HostOptions& o) {
  // the switches scripts and tests turn are the concrete service's own
  plat::GamesServiceSwitches*& switches = world_.slot<plat::ServiceSwitches>().games;
  switch (kind) {
    case HostModes::Games::Replay:
      switches = nullptr;
      games_ = o.replay->makeGames();
      return;
    case HostModes::Games::Fake: {
      auto fake = std::make_unique<plat::FakeGamesService>(world_.posted());
      switches = fake.get();
      games_ = std::move(fake);
      return;
    }
    case HostModes::Games::Local: {
      // The server the player named, checked before anything is asked of it; the
      // browser's page speaks to its server itself.
      std::string note;
      std::optional<std::string> named = o.server ? o.server : host::serverOfSettingsFile(dataDir_, &note);
      if (!note.empty()) eng::log("settings: " + note);
      if (named && !named->empty() && (o.serviceThreads || o.serverTransport)) {
        std::string why;
        server_ = plat::normalizeServerUrl(*named, &why);
        if (server_.empty())
          eng::log("games server \"" + *named + "\" is not used: " + why + "; this device's own service is");
      }
      if (!server_.empty()) {
        eng::log("games server: " + server_);
        auto online = std::make_unique<plat::OnlineGamesService>(
            world_.posted(), dataDir_, server_,
            o.serverTransport ? o.serverTransport(server_) : plat::makeHttpTransport(server_),
            o.serviceThreads ? plat::FileWork::OwnThread : plat::FileWork::FrameThread);
        // a player's real service has no switches for scripts to turn
        switches = nullptr;
        online->local().setStoredPlayer([this] { return storedPlayer(*store_); });
        games_ = std::move(online);
        return;
      }
      auto local = std::make_unique<plat::LocalGamesService>(
          world_.posted(), dataDir_, o.serviceThreads ? plat::FileWork::OwnThread : plat::FileWork::FrameThread);
      switches = local.get();
      local->setStoredPlayer([this] { return storedPlayer(*store_); });
      games_ = std::move(local);
      return;
    }
  }
}

void GameHost::fillServices(const HostModes& modes) {
  GameServices& s = services();
  s.store = store_.get();
  s.statistics = statistics_.get();
  s.games = modes.gamesShown ? games_.get() : static_cast<plat::GamesService*>(nullGames_.get());
  s.openUrl = [](const std::string& url) { return plat::openUrl(url); };
  s.quit = [this] { requestQuit(); };
  s.platform = Platform::Other;
  // On the desktop the documents folder of the table overrides is the data folder.
  s.dataPath = dataDir_.string();
  s.persistentDataPath = dataDir_.string();
  s.separator = '/';
}

void GameHost::installGame() {
  scenes::registerAll(world_);
  // Shown in every scene while the store cannot keep what is saved.
  scenes::installStoreNotice(world_);
  eng::Probes& probes = world_.probes();
  registerCoreProbes(probes);
  ads::installLocalAdServices(world_, scenes::adOverlayLook(), probes);
  registerFieldProbes(probes);
  registerCloudProbes(probes);
  registerStageProbes(probes);
  registerCollectionProbes(probes);
}

void GameHost::listenToOutside(HostOptions& o) {
  GameServices& s = services();
  host::VideoNote videoNote;
  if (o.replay) {
    s.openUrl = o.replay->openUrl();
    videoNote = o.replay->videoCheck();
  }
  if (o.recorder && !o.recorder->started()) {
    recorder_ = std::move(o.recorder);
    recorder_->start(describeStart());
    recordAnswers();
    videoNote = [r = recorder_](const std::string& event) {
      host::rec::Item it;
      it.kind = host::rec::Item::Kind::Video;
      it.text = event;
      r->answer(std::move(it));
    };
    world_.setInputTap([r = recorder_](const eng::InputEvent& e) { r->input(e); });
  }
  if (videoNote && s.rewarded && s.placement) {
    rewardedBehind_ = s.rewarded;
    placementBehind_ = s.placement;
    notedRewarded_ = std::make_unique<host::NotedRewardedVideo>(*s.rewarded, videoNote);
    notedPlacement_ = std::make_unique<host::NotedPlacementVideo>(*s.placement, videoNote);
    s.rewarded = notedRewarded_.get();
    s.placement = notedPlacement_.get();
  }
}

void GameHost::addServiceWriters(bool replaying) {
  eng::Probes& probes = world_.probes();
  // a replay's outside already answers only what it is told: the recording's answers
  probes.addWriter("service:outside", [this, replaying](eng::World&, const std::string&, const std::string& v) {
    if (v != "scripted") return false;
    if (!replaying) (void)scriptOutside();
    return true;
  });
  probes.addWriter("service:signin", [](eng::World& w, const std::string&, const std::string& v) {
    plat::GamesServiceSwitches* switches = w.slot<plat::ServiceSwitches>().games;
    if (switches == nullptr || (v != "ok" && v != "fail")) return false;
    switches->setSignInResult(v == "ok");
    return true;
  });
}

GameHost::~GameHost() {
  auto scope = enter();
  world_.setInputTap({});
  if (notedRewarded_) {
    services().rewarded = rewardedBehind_;
    services().placement = placementBehind_;
  }
  if (recorder_ && recorder_->recording()) {
    const uint64_t hash = host::stateHash(world_);
    recorder_->close({recorder_->frames(), hash});
    eng::log("recording " + recorder_->path() + ": " + std::to_string(recorder_->frames()) + " frames, " +
             std::to_string(recorder_->bytesWritten()) + " bytes, state hash " + host::hashText(hash));
  }
  // The game's last hooks meet the null store and games service: nothing more
  // reaches the disk or the profile once the host is going; the session's last
  // seconds of play reach the statistics first.
  if (Manager* m = Manager::of(world_)) m->stats.detach();
  GameServices& s = services();
  s.store = &discardingStore_;
  s.statistics = nullptr;
  s.games = nullGames_.get();
  world_.slot<plat::ServiceSwitches>() = {};
  if (logFile_) plat::removeLogSink();
}

plat::GamesServiceSwitches* GameHost::gameSwitches() noexcept { return world_.slot<plat::ServiceSwitches>().games; }

void GameHost::boot() {
  auto scope = enter();
  world_.loadScene("Splash");
}

void GameHost::frame(float dt) {
  auto scope = enter();
  if (deterministic_) games_->waitIdle();
  world_.tick(dt);
  if (recorder_) recorder_->frame(dt);
}

void GameHost::recordAnswers() {
  GameServices& s = services();
  recordingStores_.push_back(std::make_unique<host::RecordingStore>(*s.store, *recorder_));
  s.store = recordingStores_.back().get();
  recordingGames_.push_back(std::make_unique<host::RecordingGamesService>(*s.games, *recorder_));
  s.games = recordingGames_.back().get();
  s.openUrl = [r = recorder_, inner = std::move(s.openUrl)](const std::string& url) {
    const bool ok = inner && inner(url);
    host::rec::Item it;
    it.kind = host::rec::Item::Kind::OpenUrl;
    it.ok = ok;
    r->answer(std::move(it));
    return ok;
  };
}

host::ScriptedOutside& GameHost::scriptOutside() {
  if (scripted_) return *scripted_;
  scripted_ = std::make_unique<host::ScriptedOutside>();
  GameServices& s = services();
  scriptedStore_ = scripted_->toldStore(*s.store);
  scriptedGames_ = scripted_->games();
  s.store = scriptedStore_.get();
  s.games = scriptedGames_.get();
  s.openUrl = scripted_->openUrl();
  // the switches of this machine's service would shape answers nobody asks it for
  world_.slot<plat::ServiceSwitches>().games = nullptr;
  // what the script tells is what a recording of it must answer
  if (recorder_ && recorder_->recording()) recordAnswers();
  return *scripted_;
}

host::rec::Header GameHost::describeStart() {
  auto scope = enter();
  host::rec::Header h;
  h.build = buildName();
  h.seed = seed_;
  h.fps = fps_;
  h.noGamesService = noGamesService_;
  h.fakeGames = fakeGames_;
  for (const TableInUse& t : tablesInUse(world_))
    h.tables.push_back({t.file, t.origin == TableOrigin::Documents ? "documents" : "built-in", host::fnv1a64(t.text)});
  for (std::string_view key : kStoredKeys) {
    host::rec::StoredValue v{std::string(key), store_->getString(key), store_->previousString(key)};
    if (v.value || v.previous) h.store.push_back(std::move(v));
  }
  return h;
}
