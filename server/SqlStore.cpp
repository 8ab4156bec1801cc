#include "server/SqlStore.h"

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <thread>

#include "server/Protocol.h"

namespace srv {

std::int64_t SqlRow::integer(std::size_t i) const {
  if (i >= cells.size() || !cells[i]) return 0;
  const std::string& s = *cells[i];
  std::int64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) throw StoreError("a number column holds \"" + s + "\"");
  return v;
}

const std::string& SqlRow::text(std::size_t i) const {
  static const std::string empty;
  return i < cells.size() && cells[i] ? *cells[i] : empty;
}

namespace {

// The migrations in order; a database records the last one it ran. The same text
// serves both engines: BIGINT is SQLite's integer too.
const char* const kMigrations[] = {
    // 1: players, their tokens, transfer codes, the boards, the saved games and the
    // copies they replaced
    "CREATE TABLE players (id TEXT PRIMARY KEY, name TEXT NOT NULL, created BIGINT NOT NULL);"
    "CREATE TABLE tokens (hash TEXT PRIMARY KEY, player TEXT NOT NULL REFERENCES players(id),"
    "  created BIGINT NOT NULL);"
    "CREATE INDEX tokens_player ON tokens (player);"
    "CREATE TABLE transfer_codes (player TEXT PRIMARY KEY REFERENCES players(id), hash TEXT NOT NULL UNIQUE,"
    "  expires BIGINT NOT NULL);"
    "CREATE TABLE scores (board TEXT NOT NULL, player TEXT NOT NULL REFERENCES players(id),"
    "  score BIGINT NOT NULL, time BIGINT NOT NULL, seq BIGINT NOT NULL, PRIMARY KEY (board, player));"
    "CREATE INDEX scores_rank ON scores (board, score DESC, seq, player);"
    "CREATE TABLE saves (player TEXT PRIMARY KEY REFERENCES players(id), version BIGINT NOT NULL,"
    "  played_ms BIGINT NOT NULL, description TEXT NOT NULL, data TEXT NOT NULL, time BIGINT NOT NULL);"
    "CREATE TABLE save_history (player TEXT NOT NULL, version BIGINT NOT NULL, played_ms BIGINT NOT NULL,"
    "  description TEXT NOT NULL, data TEXT NOT NULL, time BIGINT NOT NULL, PRIMARY KEY (player, version));",
};

// When a report was made, in microseconds: the earlier of two equal scores ranks first.
std::int64_t reportSeq() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A player's place: the entries that rank before theirs, plus one.
constexpr const char* kRankOf =
    "SELECT s.score, s.time, p.name, (SELECT COUNT(*) FROM scores o WHERE o.board = s.board AND"
    " (o.score > s.score OR (o.score = s.score AND (o.seq < s.seq OR (o.seq = s.seq AND o.player < s.player)))))"
    " FROM scores s JOIN players p ON p.id = s.player WHERE s.board = $1 AND s.player = $2";
constexpr const char* kRanks =
    "SELECT s.player, p.name, s.score, s.time FROM scores s JOIN players p ON p.id = s.player"
    " WHERE s.board = $1 ORDER BY s.score DESC, s.seq, s.player LIMIT $2 OFFSET $3";

// A saved game's row: version, played time, description and the cloud bytes in
// base64 (as only this store writes them).
SaveCopy savedCopy(const SqlRow& row) {
  auto bytes = base64Decode(row.text(3), kMaxCloudBytes);
  if (!bytes) throw StoreError("a saved game's data is not base64");
  return SaveCopy{row.integer(0), row.integer(1), row.text(2), std::move(*bytes)};
}

}  // namespace

int schemaVersion() { return static_cast<int>(std::size(kMigrations)); }

void migrate(Sql& db) {
  db.script("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
  for (int v = 1; v <= schemaVersion(); ++v) {
    db.begin();
    try {
      db.lockForMigration();
      const auto rows = db.run("migration_seen", "SELECT COALESCE(MAX(version), 0) FROM schema_version", {});
      const std::int64_t seen = rows.empty() ? 0 : rows[0].integer(0);
      if (seen < v) {
        db.script(kMigrations[v - 1]);
        db.run("migration_done", "INSERT INTO schema_version (version) VALUES ($1)", {std::int64_t{v}});
      }
      db.commit();
    } catch (...) {
      db.rollback();
      throw;
    }
  }
}

// A connection borrowed from the pool for one call; one that failed is dropped
// rather than handed to the next caller in an unknown state.
class SqlStore::Lease {
 public:
  explicit Lease(SqlStore& s) : store_(s), c_(s.take()) {}
  // a call that ends by throwing leaves its connection behind
  ~Lease() {
    if (std::uncaught_exceptions() == unwinding_) store_.give(std::move(c_));
  }
  Sql& operator*() { return *c_; }
  Sql* operator->() { return c_.get(); }
  // Runs `body` in a write transaction: committed when it returns true, rolled back
  // when it returns false or throws.
  template <class F>
  bool transaction(F&& body) {
    c_->begin();
    try {
      if (!body(*c_)) {
        c_->rollback();
        return false;
      }
      c_->commit();
      return true;
    } catch (...) {
      c_->rollback();
      throw;
    }
  }

 private:
  SqlStore& store_;
  std::unique_ptr<Sql> c_;
  int unwinding_ = std::uncaught_exceptions();
};

SqlStore::SqlStore(std::string engine, Connect connect, bool oneWriter)
    : engine_(std::move(engine)), connect_(std::move(connect)) {
  auto c = connect_();
  migrate(*c);
  give(std::move(c));
  if (oneWriter) writer_ = std::make_unique<WriteQueue>(connect_());
}

std::unique_ptr<Sql> SqlStore::take() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return c;
    }
  }
  return connect_();
}

