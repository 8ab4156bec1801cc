// Writing and reading the file of a recorded game.
#include "host/RecordingFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Crc32.h"
#include "engine/StdBit.h"

namespace host::rec {

namespace {

enum Tag : uint8_t {
  kFrameNew = 0x01,   // f32 dt: one frame of a new step
  kFrameRun = 0x02,   // varint n: n frames of the previous step
  kFrameNear = 0x03,  // signed varint: one frame of a step this many float steps from the previous
                      // (a player's frames differ in their last bits: three bytes instead of four)
  kInput = 0x10,      // u8 kind, then what that kind carries
  kSignIn = 0x20,
  kScore = 0x21,
  kScores = 0x22,
  kCloudOpen = 0x23,
  kCloudCommit = 0x24,
  kCloudRead = 0x25,
  kStoreProblem = 0x26,
  kOpenUrl = 0x27,
  kVideo = 0x28,
  kGamesProblem = 0x29,
};

// Kinds go into the file as their raw enum values, so reordering eng::InputEvent::Kind would
// change what existing recordings mean. A value above that of Save is refused on reading.
constexpr uint8_t kLastInputKind = static_cast<uint8_t>(eng::InputEvent::Kind::Save);
// SavedGameStatus::Busy is the last one.
constexpr uint8_t kLastStatus = 4;

void putU8(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }
void putLe(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}
// Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC 0x02.
// Values below 128 take one byte, a full 64-bit value ten.
void putVar(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7Fu) | 0x80u));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}
void putSigned(std::string& out, int64_t v) {
  // zigzag: 0, -1, 1, -2 ... as 0, 1, 2, 3 ...
  const uint64_t u = static_cast<uint64_t>(v);
  // Worked on unsigned values, so even the smallest int64_t goes through without overflow. For -3,
  // ~u is 2 and the result 5; for 3 it is 6. Small numbers of either sign thus stay short.
  putVar(out, v < 0 ? (((~u) & 0x7FFFFFFFFFFFFFFFull) << 1) | 1u : (u & 0x7FFFFFFFFFFFFFFFull) << 1);
}
// Stored as the float's bits, so the value read back is the same to the last bit.
void putF32(std::string& out, float f) { putLe(out, std::bit_cast<uint32_t>(f), 4); }
void putText(std::string& out, std::string_view s) {
  putVar(out, s.size());
  out.append(s);
}

std::string block(char kind, std::string_view payload) {
  std::string b;
  b.push_back(kind);
  putLe(b, payload.size(), 4);
  b.append(payload);
  // The checksum covers kind, length and payload, and is computed before putLe appends to the same
  // string. A block is thus its payload plus 9 bytes.
  putLe(b, eng::crc32(b), 4);
  return b;
}

// This test and the two below decide which fields follow an input's kind byte. encodeItem and
// readItem both ask them, so writer and reader change together, while files already written keep
// their old layout. Kinds in none of the three, such as Back and Save, end after the kind byte.
bool pointKind(eng::InputEvent::Kind k) {
  using K = eng::InputEvent::Kind;
  return k == K::PointerDown || k == K::PointerMove || k == K::PointerUp || k == K::Scroll;
}
bool namedKind(eng::InputEvent::Kind k) {
  using K = eng::InputEvent::Kind;
  return k == K::Press || k == K::Release || k == K::Click || k == K::Call || k == K::Set || k == K::Service;
}
// Each kind here is also in namedKind, so a value comes after a name.
bool valuedKind(eng::InputEvent::Kind k) {
  using K = eng::InputEvent::Kind;
  return k == K::Call || k == K::Set || k == K::Service;
}

