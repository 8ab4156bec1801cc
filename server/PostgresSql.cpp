// The PostgreSQL engine, through libpqxx: each connection prepares the statements it
// is asked for once; a transaction is open from begin() to commit() or rollback(),
// and a statement outside one runs on its own.
#include <memory>
#include <pqxx/pqxx>
#include <set>
#include <string>

#include "server/SqlStore.h"

namespace srv {
namespace {

class PostgresSql final : public Sql {
 public:
  explicit PostgresSql(const std::string& url) {
    try {
      conn_ = std::make_unique<pqxx::connection>(url);
    } catch (const std::exception& e) {
      // the address may hold a password: the message names neither
      throw StoreError(std::string("cannot reach PostgreSQL: ") + firstLine(e.what()));
    }
  }

  std::vector<SqlRow> run(const char* name, const char* sql, const std::vector<SqlValue>& params) override {
    try {
      if (!prepared_.contains(name)) {
        conn_->prepare(name, sql);
        prepared_.emplace(name);
      }
      std::vector<std::string> texts;
      texts.reserve(params.size());
      for (const auto& p : params) {
        if (const auto* n = std::get_if<std::int64_t>(&p))
          texts.push_back(std::to_string(*n));
        else
          texts.push_back(std::get<std::string>(p));
      }
      pqxx::result r;
      if (work_) {
        r = work_->exec_prepared(name, pqxx::prepare::make_dynamic_params(texts));
      } else {
        pqxx::nontransaction once(*conn_);
        r = once.exec_prepared(name, pqxx::prepare::make_dynamic_params(texts));
      }
      std::vector<SqlRow> rows;
      rows.reserve(r.size());
      for (const auto& row : r) {
        SqlRow out;
        out.cells.reserve(row.size());
        for (const auto& f : row) {
          if (f.is_null())
            out.cells.emplace_back();
          else
            out.cells.emplace_back(std::string(f.c_str(), f.size()));
        }
        rows.push_back(std::move(out));
      }
      return rows;
    } catch (const StoreError&) {
      throw;
    } catch (const std::exception& e) {
      throw StoreError(std::string("postgresql (") + name + "): " + firstLine(e.what()));
    }
  }
  void begin() override {
    try {
      work_ = std::make_unique<pqxx::work>(*conn_);
    } catch (const std::exception& e) {
      throw StoreError(std::string("postgresql: ") + firstLine(e.what()));
    }
  }
  void commit() override {
    try {
      auto w = std::move(work_);
      if (w) w->commit();
    } catch (const std::exception& e) {
      throw StoreError(std::string("postgresql: ") + firstLine(e.what()));
    }
  }
  void rollback() noexcept override {
    try {
      auto w = std::move(work_);
      if (w) w->abort();
    } catch (...) {
    }
  }
  void script(const std::string& text) override {
    try {
      if (work_) {
        work_->exec(text);
      } else {
        pqxx::nontransaction once(*conn_);
        once.exec(text);
      }
    } catch (const std::exception& e) {
      throw StoreError(std::string("postgresql: ") + firstLine(e.what()));
    }
  }
  // Two servers starting against one database take turns at the migrations.
  void lockForMigration() override { script("SELECT pg_advisory_xact_lock(7291)"); }

 private:
  static std::string firstLine(const char* what) {
    std::string s = what ? what : "";
    if (const auto nl = s.find('\n'); nl != std::string::npos) s.resize(nl);
    return s;
  }

  std::unique_ptr<pqxx::connection> conn_;
  std::unique_ptr<pqxx::work> work_;
  std::set<std::string, std::less<>> prepared_;
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& url) {
  return std::make_unique<SqlStore>(
      "postgresql", [url] { return std::make_unique<PostgresSql>(url); }, false);
}

}  // namespace srv
