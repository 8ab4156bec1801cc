// Finding and creating the user's data folder.
#include "platform/Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

bool cannotBeRead(int err) noexcept { return err == EACCES || err == EPERM || err == EIO; }

std::string unreadableFileHelp(const std::filesystem::path& file) {
  struct stat st {};
  std::string owner;
  if (::stat(file.c_str(), &st) == 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    owner = "소유자 uid " + std::to_string(st.st_uid) + ", 권한 " + mode + "; ";
  }
  const std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  return owner + "고치려면: sudo chown -R " + std::to_string(::geteuid()) + ":" + std::to_string(::getegid()) + " " +
         folder.string();
}

std::string_view fileKindName(mode_t mode) noexcept {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

int openOwnFile(const std::filesystem::path& file, int flags) {
  // O_NONBLOCK: a FIFO planted under the name must not hold the game up in open().
  int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = errno;
  else if (S_ISDIR(st.st_mode))
    err = EISDIR;
  else if (!S_ISREG(st.st_mode))
    err = EINVAL;
  else if (st.st_nlink > 1)
    err = ELOOP;  // another name for the same file: writing here writes there
  if (err == 0) {
    // Regular files never block; reads and writes go back to the ordinary kind.
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
  }
  ::close(fd);
  errno = err;
  return -1;
}

int createOwnFile(const std::filesystem::path& file) {
  // unlink() removes a link itself, never its target.
  if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
    if (errno == EISDIR || errno == EPERM) errno = EISDIR;
    return -1;
  }
  return openOwnFile(file, O_RDWR | O_CREAT | O_EXCL);
}

FileRead openRegularFile(const std::filesystem::path& file, std::size_t maxBytes, int* fdOut, std::string* kind) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return FileRead::Error;
  if (!S_ISREG(st.st_mode)) {
    *kind = fileKindName(st.st_mode);
    return FileRead::NotAFile;
  }
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return FileRead::TooLarge;
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return FileRead::Error;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *kind = fileKindName(st.st_mode);
    ::close(fd);
    return FileRead::NotAFile;
  }
  *fdOut = fd;
  return FileRead::Ok;
}

FileRead readRegularFile(const std::filesystem::path& file, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                         std::string* kind) {
  int fd = -1;
  if (const FileRead opened = openRegularFile(file, maxBytes, &fd, kind); opened != FileRead::Ok) return opened;
  out.clear();
  std::array<std::uint8_t, 65536> buf{};
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      errno = err;
      return FileRead::Error;
    }
    if (n == 0) break;
    out.insert(out.end(), buf.data(), buf.data() + n);
    // it may have grown since it was looked at
    if (out.size() > maxBytes) {
      ::close(fd);
      return FileRead::TooLarge;
    }
  }
  ::close(fd);
  return FileRead::Ok;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::path temp = file;
  temp += ".tmp";
  // The folder may be shared (a synced one): a link planted as the temporary must
  // never carry the write out of it.
  int fd = createOwnFile(temp);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes);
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

namespace {

// "<name>.<tag>-" and the time and counter of a kept-aside copy's name.
struct AsideName {
  std::string time;  // YYYYMMDDTHHMMSSZ
  long counter = 1;
};

std::optional<AsideName> parseAside(std::string_view name, std::string_view prefix) {
  constexpr std::size_t kTimeChars = 16;
  if (!name.starts_with(prefix) || name.size() < prefix.size() + kTimeChars) return std::nullopt;
  std::string_view rest = name.substr(prefix.size());
  AsideName a{std::string(rest.substr(0, kTimeChars))};
  for (std::size_t i = 0; i < kTimeChars; ++i) {
    const char c = a.time[i];
    const bool ok = i == 8 ? c == 'T' : i == 15 ? c == 'Z' : c >= '0' && c <= '9';
    if (!ok) return std::nullopt;
  }
  rest.remove_prefix(kTimeChars);
  if (rest.empty()) return a;
  if (rest.size() < 2 || rest.size() > 5 || rest[0] != '-') return std::nullopt;
  long n = 0;
  for (char c : rest.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  a.counter = n;
  return a;
}

std::string asidePrefix(const std::filesystem::path& file, std::string_view tag) {
  return file.filename().string() + "." + std::string(tag) + "-";
}

// rename() that never replaces: the copy set aside an instant ago must survive.
bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A file system (or a C library, the browser's) without the flag: look first (a race
  // here costs at most one copy).
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::vector<std::filesystem::path> keptAside(const std::filesystem::path& file, std::string_view tag) {
  const std::string prefix = asidePrefix(file, tag);
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::vector<std::pair<AsideName, std::filesystem::path>> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (auto a = parseAside(it->path().filename().string(), prefix)) found.emplace_back(*a, it->path());
  std::sort(found.begin(), found.end(), [](auto& x, auto& y) {
    if (x.first.time != y.first.time) return x.first.time < y.first.time;
    return x.first.counter < y.first.counter;
  });
  std::vector<std::filesystem::path> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

std::optional<std::filesystem::path> keepAside(const std::filesystem::path& file, std::string_view tag, int keep) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  const std::string base = asidePrefix(file, tag) + stamp;
  // Numbered after every copy of this second, never into a gap a removal left: a
  // name reused would sort as the oldest.
  long next = 1;
  const std::string prefix = asidePrefix(file, tag);
  for (const auto& p : keptAside(file, tag)) {
    auto a = parseAside(p.filename().string(), prefix);
    if (a && a->time == stamp) next = std::max(next, a->counter + 1);
  }
  std::optional<std::filesystem::path> kept;
  for (long n = next; n <= 9999 && !kept; ++n) {
    std::filesystem::path to = file.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
    if (renameNoReplace(file, to)) kept = to;
    else if (errno != EEXIST) return std::nullopt;
  }
  if (!kept) {
    errno = EEXIST;
    return std::nullopt;
  }
  // Oldest first, never the one just made.
  std::vector<std::filesystem::path> all = keptAside(file, tag);
  const std::size_t bound = static_cast<std::size_t>(std::max(keep, 1));
  for (std::size_t i = 0; i + bound < all.size(); ++i) {
    if (all[i] == *kept) continue;
    std::error_code ec;
    std::filesystem::remove_all(all[i], ec);
  }
  return kept;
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
