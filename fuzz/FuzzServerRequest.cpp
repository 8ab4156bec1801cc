// Fuzz target for what the games server reads of a request before the store: the
// first byte picks the method, the bytes up to the first newline are the path, a
// second line the Authorization header and the rest the body. Any bytes give a route
// or a 4xx with a reason, never a crash; what is read keeps its bounds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/LocalGamesFiles.h"
#include "server/Protocol.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
template <class T>
void checkRefusal(const srv::Parsed<T>& p) {
  if (!p.value) check(p.status >= 400 && p.status < 500 && !p.error.empty());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr const char* methods[] = {"GET", "POST", "PUT", "DELETE", "PATCH", "HEAD", "OPTIONS", "get"};
  const std::string method = methods[data[0] % 8];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto nl = rest.find('\n');
  const std::string path(rest.substr(0, nl));
  rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
  const auto nl2 = rest.find('\n');
  const std::string auth(rest.substr(0, nl2));
  const std::string_view body = nl2 == std::string_view::npos ? std::string_view{} : rest.substr(nl2 + 1);

  const auto route = srv::parseRoute(method, path);
  checkRefusal(route);
  if (route.value) {
    const srv::Route& r = *route.value;
    check(r.board.empty() || srv::validBoard(r.board));
    check(r.save.empty() || srv::validSaveName(r.save));
    check(srv::bodyLimit(r) == srv::kMaxSmallBody || srv::bodyLimit(r) == srv::kMaxSaveBody);
  }
  if (const auto t = srv::parseBearer(auth)) check(t->size() == 43);
  if (const auto code = srv::normalizeTransferCode(auth)) {
    check(code->size() == 8 && code->find_first_not_of(srv::kCodeAlphabet) == std::string::npos);
    // a code read is read the same again
    check(srv::normalizeTransferCode(*code) == code);
  }
  checkRefusal(srv::queryInt(std::string(auth), 10, 1, 100));
  if (const auto n = srv::queryInt(std::string(auth), 10, 1, 100); n.value) check(*n.value >= 1 && *n.value <= 100);

  const auto j = srv::parseJsonObject(body, srv::kMaxSmallBody);
  checkRefusal(j);
  if (!j.value) return 0;
  check(j.value->is_object());
  for (bool required : {false, true}) {
    const auto name = srv::parseName(*j.value, required);
    checkRefusal(name);
    if (name.value) check(plat::validDisplayName(*name.value));
  }
  for (const char* board : {"leaderboard_bosses", "leaderboard_stage"}) {
    const auto score = srv::parseScore(*j.value, board);
    checkRefusal(score);
    if (score.value) check(*score.value >= 0 && *score.value <= srv::reachableScore(board));
  }
  return 0;
}
