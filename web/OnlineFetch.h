// The page's way to the games server: the server the page was served from when it
// answers /v1/health there, or the one its address names (?server=URL); requests go
// through the browser's own XMLHttpRequest. The account stays in /data, which the
// page keeps in its IndexedDB.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/OnlineHttp.h"

namespace web {

// How long the page waits for its origin's /v1/health before it starts without a
// games server.
inline constexpr int kHealthWaitMs = 1500;
// Starts looking for the server the page plays on, without waiting.
void lookForPageServer();
// The server the look found, "" for none; nullopt while it goes on.
[[nodiscard]] std::optional<std::string> pageServerFound();

// Requests to `server` from the page, run as they are asked for (the browser's game
// has no threads to give them).
[[nodiscard]] std::unique_ptr<plat::HttpTransport> makeFetchTransport(const std::string& server);

}  // namespace web
