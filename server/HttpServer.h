// The games server over HTTP/1.1 (cpp-httplib): the API under /v1 and, beside it,
// the browser site from a folder, at one origin.
#pragma once
#include <memory>
#include <string>

#include "server/Api.h"

namespace httplib {
class Server;
}

namespace srv {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8787;   // 0: any free port (boundPort() tells which)
  std::string site;  // empty: no site
  ApiLimits limits;
  // Requests are served by this many threads; each keeps one connection while it
  // is alive, so a proxy in front that reuses its connections serves many players.
  int threads = 64;
  bool logRequests = false;
  // The peer is a reverse proxy of ours: a request's address is the last one of its
  // X-Forwarded-For, the one the proxy saw.
  bool behindProxy = false;
};

class HttpServer {
 public:
  HttpServer(Store& store, ServerOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the address; false when it cannot (then `error()` says why).
  bool bind();
  [[nodiscard]] int boundPort() const { return port_; }
  // Serves until stop(); bind() first.
  void serve();
  void stop();
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  Store& store_;
  ServerOptions options_;
  Api api_;
  std::unique_ptr<httplib::Server> http_;
  int port_ = 0;
  std::string error_;
};

// The media type of a site file by its name's ending.
[[nodiscard]] std::string siteMediaType(const std::string& path);

}  // namespace srv
