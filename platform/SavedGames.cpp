// Saved games as files of a folder (with the conflict copies that sync tools leave
// settled by the longest played time).
#include "platform/SavedGames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "engine/Crc32.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "platform/Paths.h"

namespace plat {
namespace {

// Escaped names hold no dot of their own ("a.b" becomes "a%2Eb.dat"), so the only dot in a game's
// own file name is this one. Copies set aside get a suffix after it and no longer end in ".dat",
// which keeps them out of later searches.
constexpr std::string_view kExtension = ".dat";
constexpr std::string_view kMagic = "PISG";
constexpr std::uint16_t kVersion = 1;
// Bytes 0-3 magic, 4-5 version, 6-7 header size, 8-15 played time in milliseconds, 16-19
// description length, 20-23 data length, 24-27 CRC. Numbers are little-endian; the description and
// then the data follow.
constexpr std::size_t kHeaderBytes = 28;
constexpr std::size_t kMaxFileBytes = kHeaderBytes + SavedGames::kMaxDescriptionBytes + SavedGames::kMaxBytes;
// More copies of one game than any sync tool makes; the rest wait for the next open.
constexpr std::size_t kMaxCopies = 32;

// File work runs off the frame thread, and the log belongs to the frame thread.
void say(eng::MainThreadQueue& frame, std::string line) {
  // The closure owns the text, since it runs after the caller's string is gone.
  frame.post([line = std::move(line)] { eng::log(line); });
}

void putLe(std::string& out, std::uint64_t v, int bytes) {
  // Lowest byte first whatever the machine's own order: 28 in two bytes is 1C 00. Bits above the
  // given width are dropped silently, so the caller keeps the value within it.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}

std::uint64_t getLe(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  // Nothing here checks bounds; decodeSavedGameFile() makes sure of a whole header first. Each
  // byte is widened to 64 bits before the shift, because a plain int could not take the upper
  // bytes of the played time.
  for (int i = 0; i < bytes; ++i) v |= std::uint64_t{b[at + static_cast<std::size_t>(i)]} << (8 * i);
  return v;
}

std::string clockText(std::chrono::milliseconds t) {
  // Fractions of a second are cut and hours are not wrapped into days: 3725900 ms gives 3725 s and
  // prints 01:02:05.
  const auto s = t.count() / 1000;
  char buf[32] = {};
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return buf;
}

// Sets a copy aside under a name no earlier copy has (see keepAside()); what the
// log says of it, "kept as NAME" or why it could not be.
std::string setAside(const std::filesystem::path& file, std::string_view tag) {
  // keepAside() counts the copies of each file and tag separately, so damaged copies never push
  // out superseded ones.
  const auto kept = keepAside(file, tag, FolderSavedGames::kKeptAside);
  if (kept) return "kept as " + kept->filename().string();
  // This reads the errno that keepAside() left, so no other call may come between the two.
  return "could not move it aside (" + std::error_code(errno, std::generic_category()).message() + ")";
}

void moveAside(eng::MainThreadQueue& frame, const std::filesystem::path& file, const std::string& why) {
  say(frame, "saved games: " + file.filename().string() + " " + why + "; " + setAside(file, "bad"));
}

// Makes the folder (new levels for the player alone) without logging from this thread.
bool ensureFolder(eng::MainThreadQueue& frame, const std::filesystem::path& dir) {
  // The same walk as makeFolders(), which cannot be used here because it writes to the log
  // directly.
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  std::filesystem::path partial;
  for (const auto& part : dir.lexically_normal()) {
    partial /= part;
    if (part.empty() || part == "/" || part == "." || part == "..") continue;
    // Every level is simply tried, and one that exists comes back as EEXIST. That also covers a
    // folder another program makes at the same moment.
    if (::mkdir(partial.c_str(), 0700) == 0) continue;
    // Saved before stat(), which may overwrite errno.
    const int err = errno;
    struct stat st {};
    // stat() follows links, so a symbolic link to a folder counts as a folder.
    if (err == EEXIST && ::stat(partial.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    say(frame, "saved games: cannot create " + partial.string() + ": " +
        (err == EEXIST ? std::string("exists and is not a folder") : std::strerror(err)));
    return false;
  }
  return true;
}

// Hands a result back to the frame thread. The callback and its arguments move into the closure
// because the worker's locals end before it runs; it is mutable so that they can be moved on into
// the callback. An empty callback is skipped and the result dropped.
template <class Done, class... Args>
void complete(eng::MainThreadQueue& frame, Done done, Args... args) {
  frame.post([done = std::move(done), ... args = std::move(args)]() mutable {
    if (done) done(std::move(args)...);
  });
}

}  // namespace

std::string_view savedGameStatusName(SavedGameStatus status) noexcept {
  switch (status) {
    case SavedGameStatus::Success: return "success";
    case SavedGameStatus::NotSignedIn: return "not signed in";
    case SavedGameStatus::NotFound: return "not found";
    case SavedGameStatus::IoError: return "i/o error";
    case SavedGameStatus::Busy: return "busy";
  }
  // Reached only by a value that is none of the enumerators.
  return "unknown";
}

// ---- SavedGameFailures ----------------------------------------------------------

void SavedGameFailures::injectFailure(std::optional<SavedGameStep> step, SavedGameStatus status) {
  // The failure stays in force for every later call of that step until this is called again; an
  // empty step turns it off.
  std::lock_guard lock(injectMutex_);
  failStep_ = step;
  failStatus_ = status;
}

std::optional<SavedGameStatus> SavedGameFailures::injected(SavedGameStep step) const {
  std::lock_guard lock(injectMutex_);
  if (failStep_ && *failStep_ == step) return failStatus_;
  return std::nullopt;
}

// ---- file names and files ---------------------------------------------------------

std::optional<std::string> savedGameFileName(std::string_view name) {
  // Turns a game's name into a single file name. Bytes other than ASCII letters, digits, '-' and
  // '_' become %XX, so "Slot 1" gives "Slot%201.dat" and "../x" gives "%2E%2E%2Fx.dat", which
  // cannot lead out of the folder. '%' is escaped too, so two different names never give the same
  // text.
  if (name.empty() || name.size() > kMaxSavedGameNameBytes) return std::nullopt;
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size() * 3 + kExtension.size());
  for (const char ch : name) {
    // A plain char may be negative for bytes from 0x80 up, and the shift below would then index
    // before the start of the hex table.
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_';
    if (plain) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0xF]);
    }
  }
  out += kExtension;
  return out;
}

