// The online service's requests over cpp-httplib's client.
#include "platform/OnlineHttp.h"

#include <charconv>

#ifndef __EMSCRIPTEN__
#include <httplib.h>
#endif

namespace plat {
namespace {

#ifndef __EMSCRIPTEN__

// Long enough for a save of a few MiB on a slow line, short enough that a server
// that went away is told as offline within seconds.
constexpr time_t kConnectSeconds = 3;
constexpr time_t kReadSeconds = 15;
constexpr time_t kWriteSeconds = 15;

class HttplibTransport final : public HttpTransport {
 public:
  explicit HttplibTransport(const std::string& baseUrl) : client_(baseUrl) {
    client_.set_connection_timeout(kConnectSeconds, 0);
    client_.set_read_timeout(kReadSeconds, 0);
    client_.set_write_timeout(kWriteSeconds, 0);
    client_.set_follow_location(false);
    client_.set_keep_alive(true);
  }

  HttpReply send(std::string_view method, const std::string& path, const std::string& token,
                 const std::string& body, std::size_t maxReplyBytes) override {
    HttpReply reply;
    httplib::Request req;
    req.method = std::string(method);
    req.path = path;
    if (!token.empty()) req.headers.emplace("Authorization", "Bearer " + token);
    req.headers.emplace("Accept", "application/json");
    if (!body.empty() || method == "POST" || method == "PUT") {
      req.body = body;
      req.headers.emplace("Content-Type", "application/json");
    }
    bool tooLarge = false;
    std::string received;
    req.content_receiver = [&](const char* data, std::size_t n, std::uint64_t, std::uint64_t) {
      if (received.size() + n > maxReplyBytes) {
        tooLarge = true;
        return false;
      }
      received.append(data, n);
      return true;
    };
    httplib::Response res;
    httplib::Error err = httplib::Error::Success;
    const bool sent = client_.send(req, res, err);
    if (tooLarge) {
      reply.error = "the answer is larger than " + std::to_string(maxReplyBytes) + " bytes";
      client_.stop();
      return reply;
    }
    if (!sent) {
      reply.error = httplib::to_string(err);
      return reply;
    }
    reply.status = res.status;
    reply.body = std::move(received);
    if (res.status == 429) {
      const std::string after = res.get_header_value("Retry-After");
      int seconds = 0;
      const auto [end, ec] = std::from_chars(after.data(), after.data() + after.size(), seconds);
      if (ec == std::errc() && end == after.data() + after.size() && seconds > 0) reply.retryAfterSeconds = seconds;
    }
    return reply;
  }

 private:
  httplib::Client client_;
};
#endif

}  // namespace

std::string normalizeServerUrl(std::string_view url, std::string* why) {
  const std::string_view scheme = url.starts_with("https://") ? "https://" : "http://";
  auto refuse = [&](std::string reason) {
    if (why != nullptr) *why = std::move(reason);
    return std::string();
  };
  if (url.size() > 256) return refuse("the address is longer than 256 characters");
  if (!url.starts_with(scheme)) return refuse("the address must start with http:// or https://");
  std::string_view rest = url.substr(scheme.size());
  if (rest.ends_with('/')) rest.remove_suffix(1);
  if (rest.empty()) return refuse("the address names no host");
  std::string_view host = rest;
  std::string_view port;
  bool hasPort = false;
  if (rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return refuse("the address has an unclosed [");
    host = rest.substr(0, close + 1);
    std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return refuse("the address has more than a host and a port");
      port = after.substr(1);
      hasPort = true;
    }
  } else if (const auto colon = rest.find(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    hasPort = true;
  }
  for (const char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '[' || c == ']' || c == ':';
    if (!ok) return refuse("the address has more than a host and a port");
  }
  if (host.empty() || host == "[]") return refuse("the address names no host");
  if (hasPort) {
    int n = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || n < 1 || n > 65535)
      return refuse("the port must be a number from 1 to 65535");
  }
  return std::string(scheme) + std::string(rest);
}

std::unique_ptr<HttpTransport> makeHttpTransport(const std::string& baseUrl) {
#ifdef __EMSCRIPTEN__
  // The page speaks to its server through the browser's own fetch.
  (void)baseUrl;
  return nullptr;
#else
  return std::make_unique<HttplibTransport>(baseUrl);
#endif
}

}  // namespace plat
