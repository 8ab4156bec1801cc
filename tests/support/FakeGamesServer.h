// A games server for tests, in the test's own process on 127.0.0.1: the HTTP API the
// online games service speaks (register, me, transfer codes, both boards, saves with
// versions and conflicts, health), kept in memory, on cpp-httplib's server. It can go
// down and come back on the same port with what it held, and answer a request its own
// way (a hostile server). It writes nothing to disk.
#pragma once
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class FakeGamesServer {
 public:
  struct Save {
    std::int64_t version = 0;
    std::int64_t playedMs = 0;
    std::string description;
    std::string data;  // base64 as sent
  };
  struct Seen {
    std::string method;
    std::string path;
    std::string authorization;
  };
  // Answers a request in place of the API when it returns true (a hostile server).
  using Override = std::function<bool(const httplib::Request&, httplib::Response&)>;

  FakeGamesServer() { start(0); }
  ~FakeGamesServer() { stop(); }
  FakeGamesServer(const FakeGamesServer&) = delete;
  FakeGamesServer& operator=(const FakeGamesServer&) = delete;

  [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  [[nodiscard]] int port() const { return port_; }

  // Stops answering: the port is closed, so connections are refused.
  void goDown() { stop(); }
  // Answers again on the same port, with everything it held.
  void comeBack() { start(port_); }

  void setOverride(Override o) {
    std::lock_guard lock(mutex_);
    override_ = std::move(o);
  }

  // --- what it holds, for the tests' checks ---
  [[nodiscard]] std::vector<Seen> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  [[nodiscard]] std::size_t players() const {
    std::lock_guard lock(mutex_);
    return players_.size();
  }
  [[nodiscard]] std::optional<std::int64_t> best(const std::string& board, const std::string& player) const {
    std::lock_guard lock(mutex_);
    auto b = boards_.find(board);
    if (b == boards_.end()) return std::nullopt;
    auto it = b->second.find(player);
    if (it == b->second.end()) return std::nullopt;
    return it->second.score;
  }
  [[nodiscard]] std::optional<Save> save(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = saves_.find(name);
    if (it == saves_.end()) return std::nullopt;
    return it->second;
  }
  // Another device's commit, straight into the server.
  void putSave(const std::string& name, Save s) {
    std::lock_guard lock(mutex_);
    s.version = saves_.count(name) != 0 ? saves_[name].version + 1 : 1;
    saves_[name] = std::move(s);
  }
  // A player of another device, with a best score on a board.
  void addPlayer(const std::string& id, const std::string& name, const std::string& board, std::int64_t score,
                 std::int64_t time) {
    std::lock_guard lock(mutex_);
    players_[id].name = name;
    boards_[board][id] = {score, time, ++reports_};
  }

 private:
  struct Player {
    std::string name;
    std::vector<std::string> tokens;
    std::string code;
  };
  struct Best {
    std::int64_t score = 0;
    std::int64_t time = 0;
    std::uint64_t order = 0;
  };
  using json = nlohmann::json;

  void start(int port) {
    server_ = std::make_unique<httplib::Server>();
    routes(*server_);
    if (port == 0) {
      port_ = server_->bind_to_any_port("127.0.0.1");
    } else {
      // The old socket may linger for a moment: the same port is asked again until it is had.
      for (int i = 0; i < 500 && !server_->bind_to_port("127.0.0.1", port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      port_ = port;
    }
    thread_ = std::thread([s = server_.get()] { s->listen_after_bind(); });
    // stop() closes only a server that is running: it is let run before anything else
    for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void stop() {
    if (!server_) return;
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
  }

  static void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
  }
  static void error(httplib::Response& res, int status, const std::string& why) {
    answer(res, status, json{{"error", why}});
  }

  std::string newSecret(const char* alphabet, std::size_t alphabetSize, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(alphabet[random_() % alphabetSize]);
    return s;
  }
  std::string newPlayer() {
    static constexpr char hex[] = "0123456789abcdef";
    return "p" + newSecret(hex, 16, 16);
  }
  std::string newToken() {
    static constexpr char b64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    return newSecret(b64, 64, 43);
  }

  // The caller's player id, or empty.
  std::string caller(const httplib::Request& req) const {
    const std::string auth = req.get_header_value("Authorization");
    if (auth.rfind("Bearer ", 0) != 0) return {};
    const std::string token = auth.substr(7);
    for (const auto& [id, p] : players_)
      if (std::find(p.tokens.begin(), p.tokens.end(), token) != p.tokens.end()) return id;
    return {};
  }

  static std::optional<json> body(const httplib::Request& req) {
    json j = json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
  }

  json entries(const std::string& board, std::size_t from, std::size_t count) const {
    std::vector<std::pair<std::string, Best>> all;
    if (auto b = boards_.find(board); b != boards_.end()) all.assign(b->second.begin(), b->second.end());
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
      return a.second.score != b.second.score ? a.second.score > b.second.score : a.second.order < b.second.order;
    });
    json list = json::array();
    for (std::size_t i = from; i < all.size() && i < from + count; ++i) {
      const auto& [id, best] = all[i];
      auto p = players_.find(id);
      list.push_back(json{{"rank", i + 1},
                          {"player", id},
                          {"name", p != players_.end() ? p->second.name : ""},
                          {"score", best.score},
                          {"time", best.time}});
    }
    return list;
  }
  std::optional<std::size_t> rankOf(const std::string& board, const std::string& player) const {
    json all = entries(board, 0, SIZE_MAX);
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i]["player"] == player) return i;
    return std::nullopt;
  }

  static bool knownBoard(const std::string& b) { return b == "leaderboard_bosses" || b == "leaderboard_stage"; }

  void routes(httplib::Server& s) {
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      seen_.push_back({req.method, req.path, req.get_header_value("Authorization")});
      if (override_ && override_(req, res)) return httplib::Server::HandlerResponse::Handled;
      return httplib::Server::HandlerResponse::Unhandled;
    });
    s.Get("/v1/health", [](const httplib::Request&, httplib::Response& res) {
      answer(res, 200, json{{"ok", true}, {"db", "sqlite"}});
    });
    s.Post("/v1/register", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      auto b = body(req);
      if (!b) return error(res, 400, "bad json");
      const std::string id = newPlayer();
      Player& p = players_[id];
      p.name = b->contains("name") && (*b)["name"].is_string() ? (*b)["name"].get<std::string>() : "플레이어";
      p.tokens.push_back(newToken());
      answer(res, 201, json{{"player", id}, {"token", p.tokens.back()}, {"name", p.name}});
    });
    s.Get("/v1/me", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      const std::string id = caller(req);
      if (id.empty()) return error(res, 401, "bad token");
      answer(res, 200, json{{"player", id}, {"name", players_[id].name}});
    });
    s.Post("/v1/transfer", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      const std::string id = caller(req);
      if (id.empty()) return error(res, 401, "bad token");
      static constexpr char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
      players_[id].code = newSecret(alphabet, 32, 8);
      answer(res, 200, json{{"code", players_[id].code}, {"expiresIn", 600}});
    });
    s.Post("/v1/transfer/claim", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      auto b = body(req);
      if (!b || !(*b)["code"].is_string()) return error(res, 400, "bad json");
      const std::string code = (*b)["code"].get<std::string>();
      for (auto& [id, p] : players_) {
        if (!p.code.empty() && p.code == code) {
          p.code.clear();
          p.tokens.push_back(newToken());
          return answer(res, 200, json{{"player", id}, {"token", p.tokens.back()}, {"name", p.name}});
        }
      }
      error(res, 404, "no such code");
    });
    s.Post(R"(/v1/boards/([a-z_]+)/scores)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      const std::string id = caller(req);
      if (id.empty()) return error(res, 401, "bad token");
      const std::string board = req.matches[1];
      if (!knownBoard(board)) return error(res, 404, "no such board");
      auto b = body(req);
      if (!b || !(*b)["score"].is_number_integer() || (*b)["score"].get<std::int64_t>() < 0)
        return error(res, 400, "bad score");
      const std::int64_t score = (*b)["score"].get<std::int64_t>();
      if (score > 1'000'000) return error(res, 422, "beyond reach");
      auto& board_ = boards_[board];
      const bool raised = board_.count(id) == 0 || score > board_[id].score;
      if (raised) board_[id] = {score, 1700000000 + static_cast<std::int64_t>(reports_), ++reports_};
      answer(res, 200, json{{"best", board_[id].score}, {"raised", raised}});
    });
    s.Get(R"(/v1/boards/([a-z_]+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      if (caller(req).empty()) return error(res, 401, "bad token");
      const std::string board = req.matches[1];
      if (!knownBoard(board)) return error(res, 404, "no such board");
      answer(res, 200, json{{"entries", entries(board, 0, 100)}});
    });
    s.Get(R"(/v1/boards/([a-z_]+)/around)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      const std::string id = caller(req);
      if (id.empty()) return error(res, 401, "bad token");
      const std::string board = req.matches[1];
      if (!knownBoard(board)) return error(res, 404, "no such board");
      const auto at = rankOf(board, id);
      if (!at) return answer(res, 200, json{{"entries", json::array()}, {"you", nullptr}});
      const std::size_t from = *at >= 5 ? *at - 5 : 0;
      answer(res, 200, json{{"entries", entries(board, from, 10)},
                            {"you", json{{"rank", *at + 1}, {"score", boards_[board][id].score}}}});
    });
    s.Get(R"(/v1/saves/([A-Za-z0-9_-]{1,64}))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      const std::string id = caller(req);
      if (id.empty()) return error(res, 401, "bad token");
      const std::string name = req.matches[1];
      if (name != id) return error(res, 403, "not yours");
      auto it = saves_.find(name);
      if (it == saves_.end()) return error(res, 404, "never written");
      answer(res, 200, saveJson(it->second));
    });
    s.Put(R"(/v1/saves/([A-Za-z0-9_-]{1,64}))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      const std::string id = caller(req);
      if (id.empty()) return error(res, 401, "bad token");
      const std::string name = req.matches[1];
      if (name != id) return error(res, 403, "not yours");
      auto b = body(req);
      if (!b || !(*b)["baseVersion"].is_number_integer() || !(*b)["playedMs"].is_number_integer() ||
          !(*b)["description"].is_string() || !(*b)["data"].is_string())
        return error(res, 400, "bad save");
      const std::int64_t current = saves_.count(name) != 0 ? saves_[name].version : 0;
      if ((*b)["baseVersion"].get<std::int64_t>() != current) return answer(res, 409, saveJson(saves_[name]));
      Save& s = saves_[name];
      s = {current + 1, (*b)["playedMs"].get<std::int64_t>(), (*b)["description"].get<std::string>(),
           (*b)["data"].get<std::string>()};
      answer(res, 200, json{{"version", s.version}});
    });
  }

  static json saveJson(const Save& s) {
    return json{{"version", s.version}, {"playedMs", s.playedMs}, {"description", s.description}, {"data", s.data}};
  }

  mutable std::mutex mutex_;
  std::map<std::string, Player> players_;
  std::map<std::string, std::map<std::string, Best>> boards_;
  std::map<std::string, Save> saves_;
  std::uint64_t reports_ = 0;
  std::vector<Seen> seen_;
  Override override_;
  std::random_device random_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace testsupport
