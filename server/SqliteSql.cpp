// The SQLite engine: one database file in the data folder, written ahead (WAL) with
// every commit on the disk before it is answered (synchronous=FULL); a writer that
// finds the file locked waits for it rather than failing at once.
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "server/SqlStore.h"

namespace srv {
namespace {

constexpr int kBusyWaitMs = 10'000;

class SqliteSql final : public Sql {
 public:
  explicit SqliteSql(const std::string& file) {
    const int rc =
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      db_ = nullptr;
      throw StoreError("cannot open " + file + ": " + why);
    }
    sqlite3_busy_timeout(db_, kBusyWaitMs);
    script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON");
  }
  ~SqliteSql() override {
    for (auto& [name, st] : prepared_) sqlite3_finalize(st);
    sqlite3_close(db_);
  }
  SqliteSql(const SqliteSql&) = delete;
  SqliteSql& operator=(const SqliteSql&) = delete;

  std::vector<SqlRow> run(const char* name, const char* sql, const std::vector<SqlValue>& params) override {
    sqlite3_stmt* st = statement(name, sql);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const std::string key = "$" + std::to_string(i + 1);
      const int at = sqlite3_bind_parameter_index(st, key.c_str());
      if (at == 0) continue;
      int rc = SQLITE_OK;
      if (const auto* n = std::get_if<std::int64_t>(&params[i]))
        rc = sqlite3_bind_int64(st, at, *n);
      else {
        const std::string& t = std::get<std::string>(params[i]);
        rc = sqlite3_bind_text64(st, at, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      }
      if (rc != SQLITE_OK) fail(name);
    }
    std::vector<SqlRow> rows;
    for (;;) {
      const int rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        sqlite3_reset(st);
        fail(name);
      }
      SqlRow row;
      const int n = sqlite3_column_count(st);
      row.cells.reserve(static_cast<std::size_t>(n));
      for (int c = 0; c < n; ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_NULL) {
          row.cells.emplace_back();
          continue;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        row.cells.emplace_back(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st, c))));
      }
      rows.push_back(std::move(row));
    }
    sqlite3_reset(st);
    return rows;
  }
  void begin() override { script("BEGIN IMMEDIATE"); }
  void commit() override { script("COMMIT"); }
  void rollback() noexcept override { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }
  void script(const std::string& text) override {
    char* err = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      const std::string why = err ? err : "unknown error";
      sqlite3_free(err);
      throw StoreError("sqlite: " + why);
    }
  }
  // BEGIN IMMEDIATE already keeps every other writer out.
  void lockForMigration() override {}

 private:
  sqlite3_stmt* statement(const char* name, const char* sql) {
    if (auto it = prepared_.find(name); it != prepared_.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) fail(name);
    prepared_.emplace(name, st);
    return st;
  }
  [[noreturn]] void fail(const char* name) {
    throw StoreError(std::string("sqlite (") + name + "): " + sqlite3_errmsg(db_));
  }

  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> prepared_;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw StoreError("cannot make the data folder " + folder + ": " + ec.message());
  const std::string file = (std::filesystem::path(folder) / "planet-idle-server.sqlite3").string();
  return std::make_unique<SqlStore>(
      "sqlite", [file] { return std::make_unique<SqliteSql>(file); }, true);
}

}  // namespace srv
