// The outside services the game reaches: the preference store, the games service,
// the documents folder and the game's settings. main() fills them in; tests swap fakes.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/Paths.h"
#include "engine/KeyValueStore.h"

namespace plat {
class GamesService;
}

// Values that a shipped build configures rather than codes.
struct GameSettings {
  std::string gameVersion = "1.0.0";
  std::string leaderboardBosses = "leaderboard_bosses";
  std::string leaderboardStage = "leaderboard_stage";
  std::string webAddress = "https://example.com/planet-idle";
  std::string adAppId = "local-app";
  std::string rewardedAdUnit = "local-rewarded";
  std::string placementGameId = "local-placement";
  float videoSeconds = 5.0f;
  bool adsEnabled = true;
  // The code library the cloud copy of the record names as its class's home.
  std::string nrbfLibraryName = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
};

struct GameServices {
  eng::KeyValueStore* store = nullptr;
  plat::GamesService* games = nullptr;
  Platform platform = Platform::Other;
  // The engine's data path and persistent-data path; on the desktop both are the
  // player's data folder.
  std::string dataPath;
  std::string persistentDataPath;
  char separator = '/';
  GameSettings settings;
};

// The live services; empty pointers until main() or a test fills them in.
GameServices& services();
