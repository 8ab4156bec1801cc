// The documents folder on each platform.
#include "core/Paths.h"

namespace {

// The folder that holds `path`: everything before its last "/", the root for a path
// right under it, and nothing at all when there is no "/".
std::string_view parentOf(std::string_view path) noexcept {
  const size_t cut = path.rfind('/');
  if (cut == std::string_view::npos) return {};
  if (cut == 0) return path.substr(0, 1);
  return path.substr(0, cut);
}

std::string joined(std::string_view folder, std::string_view name, char separator) {
  std::string out(folder);
  if (!out.empty() && out.back() != separator && out.back() != '/') out.push_back(separator);
  out += name;
  return out;
}

}  // namespace

std::string pathForDocumentsFile(Platform platform, std::string_view dataPath,
                                 std::string_view persistentDataPath, std::string_view filename,
                                 char separator) {
  switch (platform) {
    case Platform::IPhone: {
      // dataPath is ".../<app>.app/Data": drop "/Data", then the bundle folder.
      constexpr size_t kDataSuffix = 5;
      const std::string_view bundle =
          dataPath.size() >= kDataSuffix ? dataPath.substr(0, dataPath.size() - kDataSuffix)
                                         : std::string_view{};
      return joined(joined(parentOf(bundle), "Documents", separator), filename, separator);
    }
    case Platform::Android:
      return joined(parentOf(persistentDataPath), filename, separator);
    case Platform::Other:
      break;
  }
  return joined(dataPath, filename, separator);
}