// Reads a payload; every read checks what is left, and the first failure sticks.
class Cursor {
 public:
  Cursor(std::string_view bytes, std::string* why) : s_(bytes), why_(why) {}
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] bool atEnd() const { return at_ == s_.size(); }
  [[nodiscard]] size_t at() const { return at_; }
  // Keeps the first reason only: reads on a failed cursor give zeros or empty text, and complaints
  // about those must not hide the cause. The false it returns lets a caller fail and return in one
  // statement.
  bool fail(const std::string& reason) {
    if (ok_ && why_) *why_ = reason;
    ok_ = false;
    return false;
  }
  uint8_t u8() {
    if (!need(1)) return 0;
    return static_cast<uint8_t>(s_[at_++]);
  }
  uint64_t le(int bytes) {
    if (!need(static_cast<size_t>(bytes))) return 0;
    uint64_t v = 0;
    // The cast to uint8_t comes first because a signed char of 0xFF would spread its sign over the
    // higher bytes.
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(s_[at_++])) << (8 * i);
    return v;
  }
  uint64_t var() {
    uint64_t v = 0;
    // The shifts run 0, 7, 14 up to 63, so at most ten bytes are read, however many carry the high
    // bit.
    for (int shift = 0; shift < 64; shift += 7) {
      if (!need(1)) return 0;
      const auto b = static_cast<uint8_t>(s_[at_++]);
      // the tenth byte may carry only the top bit
      if (shift == 63 && b > 1) break;
      v |= static_cast<uint64_t>(b & 0x7Fu) << shift;
      if ((b & 0x80u) == 0) return v;
    }
    fail("a number runs past 64 bits");
    return 0;
  }
  int64_t signedVar() {
    // Undoes putSigned: 5 is odd and gives ~2, which is -3; 6 is even and gives 3. After a failed
    // read z is 0, and so is the result.
    const uint64_t z = var();
    return static_cast<int64_t>((z & 1) != 0 ? ~(z >> 1) : z >> 1);
  }
  float f32() { return std::bit_cast<float>(static_cast<uint32_t>(le(4))); }
  std::string text(size_t most, const char* what) {
    const uint64_t n = var();
    if (!ok_) return {};
    // Checked before the cast to size_t, which could cut a huge length down to a small one where
    // size_t has 32 bits.
    if (n > most) {
      fail(std::string(what) + " of " + std::to_string(n) + " bytes is past its bound of " + std::to_string(most));
      return {};
    }
    if (!need(static_cast<size_t>(n))) return {};
    std::string r(s_.substr(at_, static_cast<size_t>(n)));
    at_ += static_cast<size_t>(n);
    return r;
  }

 private:
  bool need(size_t n) {
    if (!ok_) return false;
    // at_ never passes the size, so this subtraction cannot wrap, whereas at_ + n could.
    if (s_.size() - at_ < n) return fail("a value runs past the end of its block");
    return true;
  }
  std::string_view s_;
  size_t at_ = 0;
  std::string* why_;
  bool ok_ = true;
};

// Besides NaN and the infinities this refuses finite values beyond 1e9 either way.
bool finitePoint(float v) { return std::isfinite(v) && std::fabs(v) <= 1e9f; }

