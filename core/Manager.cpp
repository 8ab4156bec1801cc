// The global manager: creation rule, music, record store operations, tables,
// achievements and leaderboards.
#include "core/Manager.h"

#include <cassert>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/BuiltinTables.h"
#include "core/Services.h"
#include "engine/Audio.h"
#include "engine/Coroutine.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "platform/GamesService.h"

// The services are looked up in the current world on each call, so a reference kept across a
// change of world would still mean the old world's services.
GameServices& services() { return eng::World::current().slot<GameServices>(); }

GameServices& services(eng::World& w) { return w.slot<GameServices>(); }

Manager::Manager() = default;

void Manager::awake() {
  // The first manager stays for the whole run; any later one removes itself.
  if (!of(world())) {
    instance.set(world(), this);
    world().dontDestroyOnLoad(gameObject());
    stats.attach(services(world()).statistics);
    if (const eng::KeyValueStore* st = services(world()).store) {
      sound = settings::soundChoices(*st);
      shortNumbers = settings::shortNumbers(*st);
    }
  } else if (of(world()) != this) {
    world().destroy(gameObject());
  }
}

void Manager::update() {
  eng::SoundCues& cues = world().slot<eng::SoundCues>();
  cues.muted = !sound.effects;
  cues.volume = static_cast<float>(sound.effectsVolume) / 100.0f;
  if (eng::AudioSource* a = audioSource.get()) a->volume = kMusicVolume * static_cast<float>(sound.musicVolume) / 100.0f;
  if (of(world()) == this) stats.played(world().deltaTime());
}

std::string Manager::counterText(int64_t value) const {
  if (!shortNumbers) return eng::formatGrouped(value);
  // a player who reads the texts in English reads the units in English too
  const eng::TextLanguage* language = world().findSlot<eng::TextLanguage>();
  return eng::formatShort(value, language && language->other ? eng::ShortUnits::English : eng::ShortUnits::Korean);
}

// Falls back to a search of the current world when the link is empty, and keeps what it finds in
// the link for the next call. The result is null when there is no world or no manager in it, so
// callers must check.
Manager* Manager::GetInstance() {
  if (!instance) {
    if (eng::World* w = eng::World::currentOrNull()) instance = w->findComponent<Manager>(false);
    if (!instance) {
      eng::log("null");
      return nullptr;
    }
  }
  return instance.get();
}

void Manager::bgmPlay(int i) {
  if (i < 0 || static_cast<size_t>(i) >= audioClips.size()) return;
  eng::AudioSource* src = audioSource.get();
  if (!src) return;
  // Asking for the track that is already set leaves it running instead of starting it again from
  // the beginning.
  if (src->clip == audioClips[static_cast<size_t>(i)]) return;
  // The mute is set before play(), so no sound slips out when music is off. The track is started
  // even so, which lets a later unmute be heard at once.
  src->mute = user.bgm != 0;
  src->clip = audioClips[static_cast<size_t>(i)];
  src->play();
}

namespace {
eng::Task loadGameScene(eng::World& w) {
  co_await eng::nextFrame();
  auto op = w.loadSceneAsync("Game");
  op->allowSceneActivation = false;
  co_await eng::activateWhenReady(op);
}
}  // namespace

void Manager::LoadScene() { startCoroutine(loadGameScene(world()), "Manager.LoadScene"); }

// --- the record ---

void Manager::CreateUserInfo() {
  user = userInfo{};
  if (auto* g = services(world()).games) {
    user.Id = g->playerId();
    user.userName = g->displayName();
  }
  SaveUserInfo();
  // the splash is a higher layer: reached through its operation, not its class
  if (auto* s = dynamic_cast<eng::Component*>(csSplash.entity())) {
    const bool ran = s->invoke("_Splash");
    assert(ran && "the splash controller offers _Splash");
    (void)ran;
  }
  if (auto* st = services(world()).store) {
    st->setString("id", user.Id);
    st->flush();
  }
}

void Manager::SaveUserInfo() {
  auto* st = services(world()).store;
  if (!st) return;
  // the text is made only for a store that keeps it
  if (st->keepsValues()) st->setString("json", userInfoToJson(user));
  st->flush();
  ++saves_;
}

void Manager::LoadUserInfo() {
  auto* st = services(world()).store;
  if (!st) return;
  const std::optional<std::string> text = st->getString("json");
  StoredRecordChoice c = chooseStoredRecord(text, st->previousString("json"));
  for (auto& n : c.notes) eng::log("record: " + n);
  if (c.from == 0) {
    user = std::move(*c.record);
    return;
  }
  if (text) {
    // An unreadable record is never thrown away: it stays under its own key.
    eng::log("record: the stored record cannot be read (" + c.newestProblem + "); kept as \"json.unreadable\"");
    st->setString("json.unreadable", *text);
  } else {
    eng::log("record: the store marks a record but holds no text under \"json\"");
  }
  if (c.from == 1) {
    eng::log("record: recovered the previous stored record");
    user = std::move(*c.record);
    SaveUserInfo();
    return;
  }
  eng::log("record: no readable record; starting a fresh one");
  user = userInfo{};
  if (auto* g = services(world()).games) {
    user.Id = g->playerId();
    user.userName = g->displayName();
  }
  SaveUserInfo();
}

// --- tables ---

std::string Manager::pathForDocumentsFile(std::string_view filename) const {
  const GameServices& s = services(world());
  return ::pathForDocumentsFile(s.platform, s.dataPath, s.persistentDataPath, filename, s.separator);
}

