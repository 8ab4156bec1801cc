// The games server's requests and answers, apart from HTTP: the route, the token,
// the limits and the body checked, then one call of the store. A request the checks
// refuse changes nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/RateLimit.h"
#include "server/Store.h"

namespace srv {

struct ApiRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> query;
  std::string body;
  std::string authorization;  // the header as sent, empty when absent
  std::string address;        // the peer's address
};

struct ApiResponse {
  int status = 200;
  nlohmann::json body;
  int retryAfter = 0;  // seconds, for a 429
};

struct ApiLimits {
  // requests a minute; 0 for none
  int perAddress = 1200;
  int perToken = 300;
  int claimsPerAddress = 10;
  int registersPerAddress = 30;
  // how long a transfer code lasts, in seconds
  int codeSeconds = 600;
};

class Api {
 public:
  using Now = std::function<std::int64_t()>;  // unix seconds
  Api(Store& store, ApiLimits limits, Now now = {});
  [[nodiscard]] ApiResponse handle(const ApiRequest& req);

 private:
  ApiResponse route(const ApiRequest& req);
  std::int64_t now() const;

  Store& store_;
  ApiLimits limits_;
  Now now_;
  RateLimit perAddress_, perToken_, claims_, registers_;
};

// {"error": why} with `status`.
[[nodiscard]] ApiResponse apiError(int status, std::string why);

}  // namespace srv
