// Wiring of a game: services, scenes, seed.
#include "headless/GameHost.h"

#include "ads/AdServices.h"
#include "collection/CollectionProbes.h"
#include "core/Manager.h"
#include "core/Services.h"
#include "field/FieldProbes.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "platform/FileStore.h"
#include "platform/GamesService.h"
#include "platform/LogSink.h"
#include "platform/Paths.h"
#include "scenes/Scenes.h"
#include "stage/StageProbes.h"

// Sets up one game in a fixed order: process-wide random state, tweens and manager are reset, then
// the data folder, log, store and games service are made, published through services(), and scenes
// and probes registered. boot() loads the first scene and frame() ticks the world. If the folder
// cannot be opened, ok() turns false but the memory store and fake games service stand in, so
// store() and games() still have an object to return. services() holds plain pointers; this host
// owns the objects.
GameHost::GameHost(HostOptions o) : deterministic_(o.deterministic) {
  eng::random().reseed(o.seed);
  eng::tweens().clear();
  Manager::instance.reset();
  if (auto folder = plat::DataFolder::open(o.dataDir)) {
    dataDir_ = folder->path();
  } else {
    ok_ = false;
    error_ = "the data folder cannot be created";
  }
  if (ok_ && o.logFile) logFile_ = plat::installLogSink(dataDir_);
  if (o.memoryStore || !ok_) {
    store_ = std::make_unique<eng::MemoryStore>();
  } else {
    plat::FileStoreOptions storeOptions;
    storeOptions.backgroundSync = o.serviceThreads;
    store_ = std::make_unique<plat::FileStore>(dataDir_ / plat::FileStore::kFileName, storeOptions);
  }
  if (o.fakeGames || !ok_) {
    games_ = std::make_unique<plat::FakeGamesService>();
  } else {
    games_ = std::make_unique<plat::LocalGamesService>(
        dataDir_, o.serviceThreads ? plat::FileWork::OwnThread : plat::FileWork::FrameThread);
  }
  GameServices& s = services();
  s.store = store_.get();
  s.games = games_.get();
  s.platform = Platform::Other;
  // On the desktop the documents folder of the table overrides is the data folder.
  s.dataPath = dataDir_.string();
  s.persistentDataPath = dataDir_.string();
  s.separator = '/';
  scenes::registerAll(world_);
  ads::installLocalAdServices();
  registerFieldProbes();
  registerCloudProbes();
  registerStageProbes();
  registerCollectionProbes();
}

GameHost::~GameHost() {
  GameServices& s = services();
  // Each pointer is cleared only while it is still this host's, so a host built before this one
  // ends keeps its own services.
  if (s.store == store_.get()) s.store = nullptr;
  if (s.games == games_.get()) s.games = nullptr;
  if (logFile_) plat::removeLogSink();
}

void GameHost::boot() { world_.loadScene("Splash"); }

void GameHost::frame(float dt) {
  // Waiting must come before the tick, or completions could slip to a later frame.
  if (deterministic_) games_->waitIdle();
  world_.tick(dt);
}