bool isConflictCopy(std::string_view file, std::string_view canonical) noexcept {
  if (canonical.size() <= kExtension.size() || !canonical.ends_with(kExtension)) return false;
  const std::string_view stem = canonical.substr(0, canonical.size() - kExtension.size());
  // Being longer than the game's own name rules out that file itself and keeps the length computed
  // below from wrapping.
  if (file.size() <= canonical.size() || !file.starts_with(stem) || !file.ends_with(kExtension)) return false;
  // What stands between stem and extension: for "slot.dat", the file "slot (1).dat" leaves " (1)".
  // The middle must start with a dot or a space, which escaped names never contain, so "slot2.dat"
  // is not taken for a copy of "slot".
  const std::string_view middle = file.substr(stem.size(), file.size() - stem.size() - kExtension.size());
  if (middle.starts_with(".sync-conflict-")) return true;
  // More than three characters means something stands inside the brackets; " ()" alone does not
  // count.
  return middle.size() > 3 && middle.starts_with(" (") && middle.ends_with(")");
}

std::string encodeSavedGameFile(const SavedGameFile& game) {
  std::string out;
  out.reserve(kHeaderBytes + game.description.size() + game.bytes.size());
  out += kMagic;
  putLe(out, kVersion, 2);
  putLe(out, kHeaderBytes, 2);
  putLe(out, static_cast<std::uint64_t>(game.playedTime.count()), 8);
  putLe(out, game.description.size(), 4);
  putLe(out, game.bytes.size(), 4);
  // A placeholder for the CRC, which covers the whole file with this field at zero.
  putLe(out, 0, 4);
  out += game.description;
  out.append(reinterpret_cast<const char*>(game.bytes.data()), game.bytes.size());
  const std::uint32_t crc = eng::crc32(out);
  // The field starts at 24 = 4 + 2 + 2 + 8 + 4 + 4. Adding or resizing a field before it moves
  // this offset, and those in decodeSavedGameFile() with it.
  for (int i = 0; i < 4; ++i) out[24 + static_cast<std::size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xFFu);
  return out;
}

