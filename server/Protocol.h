// What the games server reads from a request before it touches the store: the route
// and its path values, the JSON bodies, base64, the cloud bytes, names and scores.
// All of it is outside input; nothing here needs a database, so the fuzz targets
// feed it any bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace srv {

// Body bounds: a save carries up to 3 MiB of cloud bytes in base64 and its
// metadata; nothing else needs more than a few fields.
inline constexpr std::size_t kMaxSaveBody = 4'718'592;  // 4.5 MiB
inline constexpr std::size_t kMaxSmallBody = 4096;
inline constexpr std::size_t kMaxCloudBytes = 3u << 20;
inline constexpr std::size_t kMaxDescriptionBytes = 1024;
inline constexpr std::size_t kMaxSaveNameBytes = 64;
// JSON nested deeper than this is no request of ours.
inline constexpr int kMaxJsonDepth = 8;
inline constexpr int kDefaultTop = 100;
inline constexpr int kMaxTop = 100;
inline constexpr int kDefaultAround = 10;
inline constexpr int kMaxAround = 50;

enum class Endpoint {
  Register,
  Me,
  MeName,
  Transfer,
  TransferClaim,
  BoardScores,  // POST a score
  BoardTop,
  BoardAround,
  Save,
  Health,
};

struct Route {
  Endpoint endpoint = Endpoint::Health;
  std::string board;   // BoardScores, BoardTop, BoardAround (checked)
  std::string save;    // Save (checked)
  bool write = false;  // POST or PUT: the body is read
};

// The outcome of reading a request: the thing read, or a status and a short reason.
template <class T>
struct Parsed {
  std::optional<T> value;
  int status = 400;
  std::string error;
  static Parsed fail(int status, std::string why) { return Parsed{std::nullopt, status, std::move(why)}; }
};

// The route of METHOD PATH: 404 for a path that is no route, 405 for a route without
// that method, 400 for a board or save name that cannot be one.
[[nodiscard]] Parsed<Route> parseRoute(std::string_view method, std::string_view path);

// The body bound of a route.
[[nodiscard]] std::size_t bodyLimit(const Route& r) noexcept;

// A JSON object of at most `limit` bytes and kMaxJsonDepth levels.
[[nodiscard]] Parsed<nlohmann::json> parseJsonObject(std::string_view body, std::size_t limit);

// An integer query value in [lo, hi]; absent gives `fallback`.
[[nodiscard]] Parsed<int> queryInt(const std::optional<std::string>& text, int fallback, int lo, int hi);

// "leaderboard_bosses" or "leaderboard_stage".
[[nodiscard]] bool validBoard(std::string_view board) noexcept;
// 1 to 64 of A-Z a-z 0-9 _ -.
[[nodiscard]] bool validSaveName(std::string_view name) noexcept;
// The highest score the game can report on the board by its own tables: bosses
// beaten (one per row of the boss table) or the stage count (one past the last row
// of the monster table once the ladder is cleared).
[[nodiscard]] std::int64_t reachableScore(std::string_view board);

// Standard base64 with padding; decode gives nothing for any other text or beyond
// `limit` decoded bytes.
[[nodiscard]] std::string base64Encode(std::string_view bytes);
[[nodiscard]] std::optional<std::string> base64Decode(std::string_view text, std::size_t limit);
// base64url without padding (tokens).
[[nodiscard]] std::string base64UrlEncode(std::string_view bytes);

// Empty when the bytes read as a record through the game's own cloud reader;
// otherwise why not.
[[nodiscard]] std::string cloudBytesProblem(std::string_view bytes);

// A save the client commits, read from its body.
struct SaveBody {
  std::int64_t baseVersion = 0;
  std::int64_t playedMs = 0;
  std::string description;
  std::string data;  // decoded cloud bytes
};
[[nodiscard]] Parsed<SaveBody> parseSaveBody(std::string_view body);

// The display name a register or rename asks for: absent gives the game's default
// name (only on register), anything the game's name rules refuse is a 400.
[[nodiscard]] Parsed<std::string> parseName(const nlohmann::json& body, bool required);

// The score of a report: an integer from 0 to what the board can reach (422 past it).
[[nodiscard]] Parsed<std::int64_t> parseScore(const nlohmann::json& body, std::string_view board);

// A transfer code as typed: 8 of the code alphabet, with or without the dash, any case.
[[nodiscard]] std::optional<std::string> normalizeTransferCode(std::string_view typed);
// The alphabet of codes: A-Z and 2-9 without the look-alikes I, O, 0 and 1.
inline constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

}  // namespace srv

namespace srv {
// The token of an "Authorization: Bearer <token>" header: 43 characters of base64url.
[[nodiscard]] std::optional<std::string> parseBearer(std::string_view header);
}  // namespace srv
