// One connection to a database, the little the store asks of it: prepared statements
// with $1.. parameters (each prepared once per connection), transactions and the
// migration scripts. Values travel as text or 64-bit integers; the cloud bytes are
// kept as their base64 text, so no engine needs a binary type.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace srv {

using SqlValue = std::variant<std::int64_t, std::string>;

struct SqlRow {
  std::vector<std::optional<std::string>> cells;
  [[nodiscard]] std::int64_t integer(std::size_t i) const;
  [[nodiscard]] const std::string& text(std::size_t i) const;
};

class Sql {
 public:
  virtual ~Sql() = default;
  // Runs the statement `sql` (known by `name` among this connection's prepared ones)
  // with `params` bound to $1, $2, ...; the rows it gives. Throws StoreError.
  virtual std::vector<SqlRow> run(const char* name, const char* sql, const std::vector<SqlValue>& params) = 0;
  // A transaction that writes: on SQLite it holds the write lock from its start, so
  // two of them never deadlock on upgrading.
  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() noexcept = 0;
  // Runs a whole script (the migrations: no outside values in it).
  virtual void script(const std::string& text) = 0;
  // Keeps other servers from migrating at the same time, until the transaction ends.
  virtual void lockForMigration() = 0;
};

// Runs the migrations the database has not seen yet, each in its own transaction,
// and records its version; throws StoreError when one fails.
void migrate(Sql& db);
// The newest version the migrations reach.
[[nodiscard]] int schemaVersion();

}  // namespace srv
