// The server setting, read from the data folder's settings.txt.
#include "host/ServerSetting.h"

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>

#include "platform/Paths.h"

namespace host {
namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::string> serverOfSettings(std::string_view text) {
  std::optional<std::string> server;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (trimmed(line.substr(0, eq)) == "server") server = std::string(trimmed(line.substr(eq + 1)));
  }
  return server;
}

std::optional<std::string> serverOfSettingsFile(const std::filesystem::path& dataDir, std::string* note) {
  std::vector<std::uint8_t> bytes;
  std::string kind;
  const std::filesystem::path file = dataDir / kSettingsFile;
  switch (plat::readRegularFile(file, 64u << 10, bytes, &kind)) {
    case plat::FileRead::Ok:
      return serverOfSettings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    case plat::FileRead::TooLarge:
      if (note) *note = std::string(kSettingsFile) + " is larger than 64 KiB; not read";
      return std::nullopt;
    case plat::FileRead::NotAFile:
      if (note) *note = std::string(kSettingsFile) + " is " + kind + ", not a file; not read";
      return std::nullopt;
    case plat::FileRead::Error:
      if (errno != ENOENT && note)
        *note = std::string(kSettingsFile) + " cannot be read (" + std::error_code(errno, std::generic_category()).message() + ")";
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace host
