#include "server/Protocol.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>

#include "core/BuiltinTables.h"
#include "core/Nrbf.h"
#include "core/Tables.h"
#include "platform/LocalGamesFiles.h"

namespace srv {
namespace {

// Splits "/v1/a/b" into its segments after the prefix; nothing for any other path.
std::optional<std::vector<std::string_view>> segments(std::string_view path) {
  constexpr std::string_view prefix = "/v1/";
  if (!path.starts_with(prefix)) return std::nullopt;
  path.remove_prefix(prefix.size());
  std::vector<std::string_view> out;
  while (true) {
    const auto slash = path.find('/');
    out.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
    if (out.size() > 4) return std::nullopt;
  }
  return out;
}

// How deep a JSON text nests, counted over its brackets outside strings; stops
// counting past `limit`.
int jsonDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) return deepest;
    } else if (c == '}' || c == ']')
      --depth;
  }
  return deepest;
}

constexpr std::string_view kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kB64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encode(std::string_view bytes, std::string_view alphabet, bool pad) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const auto v = (std::uint32_t(std::uint8_t(bytes[i])) << 16) | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) |
                   std::uint8_t(bytes[i + 2]);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (rest == 2) v |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    if (rest == 2) out += alphabet[(v >> 6) & 63];
    if (pad) out.append(rest == 2 ? 1 : 2, '=');
  }
  return out;
}

struct Reach {
  std::int64_t bosses = 0;
  std::int64_t stage = 0;
};

// From the game's built-in tables, once.
const Reach& reach() {
  static const Reach r = [] {
    Reach out;
    if (auto t = builtin_tables::find("xml_boss"))
      if (auto b = parseTable<userBoss>(*t)) out.bosses = static_cast<std::int64_t>(b->r.size());
    if (auto t = builtin_tables::find("xml_monster"))
      if (auto m = parseTable<userMonster>(*t)) out.stage = static_cast<std::int64_t>(m->r.size());
    return out;
  }();
  return r;
}

}  // namespace

Parsed<Route> parseRoute(std::string_view method, std::string_view path) {
  const auto seg = segments(path);
  if (!seg) return Parsed<Route>::fail(404, "no such route");
  const auto& s = *seg;
  const bool get = method == "GET", post = method == "POST", put = method == "PUT";
  Route r;
  // the route first, then whether it takes this method
  auto pick = [&](Endpoint e, bool allowed) -> Parsed<Route> {
    if (!allowed) return Parsed<Route>::fail(405, "method not allowed");
    r.endpoint = e;
    r.write = post || put;
    return Parsed<Route>{r, 200, {}};
  };
  if (s.size() == 1 && s[0] == "register") return pick(Endpoint::Register, post);
  if (s.size() == 1 && s[0] == "health") return pick(Endpoint::Health, get);
  if (s.size() == 1 && s[0] == "me") return pick(Endpoint::Me, get);
  if (s.size() == 2 && s[0] == "me" && s[1] == "name") return pick(Endpoint::MeName, put);
  if (s.size() == 1 && s[0] == "transfer") return pick(Endpoint::Transfer, post);
  if (s.size() == 2 && s[0] == "transfer" && s[1] == "claim") return pick(Endpoint::TransferClaim, post);
  if (s[0] == "boards" && (s.size() == 2 || s.size() == 3)) {
    Endpoint e{};
    bool allowed = false;
    if (s.size() == 2) {
      e = Endpoint::BoardTop;
      allowed = get;
    } else if (s[2] == "scores") {
      e = Endpoint::BoardScores;
      allowed = post;
    } else if (s[2] == "around") {
      e = Endpoint::BoardAround;
      allowed = get;
    } else {
      return Parsed<Route>::fail(404, "no such route");
    }
    if (!validBoard(s[1])) return Parsed<Route>::fail(404, "no such board");
    r.board = std::string(s[1]);
    return pick(e, allowed);
  }
  if (s[0] == "saves" && s.size() >= 2) {
    if (s.size() != 2 || !validSaveName(s[1])) return Parsed<Route>::fail(400, "bad save name");
    r.save = std::string(s[1]);
    return pick(Endpoint::Save, get || put);
  }
  return Parsed<Route>::fail(404, "no such route");
}

