// The address check and the browser start: xdg-open in a grandchild process, so
// the game neither waits for the browser nor leaves a finished child behind.
#include "platform/OpenUrl.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

namespace {

bool isAlpha(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool isHex(char c) noexcept { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Characters a path, query or fragment may carry as they are.
bool isPathChar(char c) noexcept {
  if (isAlpha(c) || isDigit(c)) return true;
  switch (c) {
    case '-': case '.': case '_': case '~':  // unreserved
    // sub-delimiters, but for $ and ': xdg-open is itself a shell script, so the two
    // characters that begin shell expansion and quoting travel percent-encoded
    case '!': case '&': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
    case ':': case '@': case '/': case '?': case '#':
      return true;
    default:
      return false;
  }
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) noexcept {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (lower(s[i]) != prefix[i]) return false;
  return true;
}

// host [":" port], where host is a name or a bracketed IPv6 address.
bool isAuthority(std::string_view a) noexcept {
  size_t i = 0;
  if (!a.empty() && a[0] == '[') {
    const size_t close = a.find(']');
    if (close == std::string_view::npos || close < 3) return false;
    for (size_t k = 1; k < close; ++k)
      if (!isHex(a[k]) && a[k] != ':' && a[k] != '.') return false;
    i = close + 1;
  } else {
    while (i < a.size() && (isAlpha(a[i]) || isDigit(a[i]) || a[i] == '.' || a[i] == '-')) ++i;
    if (i == 0 || !(isAlpha(a[0]) || isDigit(a[0]))) return false;
  }
  if (i == a.size()) return true;
  if (a[i] != ':') return false;
  const std::string_view port = a.substr(i + 1);
  if (port.empty() || port.size() > 5) return false;
  long value = 0;
  for (char c : port) {
    if (!isDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return value <= 65535;
}

bool launchBrowser(const std::string& url) {
  int fds[2] = {-1, -1};
  // the write end closes itself when xdg-open starts: an end of file then means success
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  // everything the children need is made before forking
  std::string argument = url;
  char program[] = "xdg-open";
  char* argv[] = {program, argument.data(), nullptr};
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (child == 0) {
    ::close(fds[0]);
    const pid_t browser = ::fork();
    if (browser == 0) {
      ::setsid();
      const int devnull = ::open("/dev/null", O_RDONLY);
      if (devnull >= 0) {
        ::dup2(devnull, STDIN_FILENO);
        if (devnull != STDIN_FILENO) ::close(devnull);
      }
      ::execvp(program, argv);
      const int err = errno;
      [[maybe_unused]] const ssize_t w = ::write(fds[1], &err, sizeof err);
      ::_exit(127);
    }
    if (browser < 0) {
      const int err = errno;
      [[maybe_unused]] const ssize_t w = ::write(fds[1], &err, sizeof err);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n = 0;
  do {
    n = ::read(fds[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  ::close(fds[0]);
  return n == 0;
}

}  // namespace

bool isOpenableUrl(std::string_view url) noexcept {
  if (url.empty() || url.size() > kMaxUrlLength) return false;
  size_t start = 0;
  if (startsWithNoCase(url, "https://")) {
    start = 8;
  } else if (startsWithNoCase(url, "http://")) {
    start = 7;
  } else {
    return false;
  }
  size_t end = url.find_first_of("/?#", start);
  if (end == std::string_view::npos) end = url.size();
  if (!isAuthority(url.substr(start, end - start))) return false;
  for (size_t i = end; i < url.size(); ++i) {
    const char c = url[i];
    if (c == '%') {
      if (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2])) return false;
      i += 2;
      continue;
    }
    if (!isPathChar(c)) return false;
  }
  return true;
}

bool openUrl(std::string_view url, const UrlLauncher& launcher) {
  if (!isOpenableUrl(url)) return false;
  const std::string address(url);
  return launcher ? launcher(address) : launchBrowser(address);
}

}  // namespace plat
