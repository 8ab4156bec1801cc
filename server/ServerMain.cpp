// planet-idle-server: sign-in, the two boards and the saved games for the game's
// desktop and browser builds, on SQLite in a data folder (the default) or on
// PostgreSQL, and the browser site at the same origin.
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "engine/Log.h"
#include "server/HttpServer.h"
#include "server/Store.h"

namespace {

constexpr const char* kUsage =
    "usage: planet-idle-server [--data DIR | --db postgresql://...] [--listen HOST:PORT] [--site DIR]\n"
    "                          [--threads N] [--behind-proxy] [--log-requests] [--code-seconds N]\n"
    "                          [--rate-address N] [--rate-token N] [--rate-claims N] [--rate-registers N]\n"
    "  --data DIR       SQLite database in DIR (default ~/.local/share/planet-idle-server)\n"
    "  --db URL         PostgreSQL instead (postgresql://user@host/db)\n"
    "  --listen H:P     address to listen on (default 127.0.0.1:8787; port 0: any free one)\n"
    "  --site DIR       the browser site to serve beside the API (default build-web/site if it exists)\n"
    "  --behind-proxy   the peer is a reverse proxy: limits per address go by X-Forwarded-For\n"
    "  --rate-*         requests a minute per address, per token, transfer claims and sign-ups\n"
    "                   per address (0: no limit)\n";

bool number(std::string_view s, int& out) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc{} && r.ptr == s.data() + s.size() && out >= 0;
}

std::string defaultDataFolder() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/planet-idle-server";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/planet-idle-server";
  return "planet-idle-server-data";
}

}  // namespace

int main(int argc, char** argv) {
  srv::ServerOptions opt;
  std::string data, db;
  bool siteGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) {
        std::cerr << "planet-idle-server: " << a << " needs a value\n" << kUsage;
        std::exit(2);
      }
      return argv[++i];
    };
    auto count = [&](int& out) {
      const std::string_view v = value();
      if (!number(v, out)) {
        std::cerr << "planet-idle-server: " << a << " takes a whole number from 0, not \"" << v << "\"\n";
        std::exit(2);
      }
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--data") {
      data = value();
    } else if (a == "--db") {
      db = value();
    } else if (a == "--site") {
      opt.site = value();
      siteGiven = true;
    } else if (a == "--listen") {
      const std::string_view v = value();
      const auto colon = v.rfind(':');
      if (colon == std::string_view::npos || !number(v.substr(colon + 1), opt.port) || opt.port > 65535) {
        std::cerr << "planet-idle-server: --listen takes HOST:PORT\n";
        return 2;
      }
      opt.host = std::string(v.substr(0, colon));
    } else if (a == "--threads") {
      count(opt.threads);
    } else if (a == "--behind-proxy") {
      opt.behindProxy = true;
    } else if (a == "--log-requests") {
      opt.logRequests = true;
    } else if (a == "--code-seconds") {
      count(opt.limits.codeSeconds);
    } else if (a == "--rate-address") {
      count(opt.limits.perAddress);
    } else if (a == "--rate-token") {
      count(opt.limits.perToken);
    } else if (a == "--rate-claims") {
      count(opt.limits.claimsPerAddress);
    } else if (a == "--rate-registers") {
      count(opt.limits.registersPerAddress);
    } else {
      std::cerr << "planet-idle-server: unknown argument " << a << "\n" << kUsage;
      return 2;
    }
  }
  if (!data.empty() && !db.empty()) {
    std::cerr << "planet-idle-server: --data and --db name two stores; give one\n";
    return 2;
  }
  if (!db.empty() && !db.starts_with("postgresql://") && !db.starts_with("postgres://")) {
    std::cerr << "planet-idle-server: --db takes a postgresql:// address\n";
    return 2;
  }
  if (!siteGiven) {
    std::error_code ec;
    if (std::filesystem::is_directory("build-web/site", ec)) opt.site = "build-web/site";
  }

  // SIGINT and SIGTERM end the server between requests; a thread waits for them
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<srv::Store> store;
  try {
    store = db.empty() ? srv::openSqliteStore(data.empty() ? defaultDataFolder() : data) : srv::openPostgresStore(db);
  } catch (const std::exception& e) {
    std::cerr << "planet-idle-server: " << e.what() << "\n";
    return 1;
  }
  srv::HttpServer server(*store, opt);
  if (!server.bind()) {
    std::cerr << "planet-idle-server: " << server.error() << "\n";
    return 1;
  }
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
  });
  waiter.detach();
  std::cout << "planet-idle-server: " << store->engine() << ", listening on http://" << opt.host << ":"
            << server.boundPort() << "/" << (opt.site.empty() ? "" : " with the site from " + opt.site) << std::endl;
  server.serve();
  return 0;
}
