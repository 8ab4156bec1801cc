#include "server/Api.h"

#include <chrono>

#include "engine/Log.h"
#include "server/Protocol.h"
#include "server/Secrets.h"

namespace srv {

ApiResponse apiError(int status, std::string why) {
  return ApiResponse{status, nlohmann::json{{"error", std::move(why)}}, 0};
}

namespace {

ApiResponse ok(nlohmann::json body, int status = 200) { return ApiResponse{status, std::move(body), 0}; }

ApiResponse tooMany(int seconds) {
  ApiResponse r = apiError(429, "too many requests");
  r.retryAfter = seconds;
  return r;
}

template <class T>
ApiResponse refused(const Parsed<T>& p) {
  return apiError(p.status, p.error);
}

nlohmann::json entryJson(const BoardEntry& e) {
  return {{"rank", e.rank}, {"player", e.player}, {"name", e.name}, {"score", e.score}, {"time", e.time}};
}

nlohmann::json entriesJson(const std::vector<BoardEntry>& es) {
  nlohmann::json a = nlohmann::json::array();
  for (const auto& e : es) a.push_back(entryJson(e));
  return a;
}

nlohmann::json copyJson(const SaveCopy& c) {
  return {
      {"version", c.version}, {"playedMs", c.playedMs}, {"description", c.description}, {"data", base64Encode(c.data)}};
}

std::optional<std::string> queryValue(const ApiRequest& req, const std::string& key) {
  if (auto it = req.query.find(key); it != req.query.end()) return it->second;
  return std::nullopt;
}

// "ABCDEFGH" shown as "ABCD-EFGH".
std::string shownCode(const std::string& code) { return code.substr(0, 4) + "-" + code.substr(4); }

}  // namespace

Api::Api(Store& store, ApiLimits limits, Now now)
    : store_(store),
      limits_(limits),
      now_(std::move(now)),
      perAddress_(limits.perAddress),
      perToken_(limits.perToken),
      claims_(limits.claimsPerAddress),
      registers_(limits.registersPerAddress) {}

std::int64_t Api::now() const {
  if (now_) return now_();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

ApiResponse Api::handle(const ApiRequest& req) {
  try {
    return route(req);
  } catch (const StoreError& e) {
    eng::log(std::string("server: storage failed: ") + e.what());
    return apiError(503, "storage unavailable");
  } catch (const std::exception& e) {
    eng::log(std::string("server: request failed: ") + e.what());
    return apiError(500, "internal error");
  }
}

ApiResponse Api::route(const ApiRequest& req) {
  const auto parsed = parseRoute(req.method, req.path);
  if (!parsed.value) return refused(parsed);
  const Route& r = *parsed.value;
  if (r.endpoint == Endpoint::Health) return ok({{"ok", true}, {"db", store_.engine()}});
  if (int wait = perAddress_.take(req.address)) return tooMany(wait);
  if (req.body.size() > bodyLimit(r)) return apiError(413, "body too large");

  nlohmann::json body = nlohmann::json::object();
  // a save's body is read as a whole below; the others are small objects
  if (r.write && r.endpoint != Endpoint::Save) {
    // a POST without a body is an empty object
    if (!req.body.empty()) {
      auto j = parseJsonObject(req.body, kMaxSmallBody);
      if (!j.value) return refused(j);
      body = std::move(*j.value);
    }
  }

  if (r.endpoint == Endpoint::Register) {
    if (int wait = registers_.take(req.address)) return tooMany(wait);
    auto name = parseName(body, false);
    if (!name.value) return refused(name);
    const Player p{newPlayerId(), *name.value};
    const std::string token = newToken();
    store_.createPlayer(p, sha256Hex(token), now());
    return ok({{"player", p.id}, {"token", token}, {"name", p.name}}, 201);
  }
  if (r.endpoint == Endpoint::TransferClaim) {
    if (int wait = claims_.take(req.address)) return tooMany(wait);
    const auto c = body.find("code");
    if (c == body.end() || !c->is_string()) return apiError(400, "code is missing");
    const auto code = normalizeTransferCode(c->get_ref<const std::string&>());
    if (!code) return apiError(400, "code is malformed");
    const auto player = store_.claimTransferCode(sha256Hex(*code), now());
    if (!player) return apiError(403, "code is unknown, used or expired");
    const std::string token = newToken();
    store_.addToken(*player, sha256Hex(token), now());
    const auto me = store_.playerByToken(sha256Hex(token));
    if (!me) return apiError(503, "storage unavailable");
    return ok({{"player", me->id}, {"token", token}, {"name", me->name}});
  }

  // everything else is a signed-in player's
  const auto token = parseBearer(req.authorization);
  if (!token) return apiError(401, "missing or malformed token");
  // the limits know a token only by its digest, as the store does
  const Digest digest = sha256Hex(*token);
  if (int wait = perToken_.take(digest)) return tooMany(wait);
  const auto me = store_.playerByToken(digest);
  if (!me) return apiError(401, "unknown token");

  switch (r.endpoint) {
    case Endpoint::Me:
      return ok({{"player", me->id}, {"name", me->name}});
    case Endpoint::MeName: {
      auto name = parseName(body, true);
      if (!name.value) return refused(name);
      store_.setName(me->id, *name.value);
      return ok({{"name", *name.value}});
    }
    case Endpoint::Transfer: {
      const std::string code = newTransferCode();
      store_.putTransferCode(me->id, sha256Hex(code), now() + limits_.codeSeconds);
      return ok({{"code", shownCode(code)}, {"expiresIn", limits_.codeSeconds}});
    }
    case Endpoint::BoardScores: {
      auto score = parseScore(body, r.board);
      if (!score.value) return refused(score);
      const ScoreResult s = store_.submitScore(r.board, me->id, *score.value, now());
      return ok({{"best", s.best}, {"raised", s.raised}});
    }
    case Endpoint::BoardTop: {
      auto limit = queryInt(queryValue(req, "limit"), kDefaultTop, 1, kMaxTop);
      if (!limit.value) return refused(limit);
      return ok({{"entries", entriesJson(store_.top(r.board, *limit.value))}});
    }
    case Endpoint::BoardAround: {
      auto count = queryInt(queryValue(req, "count"), kDefaultAround, 1, kMaxAround);
      if (!count.value) return refused(count);
      const auto place = store_.placeOf(r.board, me->id);
      nlohmann::json out;
      if (place) {
        // the caller in the middle of `count` ranks, as far as the board reaches
        const std::int64_t before = (*count.value - 1) / 2;
        const std::int64_t first = std::max<std::int64_t>(1, place->rank - before);
        out["entries"] = entriesJson(store_.ranks(r.board, first, first + *count.value - 1));
        out["you"] = {{"rank", place->rank}, {"score", place->score}};
      } else {
        out["entries"] = entriesJson(store_.top(r.board, *count.value));
        out["you"] = nullptr;
      }
      return ok(std::move(out));
    }
    case Endpoint::Save: {
      if (r.save != me->id) return apiError(403, "not your saved game");
      if (req.method == "GET") {
        const auto copy = store_.save(me->id);
        if (!copy) return apiError(404, "no saved game");
        return ok(copyJson(*copy));
      }
      auto s = parseSaveBody(req.body);
      if (!s.value) return refused(s);
      const SaveBody& b = *s.value;
      const CommitResult c =
          store_.commitSave(me->id, b.baseVersion, SaveCopy{0, b.playedMs, b.description, b.data}, now());
      if (c.ok) return ok({{"version", c.version}});
      // the server's copy stands; the client decides by the played time
      return ok(copyJson(c.current), 409);
    }
    default:
      return apiError(404, "no such route");
  }
}

}  // namespace srv
