// The save tool's commands.
#include "savetool/SaveTool.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "core/Nrbf.h"
#include "core/Services.h"
#include "core/Tables.h"
#include "core/UserInfo.h"
#include "engine/Log.h"
#include "platform/FileStore.h"
#include "platform/FolderLock.h"
#include "platform/Paths.h"

namespace savetool {
namespace {

constexpr const char* kUsage =
    "usage: planet-idle save show [--data-dir DIR]\n"
    "       planet-idle save generations [--data-dir DIR]\n"
    "       planet-idle save export [--format json|cloud] --out FILE [--data-dir DIR]\n"
    "       planet-idle save import FILE [--data-dir DIR]\n"
    "       planet-idle save check FILE\n";

// The key the game keeps its record under.
constexpr const char* kRecordKey = "json";

struct Args {
  std::string command;
  std::optional<std::string> file;
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::string> out;
  std::string format = "json";
};

// A file of the player's, read as the game reads outside files: a regular file only,
// not through a link, of bounded size.
std::optional<std::string> readOutside(const std::string& path, std::string& why) {
  auto text = readTableFile(path, &why);
  if (!text) why = path + ": " + why;
  return text;
}

struct Decoded {
  std::optional<userInfo> record;
  std::string error;
  std::vector<std::string> notes;
  const char* form = "";
};

// A record as JSON text or as the cloud's binary stream, told apart by the first
// byte (a JSON record opens with '{' after any white space).
Decoded decode(std::string_view bytes) {
  Decoded d;
  size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] == '\t')) ++i;
  if (i < bytes.size() && bytes[i] == '{') {
    UserInfoParse p = parseUserInfo(bytes);
    d = {std::move(p.record), std::move(p.error), std::move(p.notes), "JSON"};
  } else {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    NrbfParse p = parseUserInfoNrbf(std::span<const std::uint8_t>(data, bytes.size()));
    d = {std::move(p.record), std::move(p.error), std::move(p.notes), "cloud"};
  }
  return d;
}

std::filesystem::path folderOf(const Args& a, std::string& why) {
  if (a.dataDir) return *a.dataDir;
  auto folder = plat::DataFolder::open(std::nullopt);
  if (!folder) {
    why = "the player's data folder cannot be found";
    return {};
  }
  return folder->path();
}

// The newest whole generation's record text in the folder's store.
std::optional<std::string> storedRecord(const std::filesystem::path& dir, std::string& why) {
  const auto file = dir / plat::FileStore::kFileName;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
    why = "no saved game in " + dir.string();
    return std::nullopt;
  }
  auto bytes = readOutside(file.string(), why);
  if (!bytes) return std::nullopt;
  const plat::StoreImage image = plat::readStoreImage(*bytes);
  if (image.copies.empty()) {
    why = file.string() + ": no whole generation in the store";
    return std::nullopt;
  }
  auto entries = plat::parseStorePayload(image.copies.front().payload);
  if (!entries) {
    why = file.string() + ": the newest generation's entries do not hold together";
    return std::nullopt;
  }
  for (auto& [k, v] : *entries)
    if (k == kRecordKey) return v;
  why = file.string() + ": the store holds no record";
  return std::nullopt;
}

int show(const Args& a, std::ostream& out, std::ostream& err) {
  std::string why;
  const auto dir = folderOf(a, why);
  auto text = dir.empty() ? std::nullopt : storedRecord(dir, why);
  if (!text) {
    err << "planet-idle save: " << why << "\n";
    return 1;
  }
  out << *text << "\n";
  return 0;
}

int generations(const Args& a, std::ostream& out, std::ostream& err) {
  std::string why;
  const auto dir = folderOf(a, why);
  if (dir.empty()) {
    err << "planet-idle save: " << why << "\n";
    return 1;
  }
  const auto file = dir / plat::FileStore::kFileName;
  auto bytes = readOutside(file.string(), why);
  if (!bytes) {
    err << "planet-idle save: " << why << "\n";
    return 1;
  }
  const plat::StoreImage image = plat::readStoreImage(*bytes);
  // the slots carry no time of their own: the file's last change is the newest one's
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(file, ec);
  std::string when = "unknown";
  if (!ec) {
    // the file clock and the system clock differ by a fixed offset: measured now
    const auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        written - std::filesystem::file_time_type::clock::now() + std::chrono::system_clock::now());
    const std::time_t t = std::chrono::system_clock::to_time_t(sys);
    char buf[32];
    if (std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", std::localtime(&t))) when = buf;
  }
  out << "generation  slot  bytes  record bytes  written\n";
  bool first = true;
  for (const auto& c : image.copies) {
    size_t record = 0;
    if (auto entries = plat::parseStorePayload(c.payload))
      for (auto& [k, v] : *entries)
        if (k == kRecordKey) record = v.size();
    out << c.generation << "  " << c.slot << "  " << c.payload.size() << "  " << record << "  "
        << (first ? when : std::string("before it")) << "\n";
    first = false;
  }
  for (int slot : image.damaged) out << "damaged  " << slot << "\n";
  if (image.copies.empty()) out << "(no whole generation)\n";
  return 0;
}