std::optional<SavedGameFile> decodeSavedGameFile(std::span<const std::uint8_t> file) {
  // Comes first, since the fixed offsets read below need a whole header.
  if (file.size() < kHeaderBytes || file.size() > kMaxFileBytes) return std::nullopt;
  if (!std::equal(kMagic.begin(), kMagic.end(), file.begin())) return std::nullopt;
  if (getLe(file, 4, 2) != kVersion || getLe(file, 6, 2) != kHeaderBytes) return std::nullopt;
  const auto played = static_cast<std::int64_t>(getLe(file, 8, 8));
  const std::uint64_t descLen = getLe(file, 16, 4);
  const std::uint64_t dataLen = getLe(file, 20, 4);
  if (played < 0 || descLen > SavedGames::kMaxDescriptionBytes || dataLen > SavedGames::kMaxBytes) return std::nullopt;
  // The total must match exactly, so a cut-off file and one with bytes added are both refused: 5
  // bytes of description and 100 of data need 28 + 5 + 100 = 133.
  if (file.size() != kHeaderBytes + descLen + dataLen) return std::nullopt;
  const auto stored = static_cast<std::uint32_t>(getLe(file, 24, 4));
  std::array<std::uint8_t, 4> zero{};
  // Each call carries on from the previous result, so the three pieces give the same value as the
  // encoder's single pass.
  std::uint32_t crc = eng::crc32(file.data(), 24);
  // The CRC is taken with its own field at zero, then over the rest.
  crc = eng::crc32(zero.data(), zero.size(), crc);
  crc = eng::crc32(file.data() + kHeaderBytes, file.size() - kHeaderBytes, crc);
  if (crc != stored) return std::nullopt;
  SavedGameFile g;
  g.playedTime = std::chrono::milliseconds(played);
  g.description.assign(reinterpret_cast<const char*>(file.data() + kHeaderBytes), descLen);
  g.bytes.assign(file.begin() + static_cast<std::ptrdiff_t>(kHeaderBytes + descLen), file.end());
  return g;
}

std::filesystem::path defaultSavedGamesFolder(const std::filesystem::path& dataFolder) {
  const char* dir = std::getenv(kCloudDirVariable);
  if (dir != nullptr && *dir != '\0') {
    std::filesystem::path p(dir);
    // A relative path is passed over, as it would depend on the working directory; the folder
    // inside the data folder is used instead.
    if (p.is_absolute()) return p;
  }
  return dataFolder / "cloud";
}

// ---- FolderSavedGames ---------------------------------------------------------------

FolderSavedGames::FolderSavedGames(eng::MainThreadQueue& frame, std::filesystem::path folder, Post post,
                                   SignedIn signedIn)
    : frame_(frame), folder_(std::move(folder)), post_(std::move(post)), signedIn_(std::move(signedIn)) {}

void FolderSavedGames::setFolder(std::filesystem::path folder) {
  // Jobs already queued carry their own copy of the old folder; only calls made after this use the
  // new one.
  std::lock_guard lock(mutex_);
  folder_ = std::move(folder);
}

std::filesystem::path FolderSavedGames::folder() const {
  // Returns a copy, so the lock is never held during file work.
  std::lock_guard lock(mutex_);
  return folder_;
}