void SqlStore::give(std::unique_ptr<Sql> c) {
  if (!c) return;
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(c));
}

// The writer of a store whose engine takes one writer at a time (SQLite): the writes
// of every request waiting, in one transaction on the disk with one sync, each
// inside a savepoint of its own so that one refused or failing write undoes only
// itself. A request is answered once the transaction holding its write is on disk.
class SqlStore::WriteQueue {
 public:
  explicit WriteQueue(std::unique_ptr<Sql> c) : c_(std::move(c)), thread_([this] { loop(); }) {}
  ~WriteQueue() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;

  bool run(const std::function<bool(Sql&)>& body) {
    Item item{&body, {}, false, nullptr};
    std::future<bool> done = item.done.get_future();
    {
      std::lock_guard lock(mutex_);
      waiting_.push_back(&item);
    }
    wake_.notify_one();
    return done.get();
  }

 private:
  struct Item {
    const std::function<bool(Sql&)>* body;
    std::promise<bool> done;
    bool ok;
    std::exception_ptr error;
  };

  void loop() {
    for (;;) {
      std::vector<Item*> batch;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        batch.swap(waiting_);
      }
      try {
        c_->begin();
        for (Item* it : batch) {
          c_->script("SAVEPOINT one_write");
          try {
            it->ok = (*it->body)(*c_);
            if (!it->ok) c_->script("ROLLBACK TO one_write");
          } catch (...) {
            it->error = std::current_exception();
            c_->script("ROLLBACK TO one_write");
          }
          c_->script("RELEASE one_write");
        }
        c_->commit();
      } catch (...) {
        c_->rollback();
        const auto error = std::current_exception();
        for (Item* it : batch) it->done.set_exception(error);
        continue;
      }
      for (Item* it : batch) {
        if (it->error)
          it->done.set_exception(it->error);
        else
          it->done.set_value(it->ok);
      }
    }
  }

  std::unique_ptr<Sql> c_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Item*> waiting_;
  bool stop_ = false;
  std::thread thread_;
};

SqlStore::~SqlStore() = default;

bool SqlStore::write(const std::function<bool(Sql&)>& body) {
  if (writer_) return writer_->run(body);
  Lease db(*this);
  return db.transaction(body);
}

void SqlStore::createPlayer(const Player& p, const Digest& token, std::int64_t now) {
  write([&](Sql& s) {
    s.run("player_new", "INSERT INTO players (id, name, created) VALUES ($1, $2, $3)", {p.id, p.name, now});
    s.run("token_new", "INSERT INTO tokens (hash, player, created) VALUES ($1, $2, $3)", {token, p.id, now});
    return true;
  });
}

std::optional<Player> SqlStore::playerByToken(const Digest& token) {
  Lease db(*this);
  const auto rows = db->run("token_player",
                            "SELECT p.id, p.name FROM tokens t JOIN players p ON p.id = t.player"
                            " WHERE t.hash = $1",
                            {token});
  if (rows.empty()) return std::nullopt;
  return Player{rows[0].text(0), rows[0].text(1)};
}

void SqlStore::addToken(const std::string& player, const Digest& token, std::int64_t now) {
  write([&](Sql& s) {
    s.run("token_new", "INSERT INTO tokens (hash, player, created) VALUES ($1, $2, $3)", {token, player, now});
    return true;
  });
}

void SqlStore::setName(const std::string& player, const std::string& name) {
  write([&](Sql& s) {
    s.run("player_name", "UPDATE players SET name = $2 WHERE id = $1", {player, name});
    return true;
  });
}

void SqlStore::putTransferCode(const std::string& player, const Digest& code, std::int64_t expires) {
  write([&](Sql& s) {
    s.run("code_new",
          "INSERT INTO transfer_codes (player, hash, expires) VALUES ($1, $2, $3)"
          " ON CONFLICT (player) DO UPDATE SET hash = excluded.hash, expires = excluded.expires",
          {player, code, expires});
    return true;
  });
}