int exportRecord(const Args& a, std::ostream& err) {
  if (!a.out || (a.format != "json" && a.format != "cloud")) {
    err << kUsage;
    return 2;
  }
  std::string why;
  const auto dir = folderOf(a, why);
  auto text = dir.empty() ? std::nullopt : storedRecord(dir, why);
  if (!text) {
    err << "planet-idle save: " << why << "\n";
    return 1;
  }
  const UserInfoParse p = parseUserInfo(*text);
  if (!p.record) {
    err << "planet-idle save: the stored record cannot be read: " << p.error << "\n";
    return 1;
  }
  std::ofstream f(*a.out, std::ios::binary | std::ios::trunc);
  if (a.format == "json") {
    f << userInfoToJson(*p.record);
  } else {
    const auto bytes = userInfoToNrbf(*p.record, GameSettings{}.nrbfLibraryName);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  if (!f.flush()) {
    err << "planet-idle save: cannot write " << *a.out << "\n";
    return 1;
  }
  return 0;
}

int check(const Args& a, std::ostream& out, std::ostream& err, std::optional<userInfo>* keep = nullptr) {
  if (!a.file) {
    err << kUsage;
    return 2;
  }
  std::string why;
  auto bytes = readOutside(*a.file, why);
  if (!bytes) {
    err << "planet-idle save: " << why << "\n";
    return 1;
  }
  Decoded d = decode(*bytes);
  if (!d.record) {
    err << "planet-idle save: " << *a.file << " is refused (" << d.form << "): " << d.error << "\n";
    return 1;
  }
  out << *a.file << ": a whole record (" << d.form << ")\n";
  for (const auto& n : d.notes) out << "  note: " << n << "\n";
  if (keep) *keep = std::move(d.record);
  return 0;
}

int import(const Args& a, std::ostream& out, std::ostream& err, const plat::StoreFaults& faults) {
  std::optional<userInfo> record;
  if (const int rc = check(a, out, err, &record); rc != 0) return rc;
  std::string why;
  const auto dir = folderOf(a, why);
  if (dir.empty()) {
    err << "planet-idle save: " << why << "\n";
    return 1;
  }
  auto lock = plat::FolderLock::take(dir, &why);
  if (!lock) {
    err << "planet-idle save: " << why << "; nothing written (close the game first)\n";
    return 2;
  }
  // the store writes a new generation; the one before stays in the file as the backup
  plat::FileStore store(dir / plat::FileStore::kFileName, {}, faults);
  // The record may well be in there: told as the game tells it, and never written over.
  if (store.loadResult() == plat::StoreLoad::Unreadable) {
    std::string why = store.problem();
    if (const auto cut = why.find('\n'); cut != std::string::npos) why.replace(cut, 1, "; ");
    err << "planet-idle save: " << why << "; nothing written\n";
    return 1;
  }
  if (store.loadResult() == plat::StoreLoad::Corrupt) out << "the store could not be read and was set aside\n";
  store.setString(kRecordKey, userInfoToJson(*record));
  store.flush();
  store.sync();
  out << "imported into " << dir.string() << "; the record before is kept as the previous generation\n";
  return 0;
}

}  // namespace

int saveMain(int argc, char** argv, int first, std::ostream& out, std::ostream& err,
             const plat::StoreFaults& faults) {
  Args a;
  for (int i = first; i < argc; ++i) {
    const std::string s = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (s == "--data-dir" || s == "--out" || s == "--format") {
      if (!v) {
        err << kUsage;
        return 2;
      }
      if (s == "--data-dir") a.dataDir = v;
      if (s == "--out") a.out = v;
      if (s == "--format") a.format = v;
      ++i;
    } else if (a.command.empty()) {
      a.command = s;
    } else if (!a.file && s.rfind("--", 0) != 0) {
      a.file = s;
    } else {
      err << "planet-idle save: unknown argument " << s << "\n" << kUsage;
      return 2;
    }
  }
  eng::setLogSink([](std::string_view) {});
  if (a.command == "show") return show(a, out, err);
  if (a.command == "generations") return generations(a, out, err);
  if (a.command == "export") return exportRecord(a, err);
  if (a.command == "check") return check(a, out, err);
  if (a.command == "import") return import(a, out, err, faults);
  err << kUsage;
  return 2;
}

}  // namespace savetool
