// Writes log lines to standard error and to log.txt, one write call per line each.
#include "platform/LogSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "engine/Log.h"
#include "platform/Paths.h"

namespace plat {
namespace {

// Writes all of `data`, going on after a partial write or an interrupting signal.
void writeAll(int fd, const char* data, std::size_t size) noexcept {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

class LogFile {
 public:
  explicit LogFile(int fd) noexcept : fd_(fd) {}
  ~LogFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  void write(std::string_view line) {
    // Services may log from their own threads; one lock keeps lines whole and the
    // buffer shared.
    std::lock_guard lock(mutex_);
    buffer_.assign(line);
    buffer_.push_back('\n');
    writeAll(STDERR_FILENO, buffer_.data(), buffer_.size());
    // O_APPEND and one write per line: a line is never torn by a kill, and nothing
    // sits in a user-space buffer when the process dies.
    if (fd_ >= 0) writeAll(fd_, buffer_.data(), buffer_.size());
  }

 private:
  std::mutex mutex_;
  std::string buffer_;
  int fd_ = -1;
};

}  // namespace

bool installLogSink(const std::filesystem::path& folder) {
  std::filesystem::path file = folder / "log.txt";
  // Only a plain file of the game's own is appended to: a link (of either kind) or
  // anything else under the name is set aside, never written through.
  std::string setAside;
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1) {
      const std::string kind = S_ISREG(st.st_mode) ? "a file with other names" : std::string(fileKindName(st.st_mode));
      auto kept = keepAside(file, "bad", 8);
      setAside = "log: log.txt was " + kind + "; " +
                 (kept ? "set aside as " + kept->filename().string() : "it could not be set aside") +
                 ", never written through";
    } else if (static_cast<std::uintmax_t>(st.st_size) > kLogRotateBytes) {
      // rename() replaces a link at the old name; it never follows one.
      std::filesystem::path old = folder / "log.old.txt";
      ::rename(file.c_str(), old.c_str());
    }
  }
  int fd = openOwnFile(file, O_WRONLY | O_CREAT | O_APPEND);
  int err = errno;
  auto sink = std::make_shared<LogFile>(fd);
  eng::setLogSink([sink](std::string_view line) { sink->write(line); });
  if (!setAside.empty()) eng::log(setAside);
  if (fd < 0) {
    eng::log("log: cannot open " + file.string() + ": " + std::strerror(err));
    return false;
  }
  return true;
}

void removeLogSink() { eng::setLogSink(nullptr); }

}  // namespace plat
