// Which games service a game uses: the server the player named (--server URL, or a
// "server = URL" line in the data folder's settings.txt), else this machine's own.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

inline constexpr std::string_view kSettingsFile = "settings.txt";

// The value of the "server" line of a settings text: lines of "key = value", blank
// lines and lines starting with '#' passed over; the last "server" line counts.
// nullopt when there is none (an empty value says: this machine's own service).
[[nodiscard]] std::optional<std::string> serverOfSettings(std::string_view text);

// The same from `<dataDir>/settings.txt` (outside input: a regular file of at most
// 64 KiB, else none, said in `*note`).
[[nodiscard]] std::optional<std::string> serverOfSettingsFile(const std::filesystem::path& dataDir, std::string* note);

}  // namespace host
