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
    "       planet-idle save import FILE [--force] [--data-dir DIR]\n"
    "       planet-idle save check FILE\n";

// The keys the game keeps its record and its player's id under.
constexpr const char* kRecordKey = "json";
constexpr const char* kIdKey = "id";

struct Args {
  std::string command;
  std::optional<std::string> file;
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::string> out;
  std::string format = "json";
  // import: replace the record of another player
  bool force = false;
};

// A file of the player's, read as the game reads outside files: a regular file only,
// not through a link, of bounded size.
std::optional<std::string> readOutside(const std::string& path, std::string& why) {
  auto text = readTableFile(path, &why);
  // The path goes in front of the reason here, so callers can print `why` as it stands.
  if (!text) why = path + ": " + why;
  return text;
}

// An empty `record` means the bytes were refused and `error` holds the reason. `form` points at a
// string literal, so nobody owns or frees it.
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
    // The game's cloud load passes over what follows the end record; a file handed to
    // the tool is one record and nothing else, as its JSON form must be.
    if (p.record && p.trailingBytes > 0) {
      p.record.reset();
      p.error = std::to_string(p.trailingBytes) + " bytes follow the end record";
    }
    d = {std::move(p.record), std::move(p.error), std::move(p.notes), "cloud"};
  }
  return d;
}

// A folder given with --data-dir wins and is not checked here. Otherwise the game's own lookup
// decides, and an empty path with the reason in `why` means failure.
std::filesystem::path folderOf(const Args& a, std::string& why) {
  if (a.dataDir) return *a.dataDir;
  auto folder = plat::DataFolder::open(std::nullopt);
  if (!folder) {
    why = "the player's data folder cannot be found";
    return {};
  }
  return folder->path();
}

std::optional<std::string> entryOf(std::string_view payload, std::string_view key) {
  if (auto entries = plat::parseStorePayload(payload))
    for (auto& [k, v] : *entries)
      if (k == key) return v;
  return std::nullopt;
}

// The record a game starting on the folder would play: the newest whole generation's,
// or, when that one holds no readable record, the one before it, as the game falls
// back; nothing when neither reads (the game would start a new player).
struct StoredRecord {
  std::string text;
  userInfo record;
  std::uint64_t generation = 0;
  // Why the newest generation was passed over; empty when it is the one read.
  std::string passedOver;
  // The player's id as the store has it beside the record (the newest generation's).
  std::optional<std::string> storedId;
};

std::optional<StoredRecord> storedRecord(const std::filesystem::path& dir, std::string& why) {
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
  StoredRecord s;
  s.storedId = entryOf(image.copies.front().payload, kIdKey);
  // the game reads the newest generation and, failing that, the one before it only
  std::optional<std::string> texts[2];
  for (size_t i = 0; i < image.copies.size() && i < 2; ++i) texts[i] = entryOf(image.copies[i].payload, kRecordKey);
  StoredRecordChoice c = chooseStoredRecord(texts[0], texts[1]);
  const auto said = [&](size_t i, const std::string& problem) {
    const std::string what = !texts[i] ? "holds no record" : "holds a record that cannot be read (" + problem + ")";
    return "generation " + std::to_string(image.copies[i].generation) + " " + what;
  };
  if (c.from >= 0) {
    const size_t i = static_cast<size_t>(c.from);
    s.text = *texts[i];
    s.record = std::move(*c.record);
    s.generation = image.copies[i].generation;
    if (c.from == 1) s.passedOver = said(0, c.newestProblem);
    return s;
  }
  why = said(0, c.newestProblem);
  if (image.copies.size() > 1) why += "; " + said(1, c.previousProblem);
  why = file.string() + ": " + why + "; a game would start a new player here";
  return std::nullopt;
}

// Which generation was read, for the player: the newest, or the one the game falls back on.
std::string generationSaid(const StoredRecord& s) {
  if (s.passedOver.empty()) return "generation " + std::to_string(s.generation) + ", the newest";
  return "generation " + std::to_string(s.generation) + ", the one before the newest: " + s.passedOver +
         ", so a game reads this one";
}

// The record on `out` as it is stored, so that it can be saved and imported again; which
// generation it is on `err`.
int show(const Args& a, std::ostream& out, std::ostream& err) {
  std::string why;
  const auto dir = folderOf(a, why);
  auto stored = dir.empty() ? std::nullopt : storedRecord(dir, why);
  if (!stored) {
    err << "planet-idle save: " << why << "\n";
    return 1;
  }
  out << stored->text << "\n";
  err << "planet-idle save: " << generationSaid(*stored) << "\n";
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
  std::string storedWhy;
  if (auto stored = storedRecord(dir, storedWhy)) {
    out << "a game reads " << generationSaid(*stored) << "\n";
  } else if (!image.copies.empty()) {
    out << storedWhy << "\n";
  }
  return 0;
}

