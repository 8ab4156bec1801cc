// The data folder's lock file, held with flock: the kernel lets it go when the
// process ends, however it ends.
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

std::optional<FolderLock> FolderLock::take(const std::filesystem::path& folder, std::string* why,
                                           LockRefusal* refusal) {
  if (refusal) *refusal = LockRefusal::Unavailable;
  const std::filesystem::path file = folder / kFileName;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    if (why) *why = file.string() + " cannot be opened: " + std::strerror(errno);
    return std::nullopt;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    if (refusal && e == EWOULDBLOCK) *refusal = LockRefusal::Held;
    if (why)
      *why = e == EWOULDBLOCK ? "a game is running on " + folder.string()
                              : file.string() + " cannot be locked: " + std::strerror(e);
    return std::nullopt;
  }
  if (refusal) *refusal = LockRefusal::None;
  return FolderLock(fd);
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace plat
