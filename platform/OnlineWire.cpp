// The online service's JSON and files, read with every field checked.
#include "platform/OnlineWire.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#include "platform/LocalGamesFiles.h"

namespace plat::online {
namespace {

using nlohmann::json;

std::optional<json> parseObject(std::string_view text) {
  if (text.size() > kMaxSaveReplyBytes) return std::nullopt;
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

std::string dumped(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// A string field of at most `maxBytes`, or nullopt.
std::optional<std::string> text(const json& j, const char* key, std::size_t maxBytes) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  const auto& s = it->get_ref<const std::string&>();
  if (s.size() > maxBytes) return std::nullopt;
  return s;
}

// A whole number field within [lo, hi], or nullopt (a float, a string, a bool are not).
std::optional<std::int64_t> whole(const json& j, const char* key, std::int64_t lo, std::int64_t hi) {
  auto it = j.find(key);
  if (it == j.end()) return std::nullopt;
  std::int64_t v = 0;
  if (it->is_number_unsigned()) {
    const auto u = it->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    v = static_cast<std::int64_t>(u);
  } else if (it->is_number_integer()) {
    v = it->get<std::int64_t>();
  } else {
    return std::nullopt;
  }
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

constexpr std::int64_t kMaxInt = std::numeric_limits<std::int64_t>::max();

bool base64urlChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

bool validServerPlayerId(std::string_view id) noexcept {
  if (id.size() != 17 || id[0] != 'p') return false;
  return std::all_of(id.begin() + 1, id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool validToken(std::string_view token) noexcept {
  return token.size() == 43 && std::all_of(token.begin(), token.end(), base64urlChar);
}

bool validSaveName(std::string_view name) noexcept {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::string normalizeTransferCode(std::string_view typed) {
  std::string code;
  for (char c : typed) {
    if (c == '-' || c == ' ') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (kTransferAlphabet.find(c) == std::string_view::npos) return {};
    code.push_back(c);
    if (code.size() > 8) return {};
  }
  return code.size() == 8 ? code : std::string();
}

std::string showTransferCode(std::string_view code) {
  if (code.size() != 8) return std::string(code);
  return std::string(code.substr(0, 4)) + "-" + std::string(code.substr(4));
}

std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
  static constexpr char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += table[(v >> 6) & 63];
    out += table[v & 63];
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= std::uint32_t{bytes[i + 1]} << 8;
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += rest == 2 ? table[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text, std::size_t maxBytes) {
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.size() / 4 * 3 > maxBytes + 2) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + static_cast<std::size_t>(k)];
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad > 0) return std::nullopt;
      v[k] = base64Value(c);
      if (v[k] < 0) return std::nullopt;
    }
    const std::uint32_t n = (static_cast<std::uint32_t>(v[0]) << 18) | (static_cast<std::uint32_t>(v[1]) << 12) |
                            (static_cast<std::uint32_t>(v[2]) << 6) | static_cast<std::uint32_t>(v[3]);
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>((n >> 8) & 0xFF));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(n & 0xFF));
  }
  if (out.size() > maxBytes) return std::nullopt;
  return out;
}

std::optional<Account> readAccountReply(std::string_view body, const std::string& server,
                                        const std::string& fallbackName) {
  auto j = parseObject(body);
  if (!j) return std::nullopt;
  auto player = text(*j, "player", 64);
  auto token = text(*j, "token", 64);
  if (!player || !token || !validServerPlayerId(*player) || !validToken(*token)) return std::nullopt;
  auto name = text(*j, "name", kMaxDisplayNameBytes);
  Account a{server, *player, *token, name && validDisplayName(*name) ? *name : fallbackName};
  return a;
}

std::optional<std::string> readNameReply(std::string_view body) {
  auto j = parseObject(body);
  if (!j) return std::nullopt;
  auto name = text(*j, "name", kMaxDisplayNameBytes);
  if (!name || !validDisplayName(*name)) return std::nullopt;
  return name;
}

std::optional<TransferCode> readTransferReply(std::string_view body) {
  auto j = parseObject(body);
  if (!j) return std::nullopt;
  auto code = text(*j, "code", 16);
  auto expires = whole(*j, "expiresIn", 1, 24 * 3600);
  if (!code || !expires) return std::nullopt;
  // Shown as the server made it: any 8 letters and digits, whatever alphabet the
  // server draws from (the keys type the characters that cannot be mistaken).
  std::string plain;
  for (char c : *code) {
    if (c == '-') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return std::nullopt;
    plain.push_back(c);
  }
  if (plain.size() != 8) return std::nullopt;
  return TransferCode{plain, static_cast<int>(*expires)};
}

std::optional<std::vector<LeaderboardEntry>> readBoardReply(std::string_view body) {
  auto j = parseObject(body);
  if (!j) return std::nullopt;
  auto it = j->find("entries");
  if (it == j->end() || !it->is_array()) return std::nullopt;
  std::vector<LeaderboardEntry> out;
  for (const json& e : *it) {
    if (out.size() >= kMaxBoardEntries + kAroundCount * 2 + 1) break;
    if (!e.is_object()) continue;
    auto rank = whole(e, "rank", 1, std::numeric_limits<int>::max());
    auto player = text(e, "player", 64);
    auto score = whole(e, "score", 0, kMaxInt);
    if (!rank || !player || !score || !validPlayerId(*player)) continue;
    auto name = text(e, "name", kMaxDisplayNameBytes);
    auto time = whole(e, "time", 0, kMaxInt);
    out.push_back(LeaderboardEntry{static_cast<int>(*rank), *player,
                                   name && validDisplayName(*name) ? *name : std::string(kDefaultDisplayName), *score,
                                   time.value_or(0)});
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.rank < b.rank; });
  return out;
}

