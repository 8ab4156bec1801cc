// One running game: the engine world with every scene registered, the services of
// this machine (or scripted fakes) and the random seed. Both front ends and the
// tests drive a host frame by frame.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/KeyValueStore.h"
#include "engine/World.h"

namespace plat {
class GamesService;
class DataFolder;
}  // namespace plat

struct HostOptions {
  // The folder for everything the game writes and reads; the player's data folder
  // when empty.
  std::optional<std::filesystem::path> dataDir;
  uint64_t seed = 1;
  // Keep the store in memory (tests that need no files).
  bool memoryStore = false;
  // Scripted games service instead of the local profile.
  bool fakeGames = false;
  // Also write the debug log to log.txt in the data folder.
  bool logFile = true;
  // Each frame first waits for the services' background work handed over so far,
  // so that their completions arrive on the same frame in every run (headless runs).
  bool deterministic = true;
  // The store's sync and the games service's file work on threads of their own;
  // false keeps them on the frame thread (the browser has no threads to give).
  bool serviceThreads = true;
};

class GameHost {
 public:
  explicit GameHost(HostOptions options);
  ~GameHost();
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  // False when the data folder could not be had; error() says why.
  [[nodiscard]] bool ok() const noexcept { return ok_; }
  [[nodiscard]] const std::string& error() const noexcept { return error_; }

  // Opens the splash scene (objects built; nothing has run a frame yet).
  void boot();
  void frame(float dt);

  eng::World& world() noexcept { return world_; }
  eng::KeyValueStore& store() noexcept { return *store_; }
  plat::GamesService& games() noexcept { return *games_; }
  [[nodiscard]] const std::filesystem::path& dataDir() const noexcept { return dataDir_; }

 private:
  eng::World world_;
  std::filesystem::path dataDir_;
  std::unique_ptr<eng::KeyValueStore> store_;
  std::unique_ptr<plat::GamesService> games_;
  bool ok_ = true;
  bool logFile_ = false;
  bool deterministic_ = true;
  std::string error_;
};
