// Reading and writing the profile and the leaderboards, every field checked.
#include "platform/LocalGamesFiles.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/Utf8.h"

namespace plat {
namespace {

using nlohmann::json;

// Null for a missing key and for a value that is no object, so callers can look into unchecked
// JSON without an exception. The pointer leads into `object` and lasts no longer than it does.
const json* member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> stringMember(const json& object, const char* key) {
  const json* v = member(object, key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// The parser stores a negative integer as signed and any other as unsigned, so both kinds are
// taken here. A fraction such as 5.0 is refused rather than rounded, and so is a number above
// INT64_MAX, which has no place in the signed result.
std::optional<std::int64_t> intMember(const json& object, const char* key) {
  const json* v = member(object, key);
  if (v == nullptr) return std::nullopt;
  if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<std::int64_t>();
  if (v->is_number_unsigned() && v->get<std::uint64_t>() <= std::uint64_t{INT64_MAX})
    return static_cast<std::int64_t>(v->get<std::uint64_t>());
  return std::nullopt;
}

// Every text in these files is checked before it is kept, so none can stop the dump;
// a stray one becomes U+FFFD rather than an exception.
std::string dumped(const json& j, int indent) { return j.dump(indent, ' ', false, json::error_handler_t::replace); }

}  // namespace

bool validPlayerId(std::string_view id) noexcept {
  if (id.empty() || id.size() > kMaxPlayerIdBytes) return false;
  // Plain ASCII ranges keep the locale out of it; a slash, a space or any byte of a longer UTF-8
  // character is refused.
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  });
}

bool validDisplayName(std::string_view s) noexcept {
  // The bound counts bytes, not characters: 21 Hangul syllables of 3 bytes make 63 and fit, 22
  // make 66 and do not.
  if (s.empty() || s.size() > kMaxDisplayNameBytes) return false;
  std::size_t i = 0;
  while (i < s.size()) {
    std::uint32_t cp = 0;
    const std::size_t n = eng::utf8Sequence(s, i, &cp);
    if (n == 0) return false;
    // control characters, plain and C1, draw as nothing
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
    i += n;
  }
  return true;
}

ProfileText readProfile(std::string_view text) {
  ProfileText out;
  // With exceptions off, broken text gives a discarded value. Valid JSON that is no object gets
  // past that test and stops at the id instead.
  const json profile = json::parse(text.begin(), text.end(), nullptr, false);
  if (profile.is_discarded()) {
    out.problem = "is not valid JSON";
    return out;
  }
  auto id = stringMember(profile, "playerId");
  if (!id || !validPlayerId(*id)) {
    out.problem = "holds no usable player id";
    return out;
  }
  out.playerId = std::move(*id);
  // An unusable name does not spoil the profile: it stays empty, and signInOnWorker() puts a
  // default in its place.
  if (auto name = stringMember(profile, "displayName"); name && validDisplayName(*name))
    out.displayName = std::move(*name);
  return out;
}

std::string writeProfile(std::string_view playerId, std::string_view displayName) {
  const json out = {{"playerId", playerId}, {"displayName", displayName}};
  return dumped(out, 2) + "\n";
}

LeaderboardsText readLeaderboards(std::string_view text) {
  LeaderboardsText out;
  const json root = json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) {
    out.problem = "is not valid JSON";
    return out;
  }
  const json* boards = member(root, "boards");
  if (boards == nullptr || !boards->is_object()) {
    out.problem = "has no boards";
    return out;
  }
  for (auto& [id, value] : boards->items()) {
    // A refused board counts as one skipped entry, however much it holds.
    if (!validLeaderboardId(id) || out.boards.size() >= kMaxLeaderboards) {
      ++out.skipped;
      continue;
    }
    Leaderboard board;
    if (const json* best = member(value, "best"); best != nullptr && best->is_array()) {
      for (const json& e : *best) {
        auto player = stringMember(e, "playerId");
        auto name = stringMember(e, "displayName");
        auto score = intMember(e, "score");
        auto time = intMember(e, "time");
        // Name and time may be missing, player and score may not. For a player listed twice the
        // later entry replaces the earlier; once the list is full, even a second entry for a
        // listed player is skipped.
        if (!player || !validPlayerId(*player) || !score || board.best.size() >= kMaxPlayersPerLeaderboard) {
          ++out.skipped;
          continue;
        }
        board.best[*player] = LeaderboardBest{name && validDisplayName(*name) ? *name : std::string(kDefaultDisplayName),
                                              *score, time.value_or(0)};
      }
    }
    if (const json* history = member(value, "history"); history != nullptr && history->is_array()) {
      for (const json& e : *history) {
        auto player = stringMember(e, "playerId");
        auto score = intMember(e, "score");
        auto time = intMember(e, "time");
        if (!player || !validPlayerId(*player) || !score) {
          ++out.skipped;
          continue;
        }
        board.history.push_back(ScoreReport{*player, *score, time.value_or(0)});
        // Entries come oldest first, so the 1001st pushes out the first and the newest 1000
        // remain. Those pushed out are not counted as skipped.
        if (board.history.size() > kLeaderboardHistoryLimit) board.history.pop_front();
      }
    }
    out.boards.emplace(id, std::move(board));
  }
  return out;
}

std::string writeLeaderboards(const Leaderboards& boards) {
  // Made an object at the start: without boards it is written as {}, which readLeaderboards()
  // accepts, while a null would read back as "has no boards".
  json all = json::object();
  for (auto& [id, board] : boards) {
    json best = json::array();
    for (auto& [player, b] : board.best)
      best.push_back({{"playerId", player}, {"displayName", b.displayName}, {"score", b.score}, {"time", b.unixTime}});
    json history = json::array();
    for (auto& r : board.history) history.push_back({{"playerId", r.playerId}, {"score", r.score}, {"time", r.unixTime}});
    all[id] = {{"best", std::move(best)}, {"history", std::move(history)}};
  }
  const json root = {{"version", 1}, {"boards", std::move(all)}};
  return dumped(root, -1) + "\n";
}

}  // namespace plat
