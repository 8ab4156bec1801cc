// How the online games service talks to its server: one HTTP request at a time, asked
// for and answered on the service's own thread. The desktop's way is cpp-httplib's
// client (makeHttpTransport); tests put a double of the server behind the same call.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

// What came back. status 0: the server could not be reached (no answer, a broken
// connection, a timeout), so the request may be tried again later.
struct HttpReply {
  int status = 0;
  std::string body;
  // For a 429: the seconds the server asked to wait (0 when it named none).
  int retryAfterSeconds = 0;
  // For status 0 and refused answers, in a few words for the log (never the token).
  std::string error;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // `path` starts with "/v1/"; `token` (may be empty) goes as "Authorization: Bearer";
  // `body` (may be empty) as application/json. A body longer than `maxReplyBytes` is
  // not read on: the reply becomes status 0 with the reason.
  [[nodiscard]] virtual HttpReply send(std::string_view method, const std::string& path, const std::string& token,
                                       const std::string& body, std::size_t maxReplyBytes) = 0;
};

// The server address as the player gave it: "http://host[:port]" (or https://, when a
// proxy in front of the server speaks TLS) with an optional
// trailing "/", nothing after the port. Empty when it is none of that (the reason in
// `*why`): the service then stays the local one.
[[nodiscard]] std::string normalizeServerUrl(std::string_view url, std::string* why);

// The desktop's transport to `baseUrl` (normalized). A redirect is never followed:
// the token goes to the server it was given for, and nowhere else. Null in the
// browser, whose page has a transport of its own.
[[nodiscard]] std::unique_ptr<HttpTransport> makeHttpTransport(const std::string& baseUrl);

}  // namespace plat