std::size_t bodyLimit(const Route& r) noexcept { return r.endpoint == Endpoint::Save ? kMaxSaveBody : kMaxSmallBody; }

Parsed<nlohmann::json> parseJsonObject(std::string_view body, std::size_t limit) {
  using P = Parsed<nlohmann::json>;
  if (body.size() > limit) return P::fail(413, "body too large");
  if (jsonDepth(body, kMaxJsonDepth) > kMaxJsonDepth) return P::fail(400, "JSON nested too deep");
  auto j = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
  if (j.is_discarded()) return P::fail(400, "bad JSON");
  if (!j.is_object()) return P::fail(400, "body is not a JSON object");
  return P{std::move(j), 200, {}};
}

Parsed<int> queryInt(const std::optional<std::string>& text, int fallback, int lo, int hi) {
  if (!text) return Parsed<int>{fallback, 200, {}};
  int v = 0;
  const auto r = std::from_chars(text->data(), text->data() + text->size(), v);
  if (text->empty() || r.ec != std::errc{} || r.ptr != text->data() + text->size() || v < lo || v > hi)
    return Parsed<int>::fail(400, "bad number in the query");
  return Parsed<int>{v, 200, {}};
}

bool validBoard(std::string_view board) noexcept {
  return board == "leaderboard_bosses" || board == "leaderboard_stage";
}

bool validSaveName(std::string_view name) noexcept {
  if (name.empty() || name.size() > kMaxSaveNameBytes) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::int64_t reachableScore(std::string_view board) {
  if (board == "leaderboard_bosses") return reach().bosses;
  if (board == "leaderboard_stage") return reach().stage;
  return 0;
}

std::string base64Encode(std::string_view bytes) { return encode(bytes, kB64, true); }
std::string base64UrlEncode(std::string_view bytes) { return encode(bytes, kB64Url, false); }

std::optional<std::string> base64Decode(std::string_view text, std::size_t limit) {
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.size() / 4 * 3 > limit + 2) return std::nullopt;
  std::array<int, 256> value{};
  value.fill(-1);
  for (std::size_t i = 0; i < kB64.size(); ++i) value[std::uint8_t(kB64[i])] = static_cast<int>(i);
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int pads = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++pads;
        continue;
      }
      if (pads > 0) return std::nullopt;  // a letter after padding
      v[k] = value[std::uint8_t(c)];
      if (v[k] < 0) return std::nullopt;
    }
    const std::uint32_t n =
        (std::uint32_t(v[0]) << 18) | (std::uint32_t(v[1]) << 12) | (std::uint32_t(v[2]) << 6) | std::uint32_t(v[3]);
    // the bits padding leaves over must be zero: one text for one set of bytes
    if ((pads == 1 && (n & 0xFF) != 0) || (pads == 2 && (n & 0xFFFF) != 0)) return std::nullopt;
    out += static_cast<char>((n >> 16) & 0xFF);
    if (pads < 2) out += static_cast<char>((n >> 8) & 0xFF);
    if (pads < 1) out += static_cast<char>(n & 0xFF);
  }
  if (out.size() > limit) return std::nullopt;
  return out;
}

std::string cloudBytesProblem(std::string_view bytes) {
  if (bytes.empty()) return "cloud bytes are empty";
  if (bytes.size() > kNrbfMaxInput) return "cloud bytes are larger than any record";
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const NrbfParse parsed = parseUserInfoNrbf(std::span<const std::uint8_t>(p, bytes.size()));
  if (!parsed.record) return "cloud bytes are no record: " + parsed.error;
  return {};
}