// Finds the one valid copy that counts as the game. It gathers the game's own file and its
// conflict copies, sets damaged ones aside, ranks the rest and tries to leave the winner under the
// game's own name. Although const, it therefore renames files, and both open() and read() go
// through it.
FolderSavedGames::Resolved FolderSavedGames::resolve(const std::string& name,
                                                     const std::filesystem::path& folder) const {
  const auto canonical = savedGameFileName(name);
  if (!canonical) return {SavedGameStatus::NotFound, {}};
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) {
    // Nothing saved yet anywhere: an empty game.
    if (!ec) return {};
    say(frame_, "saved games: cannot look into " + folder.string() + " (" + ec.message() + ")");
    return {SavedGameStatus::IoError, {}};
  }
  struct Copy {
    std::filesystem::path path;
    SavedGameFile game;
    std::filesystem::file_time_type modified{};
    bool canonical = false;
  };
  std::vector<Copy> copies;
  std::filesystem::directory_iterator it(folder, ec);
  // The error-code form does not throw; a failure ends the loop and is reported after it.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string file = it->path().filename().string();
    const bool isCanonical = file == *canonical;
    if (!isCanonical && !isConflictCopy(file, *canonical)) continue;
    // Separate from ec, so that a file time that cannot be read does not end the listing. Such a
    // copy gets the earliest possible time and loses a tie on age.
    std::error_code fec;
    std::vector<std::uint8_t> bytes;
    std::string kind;
    switch (readRegularFile(it->path(), kMaxFileBytes, bytes, &kind)) {
      case FileRead::Error:
        say(frame_, "saved games: " + file + " cannot be read");
        // One unreadable copy stops the whole search: it might hold the longest played time, and
        // settling without it would pick a shorter game.
        return {SavedGameStatus::IoError, {}};
      case FileRead::NotAFile:
        // Said as what it is: the game's own name taken by something else is no
        // "record not yet saved".
        say(frame_, "saved games: " + file + " is " + kind + ", not a saved game");
        if (isCanonical) return {SavedGameStatus::IoError, {}};
        continue;
      case FileRead::TooLarge:
        moveAside(frame_, it->path(), "is too large for a saved game");
        continue;
      case FileRead::Ok:
        break;
    }
    auto game = decodeSavedGameFile(bytes);
    if (!game) {
      moveAside(frame_, it->path(), "is no whole saved game");
      continue;
    }
    copies.push_back(Copy{it->path(), std::move(*game), it->last_write_time(fec), isCanonical});
    if (copies.size() >= kMaxCopies) break;
  }
  if (ec) {
    say(frame_, "saved games: cannot list " + folder.string() + " (" + ec.message() + ")");
    return {SavedGameStatus::IoError, {}};
  }
  if (copies.empty()) return {};
  // The longest played time wins; on a tie the game's own file, then the newer file,
  // then the first name, so that every device settles the same way.
  auto better = [](const Copy& a, const Copy& b) {
    if (a.game.playedTime != b.game.playedTime) return a.game.playedTime > b.game.playedTime;
    if (a.canonical != b.canonical) return a.canonical;
    if (a.modified != b.modified) return a.modified > b.modified;
    // Names within one folder differ, so no two copies compare equal and the order is fully
    // determined.
    return a.path.filename() < b.path.filename();
  };
  std::sort(copies.begin(), copies.end(), better);
  Copy& best = copies.front();
  // Also taken for a lone conflict copy, which still has to be given the game's own name.
  if (copies.size() > 1 || !best.canonical) {
    // Settled for good: the losers are kept aside where no later open counts them,
    // and the winner becomes the game's own file.
    std::string line = "saved games: " + *canonical + ": kept " + best.path.filename().string() + " (played " +
                       clockText(best.game.playedTime) + ")";
    // The losers go first because rename() replaces whatever it finds, and the game's own file may
    // be among them.
    for (std::size_t i = 1; i < copies.size(); ++i) {
      line += "; " + copies[i].path.filename().string() + " (played " + clockText(copies[i].game.playedTime) + ") " +
              setAside(copies[i].path, "superseded");
    }
    if (!best.canonical) {
      std::error_code rec;
      std::filesystem::rename(best.path, folder / *canonical, rec);
      // Only noted in the log: the winner was already read, so the caller still gets it, and the
      // next search tries the rename again.
      if (rec) line += "; could not take its place (" + rec.message() + ")";
    }
    say(frame_, line);
  }
  // Moved out last, since the ranking and the log line above still need the winner's played time.
  return {SavedGameStatus::Success, std::move(best.game)};
}

