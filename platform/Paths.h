// The user's data folder: where the preference store, the log, the profile and the
// leaderboards live ($XDG_DATA_HOME/planet-idle, ~/.local/share/planet-idle, or --data-dir).
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Reads `file` into `out` when it is a regular file of at most `maxBytes`: a FIFO or a
// device under the name (a folder others write) is never read, and the open never
// blocks. NotAFile sets `*kind` to what stood there; Error leaves errno set.
enum class FileRead { Ok, TooLarge, Error, NotAFile };
[[nodiscard]] FileRead readRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                                       std::vector<std::uint8_t>& out, std::string* kind);
// The same checks with nothing read yet, for a reader that takes the file a piece at
// a time: Ok with `*fd` open for reading (the caller closes it).
[[nodiscard]] FileRead openRegularFile(const std::filesystem::path& file, std::size_t maxBytes, int* fd,
                                       std::string* kind);

// Writes every byte to `fd`, going on after an interrupted or partial write. False
// (with errno set; EIO for a write that wrote nothing) when the rest cannot be written.
[[nodiscard]] bool writeAll(int fd, std::string_view bytes);

// What sits at a name, for log lines: "a regular file", "a directory", "a FIFO",
// "a device", "a symbolic link", "a socket".
[[nodiscard]] std::string_view fileKindName(mode_t mode) noexcept;

// True for what opening or reading a file that is there gives when the system will
// not let it be read (EACCES, EPERM, EIO): the file is not damaged, and must be
// neither set aside nor replaced.
[[nodiscard]] bool cannotBeRead(int err) noexcept;
// For the player, on a second line under the reason: who owns `file` and its mode,
// and how to give the folder back to the user the game runs as ("sudo chown -R").
[[nodiscard]] std::string unreadableFileHelp(const std::filesystem::path& file);

// Opens `file` (`flags` from open(2), O_CREAT allowed) only when it is a regular file
// with no other name: never through a symbolic link, never a hard link someone made to
// another file, never a FIFO or a device (so it never blocks). Close-on-exec; new files
// get mode 0600. -1 with errno set otherwise: ELOOP for a link of either kind,
// EISDIR for a folder, EINVAL for anything else that is not a regular file.
[[nodiscard]] int openOwnFile(const std::filesystem::path& file, int flags);

// A file of the game's own at `file` for writing, whatever sat at that name before: a
// link, a FIFO or a leftover is removed (never followed) and a new empty file made
// with O_EXCL. -1 with errno set when that cannot be done (a folder there, say).
[[nodiscard]] int createOwnFile(const std::filesystem::path& file);

// Sets `file` aside under a name no earlier copy has, "<name>.<tag>-<UTC time>" with
// "-2", "-3"... when that time is taken, and removes the oldest such copies beyond
// `keep`. Renames only: a link is set aside as the link. The new name, or empty (with
// errno set) when the rename fails.
[[nodiscard]] std::optional<std::filesystem::path> keepAside(const std::filesystem::path& file,
                                                             std::string_view tag, int keep);
// The copies keepAside() has made of `file` with `tag`, oldest first.
[[nodiscard]] std::vector<std::filesystem::path> keptAside(const std::filesystem::path& file,
                                                           std::string_view tag);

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
