// The texts of the online games service: the JSON it sends and reads back, and its two
// files in the data folder (the account and the scores waiting to be sent). Every
// answer and every file is outside input: readers check each type, size and bound and
// give nothing rather than a half-read value. Text work only, so tests and fuzzing
// feed these any bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GamesService.h"

namespace plat::online {

// Bounds of the answers read: a board page, an account, a save with its base64.
inline constexpr std::size_t kMaxSmallReplyBytes = 256u << 10;
inline constexpr std::size_t kMaxSaveReplyBytes = 5u << 20;
// The files the service keeps are small; anything larger is not its own.
inline constexpr std::size_t kMaxFileBytes = 64u << 10;
// Accounts of different servers kept side by side; scores waiting, across them all.
inline constexpr std::size_t kMaxAccounts = 8;
inline constexpr std::size_t kMaxQueued = 64;
// Lines of a board read: the top and the ranks around the player.
inline constexpr std::size_t kMaxBoardEntries = 100;
inline constexpr std::size_t kAroundCount = 10;

// "p" and 16 hex digits.
[[nodiscard]] bool validServerPlayerId(std::string_view id) noexcept;
// 43 characters of base64url (256 random bits).
[[nodiscard]] bool validToken(std::string_view token) noexcept;
// 1 to 64 of A-Z a-z 0-9 _ - (what the server names a saved game by).
[[nodiscard]] bool validSaveName(std::string_view name) noexcept;
// What a player typed as a transfer code, as the server reads it: the 8 code
// characters, upper case, without the dash or spaces; empty when it is no code.
[[nodiscard]] std::string normalizeTransferCode(std::string_view typed);
// "ABCD-EFGH" for the 8 characters of a code.
[[nodiscard]] std::string showTransferCode(std::string_view code);
// The characters a transfer code is made of: A-Z and 2-9 without those that look
// alike (I and O beside 1 and 0, which are left out too).
inline constexpr std::string_view kTransferAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

[[nodiscard]] std::string base64Encode(const std::vector<std::uint8_t>& bytes);
// Empty optional for anything that is not whole padded base64 of at most `maxBytes`.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text, std::size_t maxBytes);

struct Account {
  std::string server;  // the normalized address it was made on
  std::string player;
  std::string token;
  std::string name;
  // A player this device was before a transfer code made it another: kept, never
  // signed in with again by itself, so that nobody's account is lost with the code.
  bool aside = false;
  friend bool operator==(const Account&, const Account&) = default;
};

// The answer of register and of a claimed transfer code; nullopt unless every field
// holds. A name that is no usable display name becomes `fallbackName`.
[[nodiscard]] std::optional<Account> readAccountReply(std::string_view body, const std::string& server,
                                                      const std::string& fallbackName);
// GET /v1/me: the display name, when it is a usable one.
[[nodiscard]] std::optional<std::string> readNameReply(std::string_view body);
// POST /v1/transfer: the code and the seconds it lasts.
struct TransferCode {
  std::string code;
  int expiresInSeconds = 0;
};
[[nodiscard]] std::optional<TransferCode> readTransferReply(std::string_view body);
// A board (top or around): the entries in rank order; nullopt for an answer of another
// shape. Entries with unusable fields are passed over.
[[nodiscard]] std::optional<std::vector<LeaderboardEntry>> readBoardReply(std::string_view body);
// A saved game as the server holds it (the 200 of a read, the 409 of a commit).
struct ServerSave {
  std::int64_t version = 0;
  std::int64_t playedMs = 0;
  std::string description;
  std::vector<std::uint8_t> data;
};
[[nodiscard]] std::optional<ServerSave> readSaveReply(std::string_view body);
// The 200 of a commit: the new version.
[[nodiscard]] std::optional<std::int64_t> readVersionReply(std::string_view body);

[[nodiscard]] std::string registerBody(std::string_view name);
[[nodiscard]] std::string scoreBody(std::int64_t score);
[[nodiscard]] std::string claimBody(std::string_view code);
[[nodiscard]] std::string commitBody(std::int64_t baseVersion, std::int64_t playedMs, std::string_view description,
                                     const std::vector<std::uint8_t>& data);

// The account file: the account this folder signs in with on each server, newest
// first, and the ones set aside.
[[nodiscard]] std::vector<Account> readAccounts(std::string_view text);
[[nodiscard]] std::string writeAccounts(const std::vector<Account>& accounts);

// A score earned and not yet taken by the server. `player` is empty for one earned
// before this device had an account there: it goes to the first the device gets.
struct QueuedScore {
  std::string server;
  std::string player;
  std::string board;
  std::int64_t score = 0;
  friend bool operator==(const QueuedScore&, const QueuedScore&) = default;
};
[[nodiscard]] std::vector<QueuedScore> readQueue(std::string_view text);
[[nodiscard]] std::string writeQueue(const std::vector<QueuedScore>& queue);
// Adds a score: the server keeps only raises, so one line per server, player and
// board holds the best waiting. False when the queue is full of other lines.
bool enqueue(std::vector<QueuedScore>& queue, QueuedScore score);

// The short reason of an error answer ({"error": "..."}), cut and cleaned for the log.
[[nodiscard]] std::string errorReason(std::string_view body);

}  // namespace plat::online