int exportRecord(const Args& a, std::ostream& err) {
  if (!a.out || (a.format != "json" && a.format != "cloud")) {
    err << kUsage;
    return 2;
  }
  std::string why;
  const auto dir = folderOf(a, why);
  auto stored = dir.empty() ? std::nullopt : storedRecord(dir, why);
  if (!stored) {
    err << "planet-idle save: " << why << "\n";
    return 1;
  }
  std::ofstream f(*a.out, std::ios::binary | std::ios::trunc);
  if (a.format == "json") {
    f << userInfoToJson(stored->record);
  } else {
    const auto bytes = userInfoToNrbf(stored->record, GameSettings{}.nrbfLibraryName);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  if (!f.flush()) {
    err << "planet-idle save: cannot write " << *a.out << "\n";
    return 1;
  }
  return 0;
}

// `keep` lets import take over the parsed record. It is filled only when the result is 0.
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

// What the store's file holds as its newest generation: the record text and the id.
struct Landed {
  std::uint64_t generation = 0;
  std::optional<std::string> record;
  std::optional<std::string> id;
};

Landed landedIn(const std::filesystem::path& file) {
  std::string why;
  Landed l;
  auto bytes = readOutside(file.string(), why);
  if (!bytes) return l;
  const plat::StoreImage image = plat::readStoreImage(*bytes);
  if (image.copies.empty()) return l;
  l.generation = image.copies.front().generation;
  l.record = entryOf(image.copies.front().payload, kRecordKey);
  l.id = entryOf(image.copies.front().payload, kIdKey);
  return l;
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
  plat::LockRefusal refusal = plat::LockRefusal::None;
  auto lock = plat::FolderLock::take(dir, &why, &refusal);
  if (!lock) {
    if (refusal == plat::LockRefusal::Held) {
      err << "planet-idle save: " << why << "; nothing written (close the game first)\n";
      return 2;
    }
    // no game need be running: the folder itself takes no lock (read-only, or a link
    // in the lock's place), and without it a game starting meanwhile could not be kept out
    err << "planet-idle save: " << why << "; nothing written (the folder " << dir.string()
        << " cannot be locked for writing)\n";
    return 1;
  }
  const auto file = dir / plat::FileStore::kFileName;
  // Read under the lock, before the store opens: the record the import would replace.
  std::string storedWhy;
  const auto stored = storedRecord(dir, storedWhy);
  std::string storedId;
  if (stored && !stored->record.Id.empty()) {
    storedId = stored->record.Id;
  } else if (stored) {
    storedId = stored->storedId.value_or("");
  } else {
    storedId = landedIn(file).id.value_or("");
  }
  // a record that names no player replaces none
  std::string replaced;
  if (!storedId.empty() && !record->Id.empty() && record->Id != storedId) {
    const std::string theirs = "'" + record->Id + "'";
    const std::string ours = "'" + storedId + "'";
    if (!a.force) {
      err << "planet-idle save: " << *a.file << " is the record of player " << theirs << ", and " << dir.string()
          << " holds the record of player " << ours << "; nothing written (add --force to replace player " << ours
          << "'s record with player " << theirs << "'s)\n";
      return 1;
    }
    replaced = "player " + ours + "'s record is replaced by player " + theirs + "'s (--force)\n";
  }

  // the store writes a new generation; the one before stays in the file as the backup
  plat::FileStore store(file, {}, faults);
  // The record may well be in there: told as the game tells it, and never written over.
  if (store.loadResult() == plat::StoreLoad::Unreadable) {
    std::string unreadable = store.problem();
    if (const auto cut = unreadable.find('\n'); cut != std::string::npos) unreadable.replace(cut, 1, "; ");
    err << "planet-idle save: " << unreadable << "; nothing written\n";
    return 1;
  }
  if (!store.writable()) {
    err << "planet-idle save: " << (dir / store.problem()).string() << "; nothing written\n";
    return 1;
  }
  if (store.loadResult() == plat::StoreLoad::Corrupt) out << "the store could not be read and was set aside\n";
  const std::string text = userInfoToJson(*record);
  store.setString(kRecordKey, text);
  // A store without the id is a first run to the game, which would make a new record
  // over the imported one; the id names the record's player, as a new record's does.
  if (!record->Id.empty() || !store.hasKey(kIdKey)) store.setString(kIdKey, record->Id);
  store.flush();
  store.sync();
  if (!store.lastError().empty()) {
    err << "planet-idle save: " << (dir / store.problem()).string()
        << "; nothing written, the file keeps the record it had\n";
    return 1;
  }
  // Believed only once the file says so: its newest generation holds the record.
  const Landed landed = landedIn(file);
  if (landed.record != text || landed.generation != store.generation()) {
    err << "planet-idle save: " << file.string() << " does not hold the imported record after writing it\n";
    return 1;
  }
  out << replaced << "imported into " << dir.string() << " as generation " << landed.generation
      << "; the record before is kept as the previous generation\n";
  return 0;
}

}  // namespace

int saveMain(int argc, char** argv, int first, std::ostream& out, std::ostream& err, plat::StoreFaults faults) {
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
    } else if (s == "--force") {
      a.force = true;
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