std::optional<std::string> SqlStore::claimTransferCode(const Digest& code, std::int64_t now) {
  std::vector<SqlRow> rows;
  write([&](Sql& s) {
    rows = s.run("code_take", "DELETE FROM transfer_codes WHERE hash = $1 RETURNING player, expires", {code});
    return true;
  });
  if (rows.empty() || rows[0].integer(1) <= now) return std::nullopt;
  return rows[0].text(0);
}

ScoreResult SqlStore::submitScore(const std::string& board, const std::string& player, std::int64_t score,
                                  std::int64_t now) {
  // a first report is a raise from nothing; a later one replaces the best only
  // when it is higher, in one statement, so two reports at once keep the higher
  std::vector<SqlRow> raised;
  write([&](Sql& s) {
    raised = s.run("score_raise",
                   "INSERT INTO scores (board, player, score, time, seq) VALUES ($1, $2, $3, $4, $5)"
                   " ON CONFLICT (board, player) DO UPDATE SET score = excluded.score,"
                   " time = excluded.time, seq = excluded.seq WHERE excluded.score > scores.score"
                   " RETURNING score",
                   {board, player, score, now, reportSeq()});
    return true;
  });
  if (!raised.empty()) return ScoreResult{raised[0].integer(0), true};
  Lease db(*this);
  const auto best = db->run("score_best", "SELECT score FROM scores WHERE board = $1 AND player = $2", {board, player});
  return ScoreResult{best.empty() ? 0 : best[0].integer(0), false};
}

std::vector<BoardEntry> SqlStore::ranks(const std::string& board, std::int64_t first, std::int64_t last) {
  if (first < 1) first = 1;
  if (last < first) return {};
  Lease db(*this);
  const auto rows = db->run("board_ranks", kRanks, {board, last - first + 1, first - 1});
  std::vector<BoardEntry> out;
  out.reserve(rows.size());
  std::int64_t rank = first;
  for (const auto& r : rows) out.push_back(BoardEntry{rank++, r.text(0), r.text(1), r.integer(2), r.integer(3)});
  return out;
}

std::vector<BoardEntry> SqlStore::top(const std::string& board, int limit) { return ranks(board, 1, limit); }

std::optional<BoardEntry> SqlStore::placeOf(const std::string& board, const std::string& player) {
  Lease db(*this);
  const auto rows = db->run("board_place", kRankOf, {board, player});
  if (rows.empty()) return std::nullopt;
  return BoardEntry{rows[0].integer(3) + 1, player, rows[0].text(2), rows[0].integer(0), rows[0].integer(1)};
}

std::optional<SaveCopy> SqlStore::save(const std::string& player) {
  Lease db(*this);
  const auto rows =
      db->run("save_read", "SELECT version, played_ms, description, data FROM saves WHERE player = $1", {player});
  if (rows.empty()) return std::nullopt;
  return savedCopy(rows[0]);
}

CommitResult SqlStore::commitSave(const std::string& player, std::int64_t base, const SaveCopy& copy,
                                  std::int64_t now) {
  std::int64_t version = 0;
  // The copy being replaced goes to the history first; when another commit wins
  // the race for `base`, the version check below fails and all of it is undone.
  const bool ok = write([&](Sql& s) {
    std::vector<SqlRow> done;
    if (base == 0) {
      done = s.run("save_first",
                   "INSERT INTO saves (player, version, played_ms, description, data, time)"
                   " VALUES ($1, 1, $2, $3, $4, $5) ON CONFLICT (player) DO NOTHING RETURNING version",
                   {player, copy.playedMs, copy.description, base64Encode(copy.data), now});
    } else {
      s.run("save_keep",
            "INSERT INTO save_history (player, version, played_ms, description, data, time)"
            " SELECT player, version, played_ms, description, data, time FROM saves"
            " WHERE player = $1 AND version = $2 ON CONFLICT (player, version) DO NOTHING",
            {player, base});
      done = s.run("save_next",
                   "UPDATE saves SET version = version + 1, played_ms = $3, description = $4, data = $5,"
                   " time = $6 WHERE player = $1 AND version = $2 RETURNING version",
                   {player, base, copy.playedMs, copy.description, base64Encode(copy.data), now});
    }
    if (done.empty()) return false;
    version = done[0].integer(0);
    s.run("save_prune", "DELETE FROM save_history WHERE player = $1 AND version <= $2",
          {player, version - 1 - kSaveHistory});
    return true;
  });
  if (ok) return CommitResult{true, version, {}};
  Lease db(*this);
  const auto rows =
      db->run("save_read", "SELECT version, played_ms, description, data FROM saves WHERE player = $1", {player});
  CommitResult r;
  if (!rows.empty()) r.current = savedCopy(rows[0]);
  r.version = r.current.version;
  return r;
}

std::int64_t SqlStore::historyCount(const std::string& player) {
  Lease db(*this);
  const auto rows = db->run("save_history_count", "SELECT COUNT(*) FROM save_history WHERE player = $1", {player});
  return rows.empty() ? 0 : rows[0].integer(0);
}

}  // namespace srv
