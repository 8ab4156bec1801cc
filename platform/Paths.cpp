// Finding and creating the user's data folder.
#include "platform/Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace plat {
namespace {

constexpr const char* kFolderName = "planet-idle";

// Only an absolute path counts: a relative one in these variables would depend on the
// directory the game happens to be started from.
std::optional<std::filesystem::path> absoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

std::optional<std::filesystem::path> homeFolder() {
  if (auto home = absoluteEnv("HOME")) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/')
    return std::filesystem::path(found->pw_dir);
  return std::nullopt;
}

}  // namespace

std::filesystem::path defaultDataFolderPath() {
  if (auto xdg = absoluteEnv("XDG_DATA_HOME")) return *xdg / kFolderName;
  if (auto home = homeFolder()) return *home / ".local" / "share" / kFolderName;
  return {};
}

bool makeFolders(const std::filesystem::path& dir) {
  if (dir.empty()) {
    eng::log("data folder: no path to create");
    return false;
  }
  // Walk down from the root so that each missing level is made by us, with our mode.
  std::filesystem::path partial;
  for (const auto& part : dir.lexically_normal()) {
    partial /= part;
    if (part.empty() || part == "/" || part == "." || part == "..") continue;
    if (mkdir(partial.c_str(), 0700) == 0) continue;
    int err = errno;
    struct stat st {};
    if (err == EEXIST && stat(partial.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    eng::log("data folder: cannot create " + partial.string() + ": " +
             (err == EEXIST ? std::string("exists and is not a folder") : std::strerror(err)));
    return false;
  }
  return true;
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::path temp = file;
  temp += ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  bool ok = true;
  while (ok && left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ok = ok && ::fdatasync(fd) == 0;
  int err = errno;
  ::close(fd);
  if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    errno = err;
    return false;
  }
  std::filesystem::path dir = file.parent_path();
  int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

std::optional<DataFolder> DataFolder::open(const std::optional<std::filesystem::path>& override) {
  std::filesystem::path dir = override ? *override : defaultDataFolderPath();
  if (dir.empty()) {
    eng::log("data folder: no home folder found; pass --data-dir DIR");
    return std::nullopt;
  }
  if (!makeFolders(dir)) return std::nullopt;
  // Files are later named relative to it, so pin it down now: a relative --data-dir must
  // not move when the working directory does.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
  return DataFolder(ec ? dir : absolute.lexically_normal());
}

}  // namespace plat