namespace {
// The text of table `name` a game would use now: the documents folder's file when it
// reads as a table, else the built-in one (parsed into `out` when given).
template <class Root>
TableInUse chooseTable(const GameServices& s, std::string_view name, bool log, Root* out) {
  const std::string file = "xml_" + std::string(name);
  std::string why;
  const std::string path = ::pathForDocumentsFile(s.platform, s.dataPath, s.persistentDataPath, file + ".xml", s.separator);
  if (auto text = readTableFile(path, &why)) {
    std::string err;
    if (auto t = parseTable<Root>(*text, &err)) {
      if (out) *out = std::move(*t);
      return {file, TableOrigin::Documents, std::move(*text)};
    }
    if (log) eng::log("table " + file + ".xml in the documents folder cannot be read (" + err + "); using the built-in one");
  } else if (why != "absent" && log) {
    eng::log("table " + file + ".xml in the documents folder " + why + "; using the built-in one");
  }
  const auto builtin = builtin_tables::find(file);
  std::string err = "missing";
  if (builtin)
    if (auto t = parseTable<Root>(*builtin, &err)) {
      if (out) *out = std::move(*t);
      return {file, TableOrigin::BuiltIn, std::string(*builtin)};
    }
  throw std::runtime_error("the built-in balance table " + file + " cannot be read: " + err);
}
}  // namespace

void Manager::Loadxml() {
  const GameServices& s = services(world());
  tableOrigins.fill(TableOrigin::None);
  tableOrigins[0] = chooseTable(s, "reinforce", true, &UserReinforce).origin;
  tableOrigins[1] = chooseTable(s, "dimention", true, &UserDimention).origin;
  tableOrigins[2] = chooseTable(s, "boss", true, &UserBoss).origin;
  tableOrigins[3] = chooseTable(s, "pat", true, &UserPat).origin;
  tableOrigins[4] = chooseTable(s, "monster", true, &UserMonster).origin;
}

std::array<TableInUse, 5> tablesInUse(eng::World& w) {
  const GameServices& s = services(w);
  return {chooseTable<userReinforce>(s, "reinforce", false, nullptr), chooseTable<userDimention>(s, "dimention", false, nullptr),
          chooseTable<userBoss>(s, "boss", false, nullptr), chooseTable<userPat>(s, "pat", false, nullptr),
          chooseTable<userMonster>(s, "monster", false, nullptr)};
}

TableOrigin Manager::tableOrigin(std::string_view f) const {
  static constexpr std::array<std::string_view, 5> names{"UserReinforce", "UserDimention", "UserBoss", "UserPat",
                                                          "UserMonster"};
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == f) return tableOrigins[i];
  return TableOrigin::None;
}

// --- achievements ---

int64_t achievementCounter(const userInfo& u, int n) {
  switch (n) {
    case 1: return u.tPlanet1;
    case 3: case 8: case 11: case 18: return u.gold;
    case 4: case 14: return u.cTouch;
    case 5: return u._dim;
    case 6: return u.tPlanet2;
    case 9: return u.tPlanet3;
    case 13: return u.tPlanet4;
    case 16: return u.tPlanet5;
    case 2: case 7: case 10: case 12: case 15: case 17: case 19: return u.bossCount;
    default: return 0;
  }
}

std::array<int32_t, 19> defaultAchievementThresholds() {
  // Entry n - 1 belongs to achievement n, so the seventh value, 5, is the boss count for
  // achievement 7. Values must fit 32 bits; the largest, 2000000000, does.
  return {100,  1, 10000,  100,      1,  100, 5,  1000000, 100, 10, 100000000, 15, 100, 10000, 20, 100, 25,
          2000000000, 30};
}

// The comparison uses the manager's own thresholds, which start at zero. They must be filled
// before the first check, as a counter of 0 already meets a threshold of 0.
void Manager::achievement(int n) {
  if (n < 1 || n > 20) return;
  auto& a = user.achievements;
  // An earned achievement stays earned, even if its counter, such as gold, falls again later.
  if (a[static_cast<size_t>(n - 1)] == 1) return;
  // Achievement 20 has no counter: it is earned once the other nineteen are. Its own entry is not
  // 1 at this point, so a count of 19 can only come from entries 0 to 18.
  if (n == 20) {
    int count = 0;
    for (auto v : a)
      if (v == 1) ++count;
    if (count == 19) a[19] = 1;
    return;
  }
  if (achievementCounter(user, n) >= achievements[static_cast<size_t>(n - 1)]) a[static_cast<size_t>(n - 1)] = 1;
}

void Manager::achievement1() { achievement(1); }
void Manager::achievement2() { achievement(2); }
void Manager::achievement3() { achievement(3); }
void Manager::achievement4() { achievement(4); }
void Manager::achievement5() { achievement(5); }
void Manager::achievement6() { achievement(6); }
void Manager::achievement7() { achievement(7); }
void Manager::achievement8() { achievement(8); }
void Manager::achievement9() { achievement(9); }
void Manager::achievement10() { achievement(10); }
void Manager::achievement11() { achievement(11); }
void Manager::achievement12() { achievement(12); }
void Manager::achievement13() { achievement(13); }
void Manager::achievement14() { achievement(14); }
void Manager::achievement15() { achievement(15); }
void Manager::achievement16() { achievement(16); }
void Manager::achievement17() { achievement(17); }
void Manager::achievement18() { achievement(18); }
void Manager::achievement19() { achievement(19); }
void Manager::achievement20() { achievement(20); }

void Manager::leaderboard01() {
  if (auto* g = services(world()).games) g->reportScore(services(world()).settings.leaderboardBosses, user.bossCount, [](bool) {});
}

void Manager::leaderboard02() {
  if (auto* g = services(world()).games) g->reportScore(services(world()).settings.leaderboardStage, user._stageCount, [](bool) {});
}
