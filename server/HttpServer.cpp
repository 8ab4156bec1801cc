#include "server/HttpServer.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "server/Protocol.h"

namespace srv {
namespace {

namespace fs = std::filesystem;

// Sends `bytes` as they are. httplib compresses a text or JSON body on its own
// (brotli at its slowest setting, on every answer) and would compress a gzip twin
// again; a body from a provider of known length it leaves alone. The marker header
// also tells the error handler that the answer is complete.
void sendBytes(httplib::Response& res, std::string bytes, const std::string& type) {
  auto data = std::make_shared<std::string>(std::move(bytes));
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content_provider(data->size(), type, [data](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
    sink.write(data->data() + offset, length);
    return true;
  });
}

void answer(httplib::Response& res, const ApiResponse& a) {
  res.status = a.status;
  if (a.retryAfter > 0) res.set_header("Retry-After", std::to_string(a.retryAfter));
  res.set_header("Cache-Control", "no-store");
  sendBytes(res, a.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

// The site's file for a request path, when it is one inside the site (a path that
// climbs out, or a link that leads out, is none).
std::optional<fs::path> siteFile(const fs::path& root, const std::string& path) {
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return std::nullopt;
  fs::path rel = fs::path(path.substr(1)).lexically_normal();
  if (!rel.empty() && (*rel.begin() == ".." || rel.is_absolute())) return std::nullopt;
  std::error_code ec;
  fs::path file = root / rel;
  if (fs::is_directory(file, ec)) file /= "index.html";
  const fs::path real = fs::canonical(file, ec);
  if (ec || !fs::is_regular_file(real, ec)) return std::nullopt;
  const auto [r, f] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  if (r != root.end()) return std::nullopt;
  return real;
}

std::string readWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::string siteMediaType(const std::string& path) {
  static const std::pair<const char*, const char*> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".ttf", "font/ttf"},
      {".png", "image/png"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".txt", "text/plain; charset=utf-8"},
      {".dat", "application/octet-stream"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
  };
  const std::string ext = fs::path(path).extension().string();
  for (const auto& [e, t] : types)
    if (ext == e) return t;
  return "application/octet-stream";
}

HttpServer::HttpServer(Store& store, ServerOptions options)
    : store_(store),
      options_(std::move(options)),
      api_(store_, options_.limits),
      http_(std::make_unique<httplib::Server>()) {
  const int threads = std::max(1, options_.threads);
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  http_->set_payload_max_length(kMaxSaveBody);
  // answers go out at once, not held back for the next ACK (40 ms a request otherwise)
  http_->set_tcp_nodelay(true);
  http_->set_keep_alive_max_count(100000);
  http_->set_keep_alive_timeout(5);
  http_->set_read_timeout(10);
  http_->set_write_timeout(10);

  auto api = [this](const httplib::Request& req, httplib::Response& res) {
    // A page served from elsewhere (the browser build's ?server=) may call the API:
    // the token travels in a header, never a cookie, so any origin may.
    res.set_header("Access-Control-Allow-Origin", "*");
    res.set_header("Access-Control-Expose-Headers", "Retry-After");
    if (req.method == "OPTIONS") {
      res.status = 204;
      res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT");
      res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
      res.set_header("Access-Control-Max-Age", "600");
      return;
    }
    ApiRequest a;
    a.method = req.method;
    a.path = req.path;
    for (const auto& [k, v] : req.params) a.query.emplace(k, v);
    a.body = req.body;
    a.authorization = req.get_header_value("Authorization");
    a.address = req.remote_addr;
    if (options_.behindProxy) {
      const std::string forwarded = req.get_header_value("X-Forwarded-For");
      const auto comma = forwarded.rfind(',');
      std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
      std::erase(last, ' ');
      if (!last.empty() && last.size() <= 64) a.address = last;
    }
    const ApiResponse out = api_.handle(a);
    // the path names no token or code (they travel in headers and bodies)
    if (options_.logRequests || out.status >= 500)
      eng::log("server: " + req.method + " " + req.path + " " + std::to_string(out.status));
    answer(res, out);
  };
  const char* apiPath = R"(/v1/.*)";
  http_->Get(apiPath, api);
  http_->Post(apiPath, api);
  http_->Put(apiPath, api);
  http_->Delete(apiPath, api);
  http_->Patch(apiPath, api);
  http_->Options(apiPath, api);

  if (!options_.site.empty()) {
    std::error_code ec;
    const fs::path root = fs::canonical(options_.site, ec);
    if (!ec) {
      http_->Get(R"(/.*)", [root](const httplib::Request& req, httplib::Response& res) {
        const auto file = siteFile(root, req.path);
        if (!file) {
          res.status = 404;
          sendBytes(res, "not found", "text/plain; charset=utf-8");
          return;
        }
        std::string type = siteMediaType(file->string());
        fs::path sent = *file;
        // a gzip twin (FILE.gz) beside the file when the browser takes gzip
        if (req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
          std::error_code e;
          if (fs::is_regular_file(fs::path(file->string() + ".gz"), e)) {
            sent = file->string() + ".gz";
            res.set_header("Content-Encoding", "gzip");
          }
        }
        // a build's own folder never changes; the page and its worker are asked afresh
        res.set_header("Cache-Control",
                       req.path.starts_with("/v/") ? "public, max-age=31536000, immutable" : "no-cache");
        res.set_header("Vary", "Accept-Encoding");
        sendBytes(res, readWhole(sent), type);
      });
    }
  }

  http_->set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    // an answer of the API or the site keeps its own body
    if (res.has_header("X-Content-Type-Options")) return;
    // httplib's own refusals (a body past the bound, a bad request line) and the
    // paths no handler took, in the API's form under /v1
    if (!req.path.starts_with("/v1/") && res.status == 404) {
      res.set_content("not found", "text/plain; charset=utf-8");
      return;
    }
    const char* why = res.status == 413 ? "body too large" : res.status == 404 ? "no such route" : "bad request";
    res.set_content(nlohmann::json{{"error", why}}.dump(), "application/json");
  });
}

HttpServer::~HttpServer() { stop(); }

bool HttpServer::bind() {
  if (options_.port == 0) {
    port_ = http_->bind_to_any_port(options_.host);
  } else {
    port_ = http_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
  }
  if (port_ <= 0) {
    error_ = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
    return false;
  }
  return true;
}

void HttpServer::serve() { http_->listen_after_bind(); }

void HttpServer::stop() {
  if (http_) http_->stop();
}

}  // namespace srv