SavedGameStatus FolderSavedGames::write(const std::string& name, const std::filesystem::path& folder,
                                        const SavedGameFile& game) const {
  // Always writes the game's own file. Conflict copies are left as they are until the next
  // resolve() ranks them against it.
  const auto canonical = savedGameFileName(name);
  if (!canonical) return SavedGameStatus::NotFound;
  if (!ensureFolder(frame_, folder)) return SavedGameStatus::IoError;
  if (!writeFileAtomically(folder / *canonical, encodeSavedGameFile(game))) {
    say(frame_, "saved games: " + *canonical + " cannot be written (" +
        std::error_code(errno, std::generic_category()).message() + ")");
    return SavedGameStatus::IoError;
  }
  return SavedGameStatus::Success;
}

void FolderSavedGames::open(std::string name, Opened done) {
  // The injected failure and the folder are taken on the calling thread, so changing either later
  // does not affect this request. Sign-in is asked about only when the job runs. The job holds a
  // bare `this`, so the object must outlive its queued jobs.
  const auto failure = injected(SavedGameStep::Open);
  post_([this, name = std::move(name), done = std::move(done), failure, folder = folder()]() mutable {
    SavedGameInfo info;
    info.name = name;
    SavedGameStatus status = SavedGameStatus::Success;
    if (failure) {
      status = *failure;
    } else if (!signedIn_()) {
      status = SavedGameStatus::NotSignedIn;
    } else {
      Resolved r = resolve(name, folder);
      status = r.status;
      info.playedTime = r.game.playedTime;
      info.description = std::move(r.game.description);
    }
    complete(frame_, std::move(done), status, std::move(info));
  });
}

void FolderSavedGames::commit(const SavedGameInfo& game, std::vector<std::uint8_t> bytes,
                              std::chrono::milliseconds playedTime, std::string description, Written done) {
  const auto failure = injected(SavedGameStep::Commit);
  post_([this, name = game.name, bytes = std::move(bytes), playedTime, description = std::move(description),
         done = std::move(done), failure, folder = folder()]() mutable {
    SavedGameStatus status = SavedGameStatus::Success;
    if (failure) {
      status = *failure;
    } else if (!signedIn_()) {
      // The same limits as in decodeSavedGameFile(): anything past them would be written, then
      // refused and set aside at the next read. Sizes exactly at the limit pass.
      status = SavedGameStatus::NotSignedIn;
    } else if (bytes.size() > kMaxBytes || description.size() > kMaxDescriptionBytes || playedTime.count() < 0) {
      say(frame_, "saved games: a commit of " + std::to_string(bytes.size()) + " bytes with a description of " +
          std::to_string(description.size()) + " bytes is refused");
      status = SavedGameStatus::IoError;
    } else {
      status = write(name, folder, SavedGameFile{playedTime, std::move(description), std::move(bytes)});
    }
    complete(frame_, std::move(done), status);
  });
}

void FolderSavedGames::read(const SavedGameInfo& game, Read done) {
  const auto failure = injected(SavedGameStep::Read);
  post_([this, name = game.name, done = std::move(done), failure, folder = folder()]() mutable {
    // Only the name is used from what open() returned; the files are searched again here. On an
    // injected failure or without sign-in the bytes stay empty.
    SavedGameStatus status = SavedGameStatus::Success;
    std::vector<std::uint8_t> bytes;
    if (failure) {
      status = *failure;
    } else if (!signedIn_()) {
      status = SavedGameStatus::NotSignedIn;
    } else {
      // The copy the open kept; a copy that came in since is settled the same way.
      Resolved r = resolve(name, folder);
      status = r.status;
      bytes = std::move(r.game.bytes);
    }
    complete(frame_, std::move(done), status, std::move(bytes));
  });
}

}  // namespace plat