bool readHeader(Cursor& c, Header& h) {
  h.build = c.text(256, "the build name");
  h.seed = c.le(8);
  const uint64_t fps = c.var();
  // The bound also makes the cast to int32_t below lossless. A failed read gives 0 and passes on;
  // the c.ok() at the end catches it.
  if (c.ok() && fps > 1000) return c.fail("a frame rate of " + std::to_string(fps) + " (at most 1000)");
  h.fps = static_cast<int32_t>(fps);
  const uint8_t flags = c.u8();
  // Only the two low bits have a meaning, so 3 is the highest value headerBlock writes.
  if (c.ok() && flags > 3) return c.fail("unknown start options");
  h.noGamesService = (flags & 1) != 0;
  h.fakeGames = (flags & 2) != 0;
  const uint64_t tables = c.var();
  if (c.ok() && tables > kMaxTables) return c.fail(std::to_string(tables) + " tables (at most " + std::to_string(kMaxTables) + ")");
  // Testing c.ok() on each round stops at the first failed read instead of adding empty entries up
  // to the count.
  for (uint64_t i = 0; i < tables && c.ok(); ++i) {
    TableDigest t;
    t.file = c.text(64, "a table's name");
    t.source = c.text(64, "a table's source");
    t.digest = c.le(8);
    h.tables.push_back(std::move(t));
  }
  const uint64_t keys = c.var();
  if (c.ok() && keys > kMaxStoreKeys) return c.fail(std::to_string(keys) + " stored keys (at most " + std::to_string(kMaxStoreKeys) + ")");
  for (uint64_t i = 0; i < keys && c.ok(); ++i) {
    StoredValue v;
    v.key = c.text(256, "a stored key");
    const uint8_t has = c.u8();
    // Bit 0 says a value follows, bit 1 a previous value: 2 means there is only a previous one. A
    // bit that is not set leaves its field absent, which is not the same as an empty text.
    if (c.ok() && has > 3) return c.fail("a stored key's flags are unknown");
    if (has & 1) v.value = c.text(kMaxTextBytes * 4, "a stored value");
    if (has & 2) v.previous = c.text(kMaxTextBytes * 4, "a stored value");
    h.store.push_back(std::move(v));
  }
  // Leftover bytes mean that writer and reader disagree about the layout, even though each field
  // could be read.
  if (c.ok() && !c.atEnd()) return c.fail("the header block has bytes past its end");
  return c.ok();
}

