// The outside services the game reaches: the preference store, the games service,
// the video ads, the web browser, leaving the app, the documents folder and the
// game's settings. Each game's host owns them and fills them in; tests swap fakes.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/Paths.h"
#include "engine/KeyValueStore.h"

namespace eng {
class World;
}

namespace plat {
class GamesService;
class RewardedVideoService;
class PlacementVideoService;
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

// What one game reaches. Empty links read as "no such service here": no store keeps
// nothing, no games service never signs in, no video is ever ready, no browser opens
// nothing; the host fills in what this machine has.
struct GameServices {
  eng::KeyValueStore* store = nullptr;
  // The statistics page's own file beside the record; none for a game that keeps none.
  eng::KeyValueStore* statistics = nullptr;
  plat::GamesService* games = nullptr;
  plat::RewardedVideoService* rewarded = nullptr;
  plat::PlacementVideoService* placement = nullptr;
  // Opens a checked web address in the player's browser; false when it could not.
  std::function<bool(const std::string& url)> openUrl;
  // Asks the front end to end the game (the exit dialog's confirm).
  std::function<void()> quit;
  Platform platform = Platform::Other;
  // The engine's data path and persistent-data path; on the desktop both are the
  // player's data folder.
  std::string dataPath;
  std::string persistentDataPath;
  char separator = '/';
  GameSettings settings;
};

// The running game's services (they belong to its world); empty until its host
// fills them in.
GameServices& services();
// The services of the given game.
[[nodiscard]] GameServices& services(eng::World& w);
