// The global manager: the one component that outlives every scene. It holds the save
// record, the balance tables, the achievement thresholds, the music player, the
// arrival flags and the links to the live scene controllers.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/PlayerSettings.h"
#include "core/Statistics.h"
#include "core/Tables.h"
#include "core/UserInfo.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Probes.h"
#include "engine/WorldLink.h"

class CsSplashManager;
class CsGameManager;
class CsStageManager;
class AdMobManager;
namespace plat {
enum class SavedGameStatus;
struct SavedGameInfo;
}  // namespace plat

// Where a balance table came from at the last Loadxml.
enum class TableOrigin { None, Documents, BuiltIn };

// A balance table as a game would load it now: its file name ("xml_boss"), where it
// comes from and its text.
struct TableInUse {
  std::string file;
  TableOrigin origin = TableOrigin::None;
  std::string text;
};
// The five tables, in load order, that the game of `w` would load now in Loadxml
// (the documents folder's where they read as tables, else the built-in ones).
[[nodiscard]] std::array<TableInUse, 5> tablesInUse(eng::World& w);

class Manager : public eng::Component {
 public:
  // The one live manager of the running game; reads as empty once it is gone. Each
  // game (world) has its own.
  static inline eng::WorldLink<Manager> instance;
  // The manager of the given game, or null before it is made and once it is gone.
  [[nodiscard]] static Manager* of(eng::World& w) noexcept { return instance.of(w); }

  eng::Ref<CsSplashManager> csSplash;
  eng::Ref<CsGameManager> csGame;
  eng::Ref<CsStageManager> csStage;
  userInfo user;
  userReinforce UserReinforce;
  userDimention UserDimention;
  userPat UserPat;
  userMonster UserMonster;
  userBoss UserBoss;
  // Thresholds of achievements 1..19 (entries 0..18).
  std::array<int32_t, 19> achievements{};
  eng::Ref<AdMobManager> adMob;
  int32_t _d1 = 0;
  int32_t _d2 = 0;
  eng::Ref<eng::AudioSource> audioSource;
  std::vector<eng::AudioClipPtr> audioClips;
  std::string gameVersion;
  std::string sceneName;
  // The statistics page's figures, written beside the record.
  StatisticsKeeper stats;
  // The player's choices of sound and number form, read from the store as the
  // manager is made and changed by the settings.
  settings::SoundChoices sound;
  bool shortNumbers = false;
  // The music's level before the player's own volume.
  static constexpr float kMusicVolume = 0.6f;
  // A counter as the player chose to see it: "#,##0", or its short form.
  [[nodiscard]] std::string counterText(int64_t value) const;

  Manager();
  static Manager* GetInstance();
  void bgmPlay(int i);
  void LoadScene();

  void CreateUserInfo();
  void SaveUserInfo();
  void LoadUserInfo();

  void Loadxml();
  [[nodiscard]] std::string pathForDocumentsFile(std::string_view filename) const;
  // Origins of the five tables, in load order: reinforce, dimention, boss, pat, monster.
  std::array<TableOrigin, 5> tableOrigins{};
  [[nodiscard]] TableOrigin tableOrigin(std::string_view managerField) const;

  void achievement1();
  void achievement2();
  void achievement3();
  void achievement4();
  void achievement5();
  void achievement6();
  void achievement7();
  void achievement8();
  void achievement9();
  void achievement10();
  void achievement11();
  void achievement12();
  void achievement13();
  void achievement14();
  void achievement15();
  void achievement16();
  void achievement17();
  void achievement18();
  void achievement19();
  void achievement20();
  // Check of achievement n (1..20).
  void achievement(int n);
  void leaderboard01();
  void leaderboard02();

  // The cloud copy of the record (core/CloudSave.cpp). Each exchange ends in SaveCom()
  // or Fail() of the live play-scene controllers, or, after a download, in the planet
  // field with the downloaded record.
  void CloudSave();
  void CloudLoad();
  void OpenSavedGame(std::string filename, bool bSave);
  void OnSavedGameOpenedToSave(plat::SavedGameStatus status, plat::SavedGameInfo game);
  void SaveGame(plat::SavedGameInfo game, std::vector<uint8_t> savedData, std::chrono::milliseconds totalPlaytime);
  void OnSavedGameWritten(plat::SavedGameStatus status, plat::SavedGameInfo game);
  void OnSavedGameOpenedToRead(plat::SavedGameStatus status, plat::SavedGameInfo game);
  void LoadGameData(plat::SavedGameInfo game);
  void OnSavedGameDataRead(plat::SavedGameStatus status, std::vector<uint8_t> data);

  // Saves made so far in this run (benchmarks and tests watch it).
  [[nodiscard]] uint64_t saves() const noexcept { return saves_; }

  void awake() override;
  // Keeps the effects and the music at the player's choices; counts the time played.
  void update() override;

 private:
  // Binds CloudSave and CloudLoad as operations (scripts, buttons) as the manager is made.
  bool bindCloudOps();
  uint64_t saves_ = 0;
  bool cloudOpsBound_ = bindCloudOps();
};

// The counter an achievement compares, at the record's own width: gold past 2^31 is
// still more than 10,000 (narrowed to 32 bits, 2,500,000,000 read as a negative number
// and the gold achievements were never granted); achievements 1..19.
[[nodiscard]] int64_t achievementCounter(const userInfo& u, int n);
// The built-in thresholds of achievements 1..19 and the list items' targets 1..20.
[[nodiscard]] std::array<int32_t, 19> defaultAchievementThresholds();
// The scenario switches of the cloud copy (`service cloud ok|fail-open|...`).
void registerCloudProbes(eng::Probes& probes);