// One item; false at the first fault. `dt` is the step of the frame before.
bool readItem(Cursor& c, float& dt, std::vector<Item>& out, uint64_t& frames) {
  const uint8_t tag = c.u8();
  if (!c.ok()) return false;
  Item it;
  // a frame of step v, whichever way it was written
  auto frameStep = [&](float v) {
    if (!(v >= 0.0f && v <= kMaxFrameSeconds)) return c.fail("a frame step that is no number of seconds from 0 to 1");
    dt = v;
    it.kind = Item::Kind::Frame;
    it.dt = v;
    it.repeat = 1;
    return true;
  };
  switch (tag) {
    case kFrameNew: {
      const float v = c.f32();
      if (!c.ok() || !frameStep(v)) return false;
      break;
    }
    case kFrameNear: {
      const int64_t delta = c.signedVar();
      if (!c.ok()) return false;
      // checked before the sum, which then cannot overflow
      constexpr int64_t kBitsMax = 0xFFFFFFFFll;
      const int64_t bits = delta >= -kBitsMax && delta <= kBitsMax ? static_cast<int64_t>(std::bit_cast<uint32_t>(dt)) + delta : -1;
      const float v = bits >= 0 && bits <= kBitsMax ? std::bit_cast<float>(static_cast<uint32_t>(bits)) : -1.0f;
      if (!frameStep(v)) return false;
      break;
    }
    case kFrameRun: {
      const uint64_t n = c.var();
      if (!c.ok()) return false;
      if (n == 0 || n > 0xFFFFFFFFu) return c.fail("a run of " + std::to_string(n) + " frames");
      frames += n;
      // a run after the first frame of its step is one item with it
      if (!out.empty() && out.back().kind == Item::Kind::Frame &&
          std::bit_cast<uint32_t>(out.back().dt) == std::bit_cast<uint32_t>(dt) && out.back().repeat <= 0xFFFFFFFFu - n) {
        out.back().repeat += static_cast<uint32_t>(n);
        return true;
      }
      it.kind = Item::Kind::Frame;
      it.dt = dt;
      it.repeat = static_cast<uint32_t>(n);
      out.push_back(std::move(it));
      return true;
    }
    case kInput: {
      const uint8_t k = c.u8();
      if (!c.ok()) return false;
      if (k > kLastInputKind) return c.fail("an input of unknown kind " + std::to_string(k));
      it.kind = Item::Kind::Input;
      it.input.kind = static_cast<eng::InputEvent::Kind>(k);
      if (pointKind(it.input.kind)) {
        it.input.point.x = c.f32();
        it.input.point.y = c.f32();
        if (it.input.kind == eng::InputEvent::Kind::Scroll) it.input.amount = c.f32();
        if (c.ok() && !(finitePoint(it.input.point.x) && finitePoint(it.input.point.y) && finitePoint(it.input.amount)))
          return c.fail("a touch at a point that is no finite number");
      }
      if (namedKind(it.input.kind)) it.input.name = c.text(4096, "a name");
      if (valuedKind(it.input.kind)) it.input.value = c.text(kMaxTextBytes, "a value");
      break;
    }
    case kSignIn: {
      it.kind = Item::Kind::SignIn;
      const uint8_t b = c.u8();
      if (c.ok() && b > 3) return c.fail("a sign-in answer of unknown flags");
      it.ok = (b & 1) != 0;
      it.status = (b >> 1) & 1;
      it.text = c.text(4096, "a player id");
      it.text2 = c.text(4096, "a player name");
      break;
    }
    case kScore:
    case kOpenUrl:
      it.kind = tag == kScore ? Item::Kind::Score : Item::Kind::OpenUrl;
      it.ok = c.u8() != 0;
      break;
    case kScores: {
      it.kind = Item::Kind::Scores;
      it.text = c.text(4096, "a board's name");
      const uint64_t n = c.var();
      if (c.ok() && n > kMaxBoardEntries) return c.fail("a board of " + std::to_string(n) + " entries");
      for (uint64_t i = 0; i < n && c.ok(); ++i) {
        plat::LeaderboardEntry e;
        const int64_t rank = c.signedVar();
        if (c.ok() && (rank < 0 || rank > static_cast<int64_t>(kMaxBoardEntries))) return c.fail("a board rank out of range");
        e.rank = static_cast<int>(rank);
        e.playerId = c.text(4096, "a player id");
        e.displayName = c.text(4096, "a player name");
        e.score = c.signedVar();
        e.unixTime = c.signedVar();
        it.entries.push_back(std::move(e));
      }
      break;
    }
    case kCloudOpen:
    case kCloudCommit:
    case kCloudRead:
      it.kind = tag == kCloudOpen ? Item::Kind::CloudOpen : tag == kCloudCommit ? Item::Kind::CloudCommit : Item::Kind::CloudRead;
      it.status = c.u8();
      if (c.ok() && it.status > kLastStatus) return c.fail("a cloud answer of unknown status " + std::to_string(it.status));
      if (tag == kCloudOpen) {
        it.text = c.text(4096, "a saved game's name");
        it.number = c.signedVar();
        it.text2 = c.text(plat::SavedGames::kMaxDescriptionBytes, "a saved game's description");
        if (c.ok() && it.number < 0) return c.fail("a saved game's played time below 0");
      }
      if (tag == kCloudRead) {
        const std::string b = c.text(plat::SavedGames::kMaxBytes, "a saved game");
        it.bytes.assign(b.begin(), b.end());
      }
      break;
    case kStoreProblem:
    case kGamesProblem:
    case kVideo:
      it.kind = tag == kVideo ? Item::Kind::Video : tag == kGamesProblem ? Item::Kind::GamesProblem : Item::Kind::StoreProblem;
      it.text = c.text(4096, tag == kVideo ? "a video event" : tag == kGamesProblem ? "the games service's problem" : "the store's problem");
      break;
    default: return c.fail("an item of unknown kind " + std::to_string(tag));
  }
  if (!c.ok()) return false;
  if (it.kind == Item::Kind::Frame) frames += it.repeat;
  out.push_back(std::move(it));
  return true;
}

std::string blockName(char kind) {
  switch (kind) {
    case 'H': return "header";
    case 'I': return "items";
    case 'E': return "end";
    default: return "unknown";
  }
}

}  // namespace

// These bytes belong to no block and have no checksum; decode compares them directly.
std::string fileStart() {
  std::string s(kMagic);
  putLe(s, kFormatVersion, 2);
  return s;
}

