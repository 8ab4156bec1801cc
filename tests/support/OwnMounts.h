// Runs a piece of a test in a child process with a mount namespace of its own, where
// it may mount a small tmpfs (a full disk) or a read-only bind (a read-only file
// system) without touching the machine. Root gets a plain mount namespace; anyone
// else a user namespace where that is allowed (Debian allows it by default).
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace plat::testing {

namespace detail {
inline bool writeProcFile(const char* path, const std::string& text) {
  int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

inline std::string enterOwnMounts() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWNS) != 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      return std::string("no mount namespace: ") + std::strerror(errno);
    if (!writeProcFile("/proc/self/setgroups", "deny") ||
        !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return "cannot map the user into its namespace";
  }
  // Nothing mounted here may reach the machine's own mount table.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("cannot make the mounts private: ") + std::strerror(errno);
  return {};
}
}  // namespace detail

// The text `body` returns, or nullopt with the reason in `*why` when the machine gives
// no mount namespace. The body runs in a forked child: it reports through its text,
// never through test assertions.
inline std::optional<std::string> inOwnMounts(const std::function<std::string()>& body, std::string* why) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *why = "no pipe";
    return std::nullopt;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string refused = detail::enterOwnMounts();
    std::string out = refused.empty() ? "\x01" + body() : "\x02" + refused;
    const char* p = out.data();
    std::size_t left = out.size();
    while (left > 0) {
      ssize_t n = ::write(fds[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  if (pid > 0) ::waitpid(pid, &status, 0);
  if (got.empty() || got[0] == '\x02') {
    *why = got.empty() ? "the child died" : got.substr(1);
    return std::nullopt;
  }
  return got.substr(1);
}

// Mounts a tmpfs of `bytes` at `dir` (inside inOwnMounts only); empty on success.
inline std::string mountSmallDisk(const std::filesystem::path& dir, std::size_t bytes) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
    return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  return {};
}

// Makes `dir` read-only from here on (inside inOwnMounts only); empty on success.
inline std::string makeReadOnly(const std::filesystem::path& dir) {
  if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      ::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
    return std::string("cannot make a read-only bind: ") + std::strerror(errno);
  return {};
}

}  // namespace plat::testing
