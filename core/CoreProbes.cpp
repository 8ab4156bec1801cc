// Readers, writer, step and dump sections of the manager, the record and the tables.
#include "core/CoreProbes.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "core/Manager.h"
#include "core/Services.h"
#include "core/UserInfo.h"
#include "engine/FloatChars.h"
#include "engine/Utf8.h"

namespace {

using Value = eng::ProbeValue;

// A stored text as a script compares it: a whole integer, else a real, else text.
Value numberOrText(const std::string& s) {
  // Empty text skips both number readings and stays text.
  if (!s.empty()) {
    int64_t i = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), i);
    // A reading counts only if it uses up the whole text: "12" gives the integer 12, "1.5" stops
    // at the point and goes on to the real reading, "12a" ends as text. A whole number too big for
    // 64 bits also fails here and is tried as a real.
    if (r.ec == std::errc{} && r.ptr == s.data() + s.size()) return Value::integer(i);
    double d = 0;
    auto q = eng::readChars(s.data(), s.data() + s.size(), d);
    if (q.ec == std::errc{} && q.ptr == s.data() + s.size()) return Value::real(d);
  }
  return Value::text(s);
}

// The table.NAME.source reader and the tables section of the dump both show these words, so
// scripts see a change in both places.
const char* originName(TableOrigin o) {
  return o == TableOrigin::Documents ? "documents" : o == TableOrigin::BuiltIn ? "built-in" : "none";
}

std::optional<Value> readRecord(eng::World& w, const std::string& path) {
  Manager* m = Manager::of(w);
  if (!m) return Value::missing();
  auto v = userInfoGet(m->user, path);
  if (!v) return Value::missing();
  for (auto& f : userInfoFields)
    if (f.name == path && f.kind() == UserInfoFieldKind::String) return Value::text(*v);
  return numberOrText(*v);
}

std::optional<Value> readManager(eng::World& w, const std::string& f) {
  Manager* m = Manager::of(w);
  if (!m) return Value::missing();
  if (f == "_d1") return Value::integer(m->_d1);
  if (f == "_d2") return Value::integer(m->_d2);
  if (f == "sceneName") return Value::text(m->sceneName);
  if (f == "gameVersion") return Value::text(m->gameVersion);
  if (f == "saves") return Value::integer(static_cast<int64_t>(m->saves()));
  if (f == "music") {
    auto* a = m->audioSource.get();
    for (size_t i = 0; a && i < m->audioClips.size(); ++i)
      if (a->clip == m->audioClips[i]) return Value::integer(static_cast<int64_t>(i));
    return Value::integer(-1);
  }
  if (f == "musicMuted") return Value::flag(m->audioSource && m->audioSource->mute);
  if (f == "musicStarts") return Value::integer(m->audioSource ? m->audioSource->playCount() : 0);
  return Value::missing();
}

std::optional<Value> readStore(eng::World& w, const std::string& key) {
  eng::KeyValueStore* st = services(w).store;
  auto v = st ? st->getString(key) : std::nullopt;
  return v ? Value::text(*v) : Value::missing();
}

std::optional<Value> readTable(eng::World& w, const std::string& rest) {
  Manager* m = Manager::of(w);
  if (!m) return Value::missing();
  const auto dot = rest.find('.');
  if (dot == std::string::npos) return Value::missing();
  const std::string name = rest.substr(0, dot), what = rest.substr(dot + 1);
  if (what == "source") {
    const TableOrigin o = m->tableOrigin(name);
    if (o == TableOrigin::None) return Value::missing();
    return Value::text(originName(o));
  }
  if (what == "rows") {
    if (name == "UserReinforce") return Value::integer(static_cast<int64_t>(m->UserReinforce.r.size()));
    if (name == "UserDimention") return Value::integer(static_cast<int64_t>(m->UserDimention.r.size()));
    if (name == "UserBoss") return Value::integer(static_cast<int64_t>(m->UserBoss.r.size()));
    if (name == "UserPat") return Value::integer(static_cast<int64_t>(m->UserPat.r.size()));
    if (name == "UserMonster") return Value::integer(static_cast<int64_t>(m->UserMonster.r.size()));
  }
  return Value::missing();
}

bool writeRecord(eng::World& w, const std::string& field, const std::string& value) {
  Manager* m = Manager::of(w);
  return m && userInfoSet(m->user, field, value);
}

// The record as the dump shows it: a text's bytes that are no UTF-8 as \xNN, as
// `expect` shows them (the stored JSON would have them replaced).
std::optional<std::string> recordSection(eng::World& w) {
  Manager* m = Manager::of(w);
  if (!m) return std::nullopt;
  userInfo shown = m->user;
  for (const UserInfoField& f : userInfoFields)
    visitUserInfoField(f, shown, [](auto& v) {
      if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) v = eng::escapeBadBytes(v);
    });
  return userInfoToJson(shown);
}

std::optional<std::string> tablesSection(eng::World& w) {
  Manager* m = Manager::of(w);
  if (!m) return std::nullopt;
  nlohmann::ordered_json t;
  const char* names[] = {"UserReinforce", "UserDimention", "UserBoss", "UserPat", "UserMonster"};
  const size_t rows[] = {m->UserReinforce.r.size(), m->UserDimention.r.size(), m->UserBoss.r.size(),
                         m->UserPat.r.size(), m->UserMonster.r.size()};
  for (int i = 0; i < 5; ++i) t[names[i]] = {{"rows", rows[i]}, {"source", originName(m->tableOrigin(names[i]))}};
  return t.dump();
}

std::optional<std::string> managerSection(eng::World& w) {
  Manager* m = Manager::of(w);
  if (!m) return std::nullopt;
  return nlohmann::ordered_json{{"_d1", m->_d1}, {"_d2", m->_d2}, {"sceneName", eng::escapeBadBytes(m->sceneName)}}.dump();
}

}  // namespace

void registerCoreProbes(eng::Probes& probes) {
  probes.addReader("record", readRecord);
  probes.addReader("manager", readManager);
  probes.addReader("store", readStore);
  probes.addReader("table", readTable);
  probes.addWriter("record", writeRecord);
  probes.addAction("save", [](eng::World& w) {
    if (Manager* m = Manager::of(w)) m->SaveUserInfo();
  });
  probes.addSection("record", recordSection);
  probes.addSection("tables", tablesSection);
  probes.addSection("manager", managerSection);
}