std::string headerBlock(const Header& h) {
  std::string p;
  putText(p, h.build);
  putLe(p, h.seed, 8);
  // A negative rate becomes 0. Cast straight to uint64_t it would turn into a huge number that
  // readHeader refuses.
  putVar(p, static_cast<uint64_t>(h.fps < 0 ? 0 : h.fps));
  putU8(p, static_cast<uint8_t>((h.noGamesService ? 1 : 0) | (h.fakeGames ? 2 : 0)));
  putVar(p, h.tables.size());
  for (const TableDigest& t : h.tables) {
    putText(p, t.file);
    putText(p, t.source);
    putLe(p, t.digest, 8);
  }
  putVar(p, h.store.size());
  for (const StoredValue& v : h.store) {
    putText(p, v.key);
    putU8(p, static_cast<uint8_t>((v.value ? 1 : 0) | (v.previous ? 2 : 0)));
    if (v.value) putText(p, *v.value);
    if (v.previous) putText(p, *v.previous);
  }
  return block('H', p);
}

void encodeItem(const Item& it, float& previousDt, std::string& out) {
  switch (it.kind) {
    case Item::Kind::Frame: {
      uint32_t n = it.repeat;
      if (n == 0) return;
      const uint32_t bits = std::bit_cast<uint32_t>(it.dt), before = std::bit_cast<uint32_t>(previousDt);
      if (bits != before) {
        const int64_t delta = static_cast<int64_t>(bits) - static_cast<int64_t>(before);
        // a near step in at most three bytes: |delta| below 2^20
        if (delta > -(int64_t{1} << 20) && delta < (int64_t{1} << 20)) {
          putU8(out, kFrameNear);
          putSigned(out, delta);
        } else {
          putU8(out, kFrameNew);
          putF32(out, it.dt);
        }
        previousDt = it.dt;
        --n;
      }
      if (n > 0) {
        putU8(out, kFrameRun);
        putVar(out, n);
      }
      return;
    }
    case Item::Kind::Input: {
      putU8(out, kInput);
      putU8(out, static_cast<uint8_t>(it.input.kind));
      if (pointKind(it.input.kind)) {
        putF32(out, it.input.point.x);
        putF32(out, it.input.point.y);
        if (it.input.kind == eng::InputEvent::Kind::Scroll) putF32(out, it.input.amount);
      }
      if (namedKind(it.input.kind)) putText(out, it.input.name);
      if (valuedKind(it.input.kind)) putText(out, it.input.value);
      return;
    }
    case Item::Kind::SignIn:
      putU8(out, kSignIn);
      putU8(out, static_cast<uint8_t>((it.ok ? 1 : 0) | (it.status != 0 ? 2 : 0)));
      putText(out, it.text);
      putText(out, it.text2);
      return;
    case Item::Kind::Score:
    case Item::Kind::OpenUrl:
      putU8(out, it.kind == Item::Kind::Score ? kScore : kOpenUrl);
      putU8(out, it.ok ? 1 : 0);
      return;
    case Item::Kind::Scores:
      putU8(out, kScores);
      putText(out, it.text);
      putVar(out, it.entries.size());
      for (const plat::LeaderboardEntry& e : it.entries) {
        putSigned(out, e.rank);
        putText(out, e.playerId);
        putText(out, e.displayName);
        putSigned(out, e.score);
        putSigned(out, e.unixTime);
      }
      return;
    case Item::Kind::CloudOpen:
    case Item::Kind::CloudCommit:
    case Item::Kind::CloudRead:
      putU8(out, it.kind == Item::Kind::CloudOpen ? kCloudOpen : it.kind == Item::Kind::CloudCommit ? kCloudCommit : kCloudRead);
      putU8(out, it.status);
      if (it.kind == Item::Kind::CloudOpen) {
        putText(out, it.text);
        putSigned(out, it.number);
        putText(out, it.text2);
      }
      if (it.kind == Item::Kind::CloudRead)
        putText(out, std::string_view(reinterpret_cast<const char*>(it.bytes.data()), it.bytes.size()));
      return;
    case Item::Kind::StoreProblem:
    case Item::Kind::GamesProblem:
    case Item::Kind::Video:
      putU8(out, it.kind == Item::Kind::Video ? kVideo : it.kind == Item::Kind::GamesProblem ? kGamesProblem : kStoreProblem);
      putText(out, it.text);
      return;
  }
}

