// The claim of a running game on its data folder: an exclusive lock on the file
// game.lock inside it, held while the game runs and let go with the process, so that
// a tool working on the same folder (the save tool) can tell and refuse to write.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace plat {

// Why a lock was not had: a running game holds it, or the lock file cannot be made or
// locked at all (a read-only folder, a link in its place), where no game need be running.
enum class LockRefusal { None, Held, Unavailable };

class FolderLock {
 public:
  static constexpr const char* kFileName = "game.lock";
  // The lock, or nothing with the reason in `*why` and its kind in `*refusal`. The lock
  // file is never followed through a link.
  [[nodiscard]] static std::optional<FolderLock> take(const std::filesystem::path& folder, std::string* why,
                                                      LockRefusal* refusal = nullptr);
  FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace plat
