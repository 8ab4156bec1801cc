// Where the games server keeps its players, their tokens, the transfer codes, the two
// boards and the saved games: one interface, an engine behind it (SQLite in a data
// folder, or PostgreSQL). Every call is one transaction; the server keeps nothing of
// its own between requests, so several servers may share one PostgreSQL.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace srv {

// A SHA-256 digest as lower-case hex: how tokens and transfer codes are kept.
using Digest = std::string;

struct Player {
  std::string id;
  std::string name;
};

struct BoardEntry {
  std::int64_t rank = 0;
  std::string player;
  std::string name;
  std::int64_t score = 0;
  std::int64_t time = 0;  // unix seconds of the report that set the best
};

struct ScoreResult {
  std::int64_t best = 0;
  bool raised = false;
};

struct SaveCopy {
  std::int64_t version = 0;
  std::int64_t playedMs = 0;
  std::string description;
  std::string data;  // the cloud bytes, decoded
};

struct CommitResult {
  bool ok = false;
  // ok: the new version; otherwise the copy the server holds (version 0 and empty
  // when the game was never written).
  std::int64_t version = 0;
  SaveCopy current;
};

// A store that cannot answer (the database gone, a disk full): the request is a 503.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Store {
 public:
  virtual ~Store() = default;
  // "sqlite" or "postgresql", as the health answer names it.
  [[nodiscard]] virtual std::string engine() const = 0;

  virtual void createPlayer(const Player& p, const Digest& token, std::int64_t now) = 0;
  [[nodiscard]] virtual std::optional<Player> playerByToken(const Digest& token) = 0;
  virtual void addToken(const std::string& player, const Digest& token, std::int64_t now) = 0;
  virtual void setName(const std::string& player, const std::string& name) = 0;

  // A new code for the player; any older one of theirs is gone.
  virtual void putTransferCode(const std::string& player, const Digest& code, std::int64_t expires) = 0;
  // Takes the code once: the player it was for when it is known and not expired at
  // `now`, and then it is gone (a second claim finds nothing); a claim that finds the
  // code expired removes it too.
  [[nodiscard]] virtual std::optional<std::string> claimTransferCode(const Digest& code, std::int64_t now) = 0;

  // Keeps `score` when it raises the player's best on the board.
  virtual ScoreResult submitScore(const std::string& board, const std::string& player, std::int64_t score,
                                  std::int64_t now) = 0;
  // The best `limit` of the board: higher first, the earlier report first on a tie.
  [[nodiscard]] virtual std::vector<BoardEntry> top(const std::string& board, int limit) = 0;
  // The player's own place (rank, score), if they have one on the board.
  [[nodiscard]] virtual std::optional<BoardEntry> placeOf(const std::string& board, const std::string& player) = 0;
  // The entries ranked first..last (1-based, both included).
  [[nodiscard]] virtual std::vector<BoardEntry> ranks(const std::string& board, std::int64_t first,
                                                      std::int64_t last) = 0;

  [[nodiscard]] virtual std::optional<SaveCopy> save(const std::string& player) = 0;
  // Writes the copy as version base+1 when `base` is the version held (0: none yet);
  // otherwise leaves everything as it is and hands back what is held. The copy it
  // replaces is kept in the history, the newest kSaveHistory of them.
  virtual CommitResult commitSave(const std::string& player, std::int64_t base, const SaveCopy& copy,
                                  std::int64_t now) = 0;
  // How many replaced copies are kept (for the tests and tools).
  [[nodiscard]] virtual std::int64_t historyCount(const std::string& player) = 0;
};

inline constexpr int kSaveHistory = 8;

// The store a --data folder or a postgresql:// address names; throws StoreError
// when it cannot be opened or its migrations fail.
std::unique_ptr<Store> openSqliteStore(const std::string& folder);
std::unique_ptr<Store> openPostgresStore(const std::string& url);

}  // namespace srv