std::string itemsBlock(std::string_view encodedItems) { return block('I', encodedItems); }

std::string endBlock(const End& e) {
  std::string p;
  putVar(p, e.frames);
  putLe(p, e.stateHash, 8);
  return block('E', p);
}

// The step starts at 0 to match decode; with another start the first near step or run would be
// read wrongly.
std::string encode(const Recording& r) {
  std::string s = fileStart() + headerBlock(r.header);
  std::string items;
  float dt = 0;
  for (const Item& it : r.items) encodeItem(it, dt, items);
  if (!items.empty()) s += itemsBlock(items);
  return s + endBlock(r.end);
}

std::optional<Recording> read(const ByteSource& source, std::string* why) {
  std::string scratch;
  if (!why) why = &scratch;
  auto refuse = [&](const std::string& reason) -> std::optional<Recording> {
    *why = reason;
    return std::nullopt;
  };
  // bytes taken so far; `into` holds what came of the `n` asked for (fewer at the end)
  uint64_t taken = 0;
  bool readFailed = false;
  auto take = [&](size_t n, std::string& into) {
    into.resize(n);
    const std::ptrdiff_t got = n == 0 ? 0 : source(into.data(), n);
    if (got < 0) {
      readFailed = true;
      *why = std::string("cannot be read: ") + std::strerror(errno);
      into.clear();
      return false;
    }
    into.resize(static_cast<size_t>(got));
    taken += static_cast<uint64_t>(got);
    return true;
  };
  std::string start;
  if (!take(kMagic.size(), start)) return std::nullopt;
  if (start != kMagic) return refuse("not a recording of this game (no PIREC magic)");
  std::string version;
  if (!take(2, version)) return std::nullopt;
  if (version.size() < 2) return refuse("cut short: it ends before its format version");
  const uint16_t format = static_cast<uint16_t>(static_cast<uint8_t>(version[0]) | (static_cast<uint8_t>(version[1]) << 8));
  if (format != kFormatVersion)
    return refuse("a recording of format " + std::to_string(format) + "; this build reads format " +
                  std::to_string(kFormatVersion));
  Recording r;
  int index = 0;
  bool header = false, ended = false;
  uint64_t frames = 0;
  float dt = 0;
  // one block at a time, kind and length first, then its payload and checksum
  std::string whole, rest;
  for (;;) {
    const uint64_t at = taken;
    if (!take(5, whole)) return std::nullopt;
    if (whole.empty()) break;
    ++index;
    const std::string where = "block " + std::to_string(index) + " at byte " + std::to_string(at);
    if (ended) return refuse(where + ": bytes after the end block (the file was altered)");
    if (whole.size() < 5) return refuse("cut short: " + where + " ends inside its kind and length");
    const char kind = whole[0];
    uint64_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<uint64_t>(static_cast<uint8_t>(whole[1 + static_cast<size_t>(i)])) << (8 * i);
    if (kind != 'H' && kind != 'I' && kind != 'E') return refuse(where + ": unknown block kind (the file was altered)");
    if (length > kMaxBlockBytes)
      return refuse(where + " (" + blockName(kind) + "): a length of " + std::to_string(length) + " bytes is past the bound of " +
                    std::to_string(kMaxBlockBytes));
    if (!take(static_cast<size_t>(length) + 4, rest)) return std::nullopt;
    if (rest.size() < length + 4)
      return refuse("cut short: " + where + " (" + blockName(kind) + ") needs " + std::to_string(length + 9) + " bytes, " +
                    std::to_string(5 + rest.size()) + " are left");
    if (taken > kMaxFileBytes) return refuse("larger than a recording can be (more than " + std::to_string(kMaxFileBytes) + " bytes)");
    whole.append(rest, 0, static_cast<size_t>(length));
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(static_cast<uint8_t>(rest[static_cast<size_t>(length) + static_cast<size_t>(i)])) << (8 * i);
    if (eng::crc32(whole) != stored) return refuse(where + " (" + blockName(kind) + ") fails its checksum: the file was altered");
    Cursor c(std::string_view(whole).substr(5), why);
    if (kind == 'H') {
      if (header) return refuse(where + ": a second header");
      header = true;
      if (!readHeader(c, r.header)) return refuse(where + " (header): " + *why);
    } else if (!header) {
      return refuse(where + ": the file does not start with its header");
    } else if (kind == 'I') {
      while (!c.atEnd())
        if (!readItem(c, dt, r.items, frames)) return refuse(where + " (items), byte " + std::to_string(c.at()) + ": " + *why);
    } else {
      r.end.frames = c.var();
      r.end.stateHash = c.le(8);
      if (!c.ok()) return refuse(where + " (end): " + *why);
      if (!c.atEnd()) return refuse(where + " (end): bytes past its end");
      ended = true;
    }
  }
  if (!header) return refuse("cut short: no header");
  if (!ended) return refuse("cut short: no end block after frame " + std::to_string(frames) + " (the game did not close the recording)");
  if (r.end.frames != frames)
    return refuse("the end block counts " + std::to_string(r.end.frames) + " frames, the file holds " + std::to_string(frames));
  return r;
}