std::optional<ServerSave> readSaveReply(std::string_view body) {
  auto j = parseObject(body);
  if (!j) return std::nullopt;
  auto version = whole(*j, "version", 1, kMaxInt);
  auto played = whole(*j, "playedMs", 0, kMaxInt);
  auto description = text(*j, "description", SavedGames::kMaxDescriptionBytes);
  auto data = text(*j, "data", (SavedGames::kMaxBytes + 2) / 3 * 4);
  if (!version || !played || !description || !data) return std::nullopt;
  auto bytes = base64Decode(*data, SavedGames::kMaxBytes);
  if (!bytes) return std::nullopt;
  return ServerSave{*version, *played, *description, std::move(*bytes)};
}

std::optional<std::int64_t> readVersionReply(std::string_view body) {
  auto j = parseObject(body);
  if (!j) return std::nullopt;
  return whole(*j, "version", 1, kMaxInt);
}

std::string registerBody(std::string_view name) {
  json j = json::object();
  if (validDisplayName(name)) j["name"] = std::string(name);
  return dumped(j);
}

std::string scoreBody(std::int64_t score) { return dumped(json{{"score", score}}); }

std::string claimBody(std::string_view code) { return dumped(json{{"code", std::string(code)}}); }

std::string commitBody(std::int64_t baseVersion, std::int64_t playedMs, std::string_view description,
                       const std::vector<std::uint8_t>& data) {
  return dumped(json{{"baseVersion", baseVersion},
                     {"playedMs", playedMs},
                     {"description", std::string(description)},
                     {"data", base64Encode(data)}});
}

std::vector<Account> readAccounts(std::string_view text) {
  std::vector<Account> out;
  if (text.size() > kMaxFileBytes) return out;
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return out;
  auto it = j.find("accounts");
  if (it == j.end() || !it->is_array()) return out;
  for (const json& a : *it) {
    if (out.size() >= kMaxAccounts) break;
    if (!a.is_object()) continue;
    auto server = online::text(a, "server", 256);
    auto player = online::text(a, "player", 64);
    auto token = online::text(a, "token", 64);
    auto name = online::text(a, "name", kMaxDisplayNameBytes);
    if (!server || server->empty() || !player || !validServerPlayerId(*player) || !token || !validToken(*token))
      continue;
    auto aside = a.find("aside");
    out.push_back(Account{*server, *player, *token,
                          name && validDisplayName(*name) ? *name : std::string(kDefaultDisplayName),
                          aside != a.end() && aside->is_boolean() && aside->get<bool>()});
  }
  return out;
}

std::string writeAccounts(const std::vector<Account>& accounts) {
  json list = json::array();
  for (const Account& a : accounts) {
    json one{{"server", a.server}, {"player", a.player}, {"token", a.token}, {"name", a.name}};
    if (a.aside) one["aside"] = true;
    list.push_back(std::move(one));
  }
  return dumped(json{{"accounts", list}}) + "\n";
}

std::vector<QueuedScore> readQueue(std::string_view text) {
  std::vector<QueuedScore> out;
  if (text.size() > kMaxFileBytes) return out;
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return out;
  auto it = j.find("scores");
  if (it == j.end() || !it->is_array()) return out;
  for (const json& q : *it) {
    if (out.size() >= kMaxQueued) break;
    if (!q.is_object()) continue;
    auto server = online::text(q, "server", 256);
    auto player = online::text(q, "player", 64);
    auto board = online::text(q, "board", 64);
    auto score = whole(q, "score", 0, kMaxInt);
    if (!server || server->empty() || !player || (!player->empty() && !validServerPlayerId(*player)) || !board ||
        !validLeaderboardId(*board) || !score)
      continue;
    (void)enqueue(out, QueuedScore{*server, *player, *board, *score});
  }
  return out;
}

std::string writeQueue(const std::vector<QueuedScore>& queue) {
  json list = json::array();
  for (const QueuedScore& q : queue)
    list.push_back(json{{"server", q.server}, {"player", q.player}, {"board", q.board}, {"score", q.score}});
  return dumped(json{{"scores", list}}) + "\n";
}

bool enqueue(std::vector<QueuedScore>& queue, QueuedScore score) {
  for (QueuedScore& q : queue) {
    if (q.server == score.server && q.player == score.player && q.board == score.board) {
      q.score = std::max(q.score, score.score);
      return true;
    }
  }
  if (queue.size() >= kMaxQueued) return false;
  queue.push_back(std::move(score));
  return true;
}

std::string errorReason(std::string_view body) {
  auto j = parseObject(body.size() > kMaxSmallReplyBytes ? std::string_view() : body);
  std::string reason = j ? text(*j, "error", 200).value_or("") : std::string();
  for (char& c : reason)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
  return reason.empty() ? std::string("no reason given") : reason;
}

}  // namespace plat::online
