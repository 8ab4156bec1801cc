// The store over SQL, the same statements on both engines: a pool of connections
// made on demand by the engine's factory, one taken for each call.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "server/Sql.h"
#include "server/Store.h"

namespace srv {

class SqlStore final : public Store {
 public:
  using Connect = std::function<std::unique_ptr<Sql>()>;
  // Connects once and migrates the database before it serves. With `oneWriter` (an
  // engine that takes one writer at a time) every write goes through one connection
  // that commits the writes waiting together.
  SqlStore(std::string engine, Connect connect, bool oneWriter);
  ~SqlStore() override;

  [[nodiscard]] std::string engine() const override { return engine_; }
  void createPlayer(const Player& p, const Digest& token, std::int64_t now) override;
  std::optional<Player> playerByToken(const Digest& token) override;
  void addToken(const std::string& player, const Digest& token, std::int64_t now) override;
  void setName(const std::string& player, const std::string& name) override;
  void putTransferCode(const std::string& player, const Digest& code, std::int64_t expires) override;
  std::optional<std::string> claimTransferCode(const Digest& code, std::int64_t now) override;
  ScoreResult submitScore(const std::string& board, const std::string& player, std::int64_t score,
                          std::int64_t now) override;
  std::vector<BoardEntry> top(const std::string& board, int limit) override;
  std::optional<BoardEntry> placeOf(const std::string& board, const std::string& player) override;
  std::vector<BoardEntry> ranks(const std::string& board, std::int64_t first, std::int64_t last) override;
  std::optional<SaveCopy> save(const std::string& player) override;
  CommitResult commitSave(const std::string& player, std::int64_t base, const SaveCopy& copy,
                          std::int64_t now) override;
  std::int64_t historyCount(const std::string& player) override;

 private:
  class Lease;
  class WriteQueue;
  // Runs `body` as one write transaction: committed when it returns true.
  bool write(const std::function<bool(Sql&)>& body);
  std::unique_ptr<Sql> take();
  void give(std::unique_ptr<Sql> c);

  std::string engine_;
  Connect connect_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Sql>> idle_;
  // last: it ends before the connections it may still be waiting on
  std::unique_ptr<WriteQueue> writer_;
};

}  // namespace srv
