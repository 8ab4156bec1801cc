// The page's requests to the games server, through a few lines of JavaScript.
#include "web/OnlineFetch.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/Log.h"

namespace {

// The answer is kept on the JavaScript side until the game has room for it: the first
// call makes the request and gives the answer's length in UTF-8 bytes, the second
// copies it. A synchronous request: the browser's game has no thread to wait on, and
// a redirect the browser followed is told by its final address (and refused).
EM_JS(int, pi_online_send, (const char* method, const char* url, const char* token, const char* body, int maxBytes), {
  let answer;
  try {
    const xhr = new XMLHttpRequest();
    const m = UTF8ToString(method);
    const u = UTF8ToString(url);
    xhr.open(m, u, false);
    const t = UTF8ToString(token);
    if (t) xhr.setRequestHeader("Authorization", "Bearer " + t);
    xhr.setRequestHeader("Accept", "application/json");
    const b = UTF8ToString(body);
    if (b || m === "POST" || m === "PUT") xhr.setRequestHeader("Content-Type", "application/json");
    xhr.send(b.length > 0 ? b : null);
    const text = xhr.responseText || "";
    if (xhr.responseURL && xhr.responseURL !== u) {
      answer = {status: 0, body: "", error: "answered with a redirect, not followed"};
    } else if (text.length > maxBytes) {
      answer = {status: 0, body: "", error: "the answer is larger than " + maxBytes + " bytes"};
    } else {
      answer = {status: xhr.status, body: text, retryAfter: parseInt(xhr.getResponseHeader("Retry-After") || "0", 10) || 0};
    }
  } catch (e) {
    answer = {status: 0, body: "", error: String(e && e.name || e)};
  }
  Module.piOnlineAnswer = new TextEncoder().encode(JSON.stringify(answer));
  return Module.piOnlineAnswer.length;
});

EM_JS(void, pi_online_take, (char* out, int size), {
  const bytes = Module.piOnlineAnswer || new Uint8Array(0);
  HEAPU8.set(bytes.subarray(0, size), out);
  Module.piOnlineAnswer = null;
});

// ?server=URL first, then the page's own origin when the games server answers there:
// a look that waits at most kHealthWaitMs, so a network that never answers holds the
// start no longer. Until it is decided Module.piOnlineServer is undefined. The look
// runs in a worker of its own, so that a static host's "not found" for /v1/health
// stays out of the page's console.
EM_JS(void, pi_online_look_for_server, (int waitMs), {
  Module.piOnlineServer = undefined;
  try {
    const asked = new URLSearchParams(location.search).get("server");
    if (asked) {
      Module.piOnlineServer = asked;
      return;
    }
    if (!location.origin || !location.origin.startsWith("http")) {
      Module.piOnlineServer = "";
      return;
    }
    const origin = location.origin;
    const look = `onmessage = (e) => {
      const stop = new AbortController();
      setTimeout(() => stop.abort(), e.data.wait);
      fetch(e.data.url, {cache: "no-store", signal: stop.signal})
        .then((r) => (r.ok ? r.json() : null))
        .then((j) => postMessage(!!(j && j.ok === true)))
        .catch(() => postMessage(false));
    };`;
    const worker = new Worker(URL.createObjectURL(new Blob([look], {type: "text/javascript"})));
    const decide = (found) => {
      if (Module.piOnlineServer === undefined) Module.piOnlineServer = found ? origin : "";
      worker.terminate();
    };
    worker.onmessage = (e) => decide(e.data === true);
    worker.onerror = () => decide(false);
    setTimeout(() => decide(false), waitMs + 500);
    worker.postMessage({url: origin + "/v1/health", wait: waitMs});
  } catch (e) {
    Module.piOnlineServer = "";
  }
});

// -1 while the look goes on; else the length of the server's address ("" for none).
EM_JS(int, pi_online_server_found, (), {
  if (Module.piOnlineServer === undefined) return -1;
  Module.piOnlineAnswer = new TextEncoder().encode(Module.piOnlineServer);
  return Module.piOnlineAnswer.length;
});

std::string taken(int size) {
  if (size <= 0) return {};
  std::vector<char> buf(static_cast<std::size_t>(size));
  pi_online_take(buf.data(), size);
  return std::string(buf.begin(), buf.end());
}

class FetchTransport final : public plat::HttpTransport {
 public:
  explicit FetchTransport(std::string server) : server_(std::move(server)) {}

  plat::HttpReply send(std::string_view method, const std::string& path, const std::string& token,
                       const std::string& body, std::size_t maxReplyBytes) override {
    const std::string m(method);
    const std::string url = server_ + path;
    // the JSON of the answer is its body and a few fields more
    const int limit = static_cast<int>(std::min<std::size_t>(maxReplyBytes, 64u << 20));
    const std::string text = taken(pi_online_send(m.c_str(), url.c_str(), token.c_str(), body.c_str(), limit));
    plat::HttpReply reply;
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      reply.error = "the page's request gave no answer";
      return reply;
    }
    if (auto s = j.find("status"); s != j.end() && s->is_number_integer()) reply.status = s->get<int>();
    if (reply.status < 0 || reply.status > 999) reply.status = 0;
    if (auto b = j.find("body"); b != j.end() && b->is_string()) reply.body = b->get<std::string>();
    if (reply.body.size() > maxReplyBytes) {
      reply = {};
      reply.error = "the answer is larger than " + std::to_string(maxReplyBytes) + " bytes";
      return reply;
    }
    if (auto r = j.find("retryAfter"); r != j.end() && r->is_number_integer())
      reply.retryAfterSeconds = std::clamp(r->get<int>(), 0, 3600);
    if (auto e = j.find("error"); e != j.end() && e->is_string()) reply.error = e->get<std::string>();
    return reply;
  }

 private:
  std::string server_;
};

}  // namespace

namespace web {

void lookForPageServer() { pi_online_look_for_server(kHealthWaitMs); }

std::optional<std::string> pageServerFound() {
  const int size = pi_online_server_found();
  if (size < 0) return std::nullopt;
  std::string asked = taken(size);
  if (asked.empty()) return std::string();
  std::string why;
  std::string server = plat::normalizeServerUrl(asked, &why);
  if (server.empty()) eng::log("games server \"" + asked + "\" is not used: " + why);
  return server;
}

std::unique_ptr<plat::HttpTransport> makeFetchTransport(const std::string& server) {
  return std::make_unique<FetchTransport>(server);
}

}  // namespace web