std::optional<Recording> decode(std::span<const uint8_t> bytes, std::string* why) {
  if (bytes.size() > kMaxFileBytes) {
    if (why) *why = "larger than a recording can be (" + std::to_string(bytes.size()) + " bytes)";
    return std::nullopt;
  }
  size_t at = 0;
  return read(
      [&](char* into, size_t n) -> std::ptrdiff_t {
        const size_t k = std::min(n, bytes.size() - at);
        if (k > 0) std::memcpy(into, bytes.data() + at, k);
        at += k;
        return static_cast<std::ptrdiff_t>(k);
      },
      why);
}

// Gathers the differences in one text, joined by "; ", and returns an empty one if there are none.
// Only the build and the tables count; seed, frame rate, start options and store are not compared.
std::string mismatch(const Header& recorded, const Header& here) {
  std::string why;
  if (recorded.build != here.build) why = "recorded by build " + recorded.build + "; this is build " + here.build;
  auto table = [](const std::vector<TableDigest>& ts, const std::string& file) -> const TableDigest* {
    for (const TableDigest& t : ts)
      if (t.file == file) return &t;
    return nullptr;
  };
  auto add = [&](const std::string& s) { why += (why.empty() ? "" : "; ") + s; };
  for (const TableDigest& t : recorded.tables) {
    const TableDigest* h = table(here.tables, t.file);
    // Tables are paired by file name alone, so their order does not matter, and a different source
    // with the same digest is no difference.
    if (!h) {
      add("table " + t.file + " was recorded, this build has none");
    } else if (h->digest != t.digest) {
      char buf[200];
      // The fixed parts take 40 characters, which leaves 159 for this build's source name; the
      // recorded one is added outside the buffer.
      std::snprintf(buf, sizeof buf, "%016llx, here %s %016llx", static_cast<unsigned long long>(t.digest), h->source.c_str(),
                    static_cast<unsigned long long>(h->digest));
      add("table " + t.file + " differs: recorded " + t.source + " " + buf);
    }
  }
  // The loop above cannot see a table that only this build has, so the lists are compared the
  // other way round as well.
  for (const TableDigest& h : here.tables)
    if (!table(recorded.tables, h.file)) add("table " + h.file + " is not in the recording");
  return why;
}

}  // namespace host::rec
