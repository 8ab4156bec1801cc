// Saved games, the cloud copy of the record: the interface a games service offers and
// the desktop's folder of files (a synced folder makes it a real cloud); the scripted
// fake for tests is FakeSavedGames. Every completion reaches the game through the
// frame thread's queue the saved games were given.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class MainThreadQueue;
}

namespace plat {

// Only Success counts as success.
enum class SavedGameStatus { Success, NotSignedIn, NotFound, IoError, Busy };
[[nodiscard]] std::string_view savedGameStatusName(SavedGameStatus status) noexcept;

// An opened saved game as the service describes it.
struct SavedGameInfo {
  std::string name;
  // The played time of the copy that conflict resolution kept; 0 for a new game.
  std::chrono::milliseconds playedTime{0};
  std::string description;
};

// The three requests of an exchange.
enum class SavedGameStep { Open, Commit, Read };

class SavedGames {
 public:
  static constexpr std::size_t kMaxBytes = 3u << 20;
  static constexpr std::size_t kMaxDescriptionBytes = 1024;

  virtual ~SavedGames() = default;
  using Opened = std::function<void(SavedGameStatus, SavedGameInfo)>;
  using Written = std::function<void(SavedGameStatus)>;
  using Read = std::function<void(SavedGameStatus, std::vector<std::uint8_t>)>;

  // Opens the saved game `name`. A game never written opens as an empty one (played
  // time 0, no bytes). When several copies exist, the one with the longest played
  // time is kept and the others are set aside. NotSignedIn while nobody is signed in.
  virtual void open(std::string name, Opened done) = 0;
  // Replaces its bytes (at most kMaxBytes) and metadata (a description of at most
  // kMaxDescriptionBytes), all at once or not at all.
  virtual void commit(const SavedGameInfo& game, std::vector<std::uint8_t> bytes,
                      std::chrono::milliseconds playedTime, std::string description, Written done) = 0;
  // The bytes of the opened game; empty for a game never written.
  virtual void read(const SavedGameInfo& game, Read done) = 0;
};

// The switch of the saved games of this machine (the folder and the fake) that makes
// one step fail; a player's real cloud has none.
class SavedGameFailures {
 public:
  // While set, every request of `step` answers `status` without doing its work
  // (scenarios: `service cloud fail-open`); nullopt clears it. Any thread.
  void injectFailure(std::optional<SavedGameStep> step, SavedGameStatus status = SavedGameStatus::IoError);

 protected:
  ~SavedGameFailures() = default;
  [[nodiscard]] std::optional<SavedGameStatus> injected(SavedGameStep step) const;

 private:
  mutable std::mutex injectMutex_;
  std::optional<SavedGameStep> failStep_;
  SavedGameStatus failStatus_ = SavedGameStatus::IoError;
};

// ---- the folder of files ---------------------------------------------------------

// A player id becomes at most this many bytes of file name.
inline constexpr std::size_t kMaxSavedGameNameBytes = 64;

// The file of saved game `name`: the name with every byte other than A-Z a-z 0-9 - _
// written as %XX (so no name reaches outside the folder, names stay distinct and none
// looks like a sync tool's copy of another), then ".dat". Empty for an empty name or
// one longer than kMaxSavedGameNameBytes.
[[nodiscard]] std::optional<std::string> savedGameFileName(std::string_view name);

// Whether `file` is a copy that a sync tool made of the game whose file is `canonical`
// ("x.dat"): "x (…).dat" (conflicted copies, numbered duplicates) or
// "x.sync-conflict-….dat".
[[nodiscard]] bool isConflictCopy(std::string_view file, std::string_view canonical) noexcept;

// A saved game's file: a 28-byte header (magic "PISG", version, header size, played
// milliseconds, description and data lengths, CRC-32 of it all), the description,
// the bytes.
struct SavedGameFile {
  std::chrono::milliseconds playedTime{0};
  std::string description;
  std::vector<std::uint8_t> bytes;
};
[[nodiscard]] std::string encodeSavedGameFile(const SavedGameFile& game);
// Empty for anything that is not a whole file of this kind.
[[nodiscard]] std::optional<SavedGameFile> decodeSavedGameFile(std::span<const std::uint8_t> file);

// The environment variable that moves the folder (a synced folder, say).
inline constexpr const char* kCloudDirVariable = "PLANET_IDLE_CLOUD_DIR";
// The folder of saved games for a data folder: $PLANET_IDLE_CLOUD_DIR when it holds
// an absolute path, else `<dataFolder>/cloud`.
[[nodiscard]] std::filesystem::path defaultSavedGamesFolder(const std::filesystem::path& dataFolder);

// Saved games as files in a folder, one per game. The file work runs where `post`
// sends it (the games service's own thread, in order); completions and log lines are
// posted to the frame thread's queue `frame`. A file that cannot be read is moved
// aside as "<file>.bad-<UTC time>"; a copy that loses a conflict is kept as
// "<file>.superseded-<UTC time>" (keepAside()): never over an earlier one, the newest
// kKeptAside of each kept.
class FolderSavedGames final : public SavedGames, public SavedGameFailures {
 public:
  static constexpr int kKeptAside = 8;

  using Post = std::function<void(std::function<void()>)>;
  using SignedIn = std::function<bool()>;

  FolderSavedGames(eng::MainThreadQueue& frame, std::filesystem::path folder, Post post, SignedIn signedIn);

  void open(std::string name, Opened done) override;
  void commit(const SavedGameInfo& game, std::vector<std::uint8_t> bytes, std::chrono::milliseconds playedTime,
              std::string description, Written done) override;
  void read(const SavedGameInfo& game, Read done) override;

  // The player's choice of folder (a setting); requests already handed over use the old one.
  void setFolder(std::filesystem::path folder);
  [[nodiscard]] std::filesystem::path folder() const;

 private:
  struct Resolved {
    SavedGameStatus status = SavedGameStatus::Success;
    SavedGameFile game;
  };
  [[nodiscard]] Resolved resolve(const std::string& name, const std::filesystem::path& folder) const;
  [[nodiscard]] SavedGameStatus write(const std::string& name, const std::filesystem::path& folder,
                                      const SavedGameFile& game) const;

  eng::MainThreadQueue& frame_;
  mutable std::mutex mutex_;
  std::filesystem::path folder_;
  Post post_;
  SignedIn signedIn_;
};

}  // namespace plat
