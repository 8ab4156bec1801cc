// The user's data folder: where the preference store, the log, the profile and the
// leaderboards live ($XDG_DATA_HOME/planet-idle, ~/.local/share/planet-idle, or --data-dir).
#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace plat {

// The folder the game uses when no --data-dir is given: $XDG_DATA_HOME/planet-idle when
// that variable holds an absolute path, else $HOME/.local/share/planet-idle (the home
// folder from the password database when $HOME is unset or relative). Empty when no
// home folder can be found at all.
[[nodiscard]] std::filesystem::path defaultDataFolderPath();

// Creates `dir` and every missing parent, each new one with mode 0700 (the player's
// files are nobody else's business). An existing folder keeps its mode. False, with a
// log line, when it cannot be made or exists as something other than a folder.
[[nodiscard]] bool makeFolders(const std::filesystem::path& dir);

// Replaces `file` with `bytes` so that a kill or a power cut leaves the old content or
// the new, never a mix: a temporary file beside it is written, synced and renamed over
// it, and the folder is synced. Mode 0600. False (with errno set) on failure. For small
// files written now and then; the preference store has a cheaper way of its own.
[[nodiscard]] bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

class DataFolder {
 public:
  // The folder named by `override` (the --data-dir argument) or else the default one,
  // created when missing. Empty, with a log line saying why, when it cannot be had.
  [[nodiscard]] static std::optional<DataFolder> open(
      const std::optional<std::filesystem::path>& override = std::nullopt);

  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
  // A file directly inside the folder.
  [[nodiscard]] std::filesystem::path file(std::string_view name) const { return path_ / name; }

 private:
  explicit DataFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace plat
