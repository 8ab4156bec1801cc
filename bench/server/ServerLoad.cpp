// The games server under load: many players at once, each signing in, reporting
// scores, reading a board and saving its game, over keep-alive connections to a
// server this program starts itself (so it can watch the server's memory). Prints
// the rate, the latency percentiles and the server's resident memory over the run.
//
//   pi_server_load SERVER_BINARY [--db URL | --data DIR] [--players 1000]
//                  [--connections 64] [--seconds 300] [--think-ms 0]
//
// With --think-ms 0 each player acts again as soon as its answer is in (the rate the
// server can carry); a player of the game acts every few seconds, which --think-ms
// sets.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/Nrbf.h"
#include "server/Protocol.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Player {
  std::string id, token;
  std::int64_t version = 0, stage = 0, bosses = 0, played = 0;
};

long rssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pi_server_load SERVER_BINARY [--db URL | --data DIR] [--players N] "
                         "[--connections N] [--seconds N] [--think-ms N]\n");
    return 2;
  }
  std::string binary = argv[1], db, data = "/tmp/pi-server-load";
  int players = 1000, connections = 64, seconds = 300, thinkMs = 0;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--db") db = v;
    else if (a == "--data") data = v;
    else if (a == "--players") players = std::stoi(v);
    else if (a == "--connections") connections = std::stoi(v);
    else if (a == "--seconds") seconds = std::stoi(v);
    else if (a == "--think-ms") thinkMs = std::stoi(v);
  }
  if (db.empty()) std::system(("rm -rf '" + data + "'").c_str());

  // the server, on a port of its choosing, with limits that let one address play 1,000 players
  int fds[2];
  if (::pipe(fds) != 0) return 1;
  const std::string threads = std::to_string(connections + 8);
  const pid_t server = ::fork();
  if (server == 0) {
    ::dup2(fds[1], 1);
    std::vector<std::string> args = {binary, "--listen", "127.0.0.1:0", "--threads", threads, "--rate-address", "0",
                                     "--rate-token", "0", "--rate-registers", "0"};
    if (db.empty()) args.insert(args.end(), {"--data", data});
    else args.insert(args.end(), {"--db", db});
    std::vector<char*> av;
    for (auto& s : args) av.push_back(s.data());
    av.push_back(nullptr);
    ::execv(binary.c_str(), av.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  char buf[512] = {};
  const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
  const std::string line = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
  const auto at = line.find("127.0.0.1:");
  if (at == std::string::npos) {
    std::fprintf(stderr, "the server did not start: %s\n", line.c_str());
    return 1;
  }
  const int port = std::atoi(line.c_str() + at + 10);
  std::printf("server pid %d on port %d (%s)\n", server, port, db.empty() ? "sqlite" : "postgresql");

  userInfo record;
  record.userName = "부하";
  const auto rec = userInfoToNrbf(record, kNrbfDefaultLibraryName);
  const std::string saveData = srv::base64Encode(std::string(rec.begin(), rec.end()));

  std::vector<Player> ps(static_cast<std::size_t>(players));
  std::atomic<long> requests{0}, errors{0};
  std::mutex latMutex;
  std::vector<double> latencies;  // milliseconds, after the warm-up
  std::atomic<bool> measuring{false}, stop{false};

  // sign-up of every player first, spread over the connections
  auto worker = [&](int w, bool signUp) {
    httplib::Client c("127.0.0.1", port);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    c.set_read_timeout(30);
    std::vector<double> mine;
    std::mt19937 rng(static_cast<unsigned>(w));
    std::size_t step = 0;
    auto timed = [&](auto&& call) {
      const auto t0 = Clock::now();
      auto r = call();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      ++requests;
      if (!r || r->status >= 500 || r->status == 0) ++errors;
      if (measuring) mine.push_back(ms);
      return r;
    };
    for (std::size_t i = static_cast<std::size_t>(w); i < ps.size() && !stop; i += static_cast<std::size_t>(connections)) {
      if (!signUp) break;
      auto r = timed([&] { return c.Post("/v1/register", R"({"name":"부하"})", "application/json"); });
      if (r && r->status == 201) {
        auto j = nlohmann::json::parse(r->body);
        ps[i].id = j["player"];
        ps[i].token = j["token"];
      }
    }
    while (!signUp && !stop) {
      // this connection's players in turn: one act of one player each time
      const std::size_t mineCount = (ps.size() - static_cast<std::size_t>(w) + connections - 1) / connections;
      if (mineCount == 0) break;
      Player& p = ps[static_cast<std::size_t>(w) + (step % mineCount) * static_cast<std::size_t>(connections)];
      const int act = static_cast<int>((step / mineCount) % 4);
      ++step;
      if (p.token.empty()) continue;
      httplib::Headers h{{"Authorization", "Bearer " + p.token}};
      if (act == 0) {
        timed([&] { return c.Get("/v1/me", h); });
      } else if (act == 1) {
        p.stage = std::min<std::int64_t>(1001, p.stage + 1 + static_cast<std::int64_t>(rng() % 3));
        const std::string body = "{\"score\":" + std::to_string(p.stage) + "}";
        timed([&] { return c.Post("/v1/boards/leaderboard_stage/scores", h, body, "application/json"); });
      } else if (act == 2) {
        p.played += 5000;
        const std::string body = "{\"baseVersion\":" + std::to_string(p.version) + ",\"playedMs\":" +
                                 std::to_string(p.played) + ",\"description\":\"load\",\"data\":\"" + saveData + "\"}";
        auto r = timed([&] { return c.Put("/v1/saves/" + p.id, h, body, "application/json"); });
        if (r && (r->status == 200 || r->status == 409)) p.version = nlohmann::json::parse(r->body)["version"];
      } else {
        timed([&] { return c.Get("/v1/boards/leaderboard_stage?limit=100", h); });
      }
      if (thinkMs > 0 && step % mineCount == 0) std::this_thread::sleep_for(std::chrono::milliseconds(thinkMs));
    }
    std::lock_guard lock(latMutex);
    latencies.insert(latencies.end(), mine.begin(), mine.end());
  };

  {
    std::vector<std::thread> t;
    for (int w = 0; w < connections; ++w) t.emplace_back(worker, w, true);
    for (auto& th : t) th.join();
  }
  const long rss0 = rssKb(server);
  std::printf("signed up %d players; server RSS %ld kB\n", players, rss0);

  requests = 0;
  errors = 0;
  std::vector<std::thread> t;
  for (int w = 0; w < connections; ++w) t.emplace_back(worker, w, false);
  // ten seconds of warm-up (or a tenth of a short run), then the measured run
  const int warm = std::min(10, std::max(1, seconds / 10));
  std::this_thread::sleep_for(std::chrono::seconds(warm));
  requests = 0;
  errors = 0;
  measuring = true;
  const auto start = Clock::now();
  std::vector<long> rss;
  for (int s = 0; s < seconds; ++s) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (s % std::max(1, seconds / 10) == 0) rss.push_back(rssKb(server));
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const long done = requests;
  measuring = false;
  stop = true;
  for (auto& th : t) th.join();
  rss.push_back(rssKb(server));
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);

  std::sort(latencies.begin(), latencies.end());
  auto pct = [&](double q) {
    return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(q * latencies.size()))];
  };
  std::printf("players %d, connections %d, %.0f s: %ld requests, %.0f requests/s, %ld errors\n", players,
              connections, elapsed, done, done / elapsed, errors.load());
  std::printf("latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", pct(0.50), pct(0.90), pct(0.99),
              latencies.empty() ? 0.0 : latencies.back());
  std::printf("server RSS kB over the run:");
  for (long r : rss) std::printf(" %ld", r);
  std::printf("\n");
  return errors > 0 ? 1 : 0;
}