Parsed<SaveBody> parseSaveBody(std::string_view body) {
  using P = Parsed<SaveBody>;
  auto j = parseJsonObject(body, kMaxSaveBody);
  if (!j.value) return P::fail(j.status, j.error);
  const auto& o = *j.value;
  SaveBody s;
  const auto base = o.find("baseVersion");
  if (base == o.end() || !base->is_number_integer() || base->get<std::int64_t>() < 0)
    return P::fail(400, "baseVersion must be an integer from 0");
  s.baseVersion = base->get<std::int64_t>();
  const auto played = o.find("playedMs");
  if (played == o.end() || !played->is_number_integer() || played->get<std::int64_t>() < 0)
    return P::fail(400, "playedMs must be an integer from 0");
  s.playedMs = played->get<std::int64_t>();
  if (const auto d = o.find("description"); d != o.end()) {
    if (!d->is_string()) return P::fail(400, "description must be a string");
    s.description = d->get<std::string>();
    if (s.description.size() > kMaxDescriptionBytes) return P::fail(413, "description too long");
    if (s.description.find('\0') != std::string::npos) return P::fail(400, "description holds a NUL");
  }
  const auto data = o.find("data");
  if (data == o.end() || !data->is_string()) return P::fail(400, "data must be a base64 string");
  auto bytes = base64Decode(data->get_ref<const std::string&>(), kMaxCloudBytes);
  if (!bytes) {
    if (data->get_ref<const std::string&>().size() / 4 * 3 > kMaxCloudBytes + 2) return P::fail(413, "data too large");
    return P::fail(400, "data is not base64");
  }
  if (auto why = cloudBytesProblem(*bytes); !why.empty()) return P::fail(422, why);
  s.data = std::move(*bytes);
  return P{std::move(s), 200, {}};
}

Parsed<std::string> parseName(const nlohmann::json& body, bool required) {
  using P = Parsed<std::string>;
  const auto n = body.find("name");
  if (n == body.end() || n->is_null()) {
    if (required) return P::fail(400, "name is missing");
    return P{std::string(plat::kDefaultDisplayName), 200, {}};
  }
  if (!n->is_string()) return P::fail(400, "name must be a string");
  const std::string& name = n->get_ref<const std::string&>();
  if (name.empty() && !required) return P{std::string(plat::kDefaultDisplayName), 200, {}};
  if (!plat::validDisplayName(name)) return P::fail(400, "name breaks the name rules");
  return P{name, 200, {}};
}

Parsed<std::int64_t> parseScore(const nlohmann::json& body, std::string_view board) {
  using P = Parsed<std::int64_t>;
  const auto s = body.find("score");
  if (s == body.end()) return P::fail(400, "score is missing");
  if (!s->is_number_integer()) return P::fail(400, "score must be an integer");
  // an unsigned beyond int64 is past any reach too
  if (s->is_number_unsigned() && s->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
    return P::fail(422, "score beyond reach");
  const auto v = s->get<std::int64_t>();
  if (v < 0) return P::fail(400, "score must not be negative");
  if (v > reachableScore(board)) return P::fail(422, "score beyond reach");
  return P{v, 200, {}};
}

std::optional<std::string> normalizeTransferCode(std::string_view typed) {
  std::string out;
  for (char c : typed) {
    if (c == '-' && out.size() == 4) continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (kCodeAlphabet.find(c) == std::string_view::npos) return std::nullopt;
    out += c;
    if (out.size() > 8) return std::nullopt;
  }
  if (out.size() != 8) return std::nullopt;
  return out;
}

std::optional<std::string> parseBearer(std::string_view header) {
  constexpr std::string_view scheme = "Bearer ";
  if (!header.starts_with(scheme)) return std::nullopt;
  header.remove_prefix(scheme.size());
  if (header.size() != 43) return std::nullopt;
  for (char c : header)
    if (kB64Url.find(c) == std::string_view::npos) return std::nullopt;
  return std::string(header);
}

}  // namespace srv
