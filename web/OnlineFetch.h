// The page's way to the games server: the server the page was served from when it
// answers /v1/health there, or the one its address names (?server=URL); requests go
// through the browser's own XMLHttpRequest. The account stays in /data, which the
// page keeps in its IndexedDB.
#pragma once
#include <memory>
#include <string>

#include "platform/OnlineHttp.h"

namespace web {

// The server the page plays on; empty for none (the game keeps this device's own
// service).
[[nodiscard]] std::string pageServer();

// Requests to `server` from the page, run as they are asked for (the browser's game
// has no threads to give them).
[[nodiscard]] std::unique_ptr<plat::HttpTransport> makeFetchTransport(const std::string& server);

}  // namespace web
