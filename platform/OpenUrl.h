// Opening a web address in the desktop's browser. Only plain http and https
// addresses get through, and the browser is started without a shell, so an address
// can never become a command.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace plat {

// The longest address handed to the browser.
inline constexpr std::size_t kMaxUrlLength = 2048;

// Whether `url` may be opened: "http://" or "https://" (any case), then a host of
// letters, digits, dots and hyphens (or a bracketed IPv6 address) with an optional
// port of digits, then an optional path, query or fragment made of the characters
// a URI carries as they are (letters, digits, -._~ !&()*+,;= :@/?#; $ and ' only
// as %24 and %27) and %XX escapes; spaces, control characters, non-ASCII bytes, a
// user name or password and anything else are refused. At most kMaxUrlLength bytes.
[[nodiscard]] bool isOpenableUrl(std::string_view url) noexcept;

// What an accepted address is handed to instead of the browser (tests and scripts
// record it); empty: the browser.
using UrlLauncher = std::function<bool(const std::string& url)>;

// Opens `url` in the browser through xdg-open, started with fork and execvp and not
// waited for, or hands it to `launcher` when one is given. False when the address
// is refused or could not be opened.
bool openUrl(std::string_view url, const UrlLauncher& launcher = {});

}  // namespace plat
