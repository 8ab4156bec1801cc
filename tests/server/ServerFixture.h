// The real games server as a child process on a free port of 127.0.0.1, on SQLite
// in a scratch folder or on a PostgreSQL cluster of the tests' own (initdb and
// pg_ctl from Debian's packages, in a scratch folder, as the postgres user when the
// tests run as root), and a small client that speaks its JSON.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/Nrbf.h"
#include "server/Protocol.h"
#include "tests/support/TempFolder.h"

namespace servertest {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Runs a shell command; true when it exited 0.
inline bool sh(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

// A port no one listens on now (the kernel's pick, given back at once).
inline int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

// A PostgreSQL cluster of the tests' own, started once for all the tests that need
// it and stopped at the end of the run; each test takes a database of its own.
class PostgresCluster {
 public:
  static PostgresCluster& get() {
    static PostgresCluster c;
    return c;
  }
  // Why it cannot run here; empty when it runs.
  [[nodiscard]] const std::string& unavailable() const { return why_; }
  // A fresh database's address.
  std::string newDatabase() {
    const std::string name = "t" + std::to_string(++databases_);
    const std::string cmd = asOwner(bin_ + "/psql -q -h 127.0.0.1 -p " + std::to_string(port_) +
                                    " -U postgres -d postgres -c 'CREATE DATABASE " + name + "'") +
                            " >/dev/null 2>&1";
    if (!sh(cmd)) return {};
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + name;
  }
  ~PostgresCluster() {
    if (started_)
      sh(asOwner(bin_ + "/pg_ctl -D " + (dir_ / "data").string() + " -m immediate stop") + " >/dev/null 2>&1");
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

 private:
  PostgresCluster() {
    bin_ = "/usr/lib/postgresql/15/bin";
    if (!fs::exists(bin_ + "/initdb")) {
      why_ = "PostgreSQL 15 is not installed (" + bin_ + "/initdb)";
      return;
    }
    // initdb refuses root: the cluster then belongs to the postgres user
    if (::geteuid() == 0) {
      if (!sh("id postgres >/dev/null 2>&1") || !sh("command -v runuser >/dev/null 2>&1")) {
        why_ = "running as root without a postgres user and runuser to own the cluster";
        return;
      }
      owner_ = "runuser -u postgres -- ";
    }
    std::string pattern = (fs::temp_directory_path() / "pi-server-pg-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      why_ = "no scratch folder";
      return;
    }
    dir_ = pattern;
    if (!owner_.empty()) sh("chown postgres " + dir_.string());
    const std::string data = (dir_ / "data").string();
    if (!sh(asOwner(bin_ + "/initdb -D " + data + " -A trust -U postgres --no-sync") + " >" +
            (dir_ / "initdb.log").string() + " 2>&1")) {
      why_ = "initdb failed (" + (dir_ / "initdb.log").string() + ")";
      return;
    }
    port_ = freePort();
    const std::string opts = "-c listen_addresses=127.0.0.1 -c port=" + std::to_string(port_) +
                             " -c unix_socket_directories=" + dir_.string() + " -c max_connections=300";
    if (!sh(asOwner(bin_ + "/pg_ctl -D " + data + " -w -t 60 -l " + (dir_ / "pg.log").string() + " -o '" + opts +
                    "' start") +
            " >/dev/null 2>&1")) {
      why_ = "pg_ctl could not start the cluster (" + (dir_ / "pg.log").string() + ")";
      return;
    }
    started_ = true;
  }
  std::string asOwner(const std::string& cmd) const { return owner_ + cmd; }

  std::string bin_, owner_, why_;
  fs::path dir_;
  int port_ = 0;
  int databases_ = 0;
  bool started_ = false;
};

// One run of planet-idle-server; SIGKILLed when it goes out of scope.
class ServerProcess {
 public:
  ServerProcess(const std::vector<std::string>& args, const fs::path& log) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      if (err >= 0) ::dup2(err, 2);
      ::dup2(fds[1], 1);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(PI_SERVER_BINARY));
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(PI_SERVER_BINARY, argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    // the first line tells where it listens: "..., listening on http://127.0.0.1:PORT/"
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    const auto at = line.find("http://127.0.0.1:");
    if (at != std::string::npos) port_ = std::atoi(line.c_str() + at + 17);
  }
  ~ServerProcess() { kill(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] bool up() const { return port_ > 0; }
  // SIGKILL: no chance to finish anything.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// METHOD PATH with the headers and the body, as JSON.
inline httplib::Result send(httplib::Client& c, const std::string& method, const std::string& path,
                            const httplib::Headers& h, const std::string& body) {
  if (method == "GET") return c.Get(path, h);
  if (method == "POST") return c.Post(path, h, body, "application/json");
  if (method == "PUT") return c.Put(path, h, body, "application/json");
  if (method == "DELETE") return c.Delete(path, h, body, "application/json");
  return c.Patch(path, h, body, "application/json");
}

struct Answer {
  int status = 0;  // 0: no answer (the server cannot be reached)
  Json body;
  std::string retryAfter;
};

// One device talking to the server: its token once it has one.
class Device {
 public:
  explicit Device(int port) : port_(port) {}
  void moveTo(int port) { port_ = port; }
  std::string token;
  std::string player;

  Answer call(const std::string& method, const std::string& path, const std::optional<Json>& body = std::nullopt,
              const std::string& rawBody = {}, bool sendToken = true) const {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(10);
    c.set_read_timeout(30);
    httplib::Headers h;
    if (sendToken && !token.empty()) h.emplace("Authorization", "Bearer " + token);
    const std::string text = body ? body->dump() : rawBody;
    auto r = send(c, method, path, h, text);
    Answer a;
    if (!r) return a;
    a.status = r->status;
    a.body = Json::parse(r->body, nullptr, false);
    a.retryAfter = r->get_header_value("Retry-After");
    return a;
  }
  Answer signUp(const std::string& name = {}) {
    Answer a = call("POST", "/v1/register", name.empty() ? Json::object() : Json{{"name", name}});
    if (a.status == 201) {
      token = a.body.value("token", "");
      player = a.body.value("player", "");
    }
    return a;
  }
  Answer report(const std::string& board, std::int64_t score) const {
    return call("POST", "/v1/boards/" + board + "/scores", Json{{"score", score}});
  }
  Answer commit(std::int64_t base, std::int64_t playedMs, const std::string& bytes,
                const std::string& description = "d") const {
    return call("PUT", "/v1/saves/" + player,
                Json{{"baseVersion", base},
                     {"playedMs", playedMs},
                     {"description", description},
                     {"data", srv::base64Encode(bytes)}});
  }
  Answer load() const { return call("GET", "/v1/saves/" + player); }

 private:
  int port_;
};

// The cloud bytes of a record whose gold tells it apart.
inline std::string cloudBytes(std::int64_t gold) {
  userInfo u;
  u.gold = gold;
  const auto b = userInfoToNrbf(u, kNrbfDefaultLibraryName);
  return std::string(b.begin(), b.end());
}

// The gold of the record in cloud bytes sent as base64; -1 when they are none.
inline std::int64_t goldOf(const Json& save) {
  if (!save.contains("data") || !save["data"].is_string()) return -1;
  auto bytes = srv::base64Decode(save["data"].get<std::string>(), srv::kMaxCloudBytes);
  if (!bytes) return -1;
  const auto p = parseUserInfoNrbf(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  return p.record ? p.record->gold : -1;
}

// The server on one engine, started and restarted over the same store.
class ServerTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql") {
      auto& pg = PostgresCluster::get();
      if (!pg.unavailable().empty()) GTEST_SKIP() << "no PostgreSQL for this test: " << pg.unavailable();
      db_ = pg.newDatabase();
      ASSERT_FALSE(db_.empty()) << "could not make a database in the tests' cluster";
    }
    start();
  }
  // The store's arguments and `extra`; the server on a free port.
  void start(const std::vector<std::string>& extra = {}) {
    server_.reset();
    std::vector<std::string> args = {"--listen", "127.0.0.1:0"};
    if (db_.empty()) {
      args.insert(args.end(), {"--data", (dir_ / "data").string()});
    } else {
      args.insert(args.end(), {"--db", db_});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    server_ = std::make_unique<ServerProcess>(args, dir_ / "server.log");
    ASSERT_TRUE(server_->up()) << "the server did not start; its log: " << (dir_ / "server.log");
  }
  int port() const { return server_->port(); }
  Device device() const { return Device(port()); }

  plat::testing::TempFolder dir_;
  std::string db_;
  std::unique_ptr<ServerProcess> server_;
};

inline std::string engineName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace servertest
