// The cloud copy of the record: the manager's upload and download through the games
// service's saved games, each ending at whichever play-scene controller is live, and
// the scenario switches that make the service fail on purpose.
#include <bit>
#include <ctime>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "core/Manager.h"
#include "core/Nrbf.h"
#include "core/Services.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "platform/GamesService.h"
#include "platform/GamesServiceSwitches.h"

namespace {

using plat::SavedGameStatus;

// The controller behind a link, as the component it is. The links' classes are only
// declared here; the controllers bind "SaveCom" and "Fail" as operations, so no
// controller header is needed.
template <class C>
eng::Component* liveController(const eng::Ref<C>& link) {
  return dynamic_cast<eng::Component*>(link.entity());
}

// Tells each live play-scene controller how the exchange ended.
void tellControllers(const Manager& m, std::string_view op) {
  if (eng::Component* c = liveController(m.csGame)) c->invoke(op);
  if (eng::Component* c = liveController(m.csStage)) c->invoke(op);
}

void fail(const Manager& m, const std::string& why) {
  eng::log("cloud: " + why);
  tellControllers(m, "Fail");
}

plat::SavedGames* savedGames(eng::World& w) {
  plat::GamesService* g = services(w).games;
  return g != nullptr ? g->savedGames() : nullptr;
}

std::tm localNow() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// The time elapsed since local midnight.
std::chrono::milliseconds localTimeOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
  return std::chrono::hours(tm.tm_hour) + std::chrono::minutes(tm.tm_min) + std::chrono::seconds(tm.tm_sec) + ms;
}

// "2024-01-05 23:00:41": the local date and time.
std::string localDateTime() {
  const std::tm tm = localNow();
  char buf[32] = {};
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string statusText(SavedGameStatus s) { return std::string(plat::savedGameStatusName(s)); }

}  // namespace

bool Manager::bindCloudOps() {
  bindOp("CloudSave", [this](std::string_view) { CloudSave(); });
  bindOp("CloudLoad", [this](std::string_view) { CloudLoad(); });
  return true;
}

// The calling scene has already put up its busy overlay: without a signed-in player no
// answer would ever take it down, so the failure notice does.
void Manager::CloudSave() {
  plat::GamesService* g = services(world()).games;
  if (g == nullptr || !g->signedIn()) {
    fail(*this, "save asked for while nobody is signed in");
    return;
  }
  OpenSavedGame(g->playerId(), true);
}

void Manager::CloudLoad() {
  plat::GamesService* g = services(world()).games;
  if (g == nullptr || !g->signedIn()) {
    fail(*this, "load asked for while nobody is signed in");
    return;
  }
  OpenSavedGame(g->playerId(), false);
}

void Manager::OpenSavedGame(std::string filename, bool bSave) {
  plat::SavedGames* sg = savedGames(world());
  if (sg == nullptr) {
    fail(*this, "the games service keeps no saved games");
    return;
  }
  // Answers arrive on the frame thread later; a manager gone by then hears nothing.
  eng::Ref<Manager> self(this);
  sg->open(std::move(filename), [self, bSave](SavedGameStatus status, plat::SavedGameInfo game) {
    Manager* m = self.get();
    if (m == nullptr) return;
    if (bSave) {
      m->OnSavedGameOpenedToSave(status, std::move(game));
    } else {
      m->OnSavedGameOpenedToRead(status, std::move(game));
    }
  });
}

void Manager::OnSavedGameOpenedToSave(SavedGameStatus status, plat::SavedGameInfo game) {
  if (status != SavedGameStatus::Success) {
    fail(*this, "the saved game cannot be opened to save (" + statusText(status) + ")");
    return;
  }
  // Encoded now, so that changes made while the open was pending go along.
  SaveGame(std::move(game), userInfoToNrbf(user, services(world()).settings.nrbfLibraryName), localTimeOfDay());
}

void Manager::SaveGame(plat::SavedGameInfo game, std::vector<uint8_t> savedData,
                       std::chrono::milliseconds totalPlaytime) {
  plat::SavedGames* sg = savedGames(world());
  if (sg == nullptr) {
    fail(*this, "the games service keeps no saved games");
    return;
  }
  eng::Ref<Manager> self(this);
  plat::SavedGameInfo opened = game;
  sg->commit(game, std::move(savedData), totalPlaytime, "Saved game at " + localDateTime(),
             [self, opened = std::move(opened)](SavedGameStatus status) {
               if (Manager* m = self.get()) m->OnSavedGameWritten(status, opened);
             });
}

void Manager::OnSavedGameWritten(SavedGameStatus status, plat::SavedGameInfo game) {
  if (status != SavedGameStatus::Success) {
    fail(*this, "the saved game " + game.name + " cannot be written (" + statusText(status) + ")");
    return;
  }
  tellControllers(*this, "SaveCom");
}

void Manager::OnSavedGameOpenedToRead(SavedGameStatus status, plat::SavedGameInfo game) {
  if (status != SavedGameStatus::Success) {
    fail(*this, "the saved game cannot be opened to load (" + statusText(status) + ")");
    return;
  }
  LoadGameData(std::move(game));
}

void Manager::LoadGameData(plat::SavedGameInfo game) {
  plat::SavedGames* sg = savedGames(world());
  if (sg == nullptr) {
    fail(*this, "the games service keeps no saved games");
    return;
  }
  eng::Ref<Manager> self(this);
  sg->read(game, [self](SavedGameStatus status, std::vector<std::uint8_t> data) {
    if (Manager* m = self.get()) m->OnSavedGameDataRead(status, std::move(data));
  });
}

void Manager::OnSavedGameDataRead(SavedGameStatus status, std::vector<uint8_t> data) {
  if (status != SavedGameStatus::Success) {
    fail(*this, "the saved game cannot be read (" + statusText(status) + ")");
    return;
  }
  // Outside bytes: a game never written, or one some other program wrote, leaves the
  // live record and the store as they are.
  NrbfParse parsed = parseUserInfoNrbf(data);
  for (const std::string& n : parsed.notes) eng::log("cloud record: " + n);
  if (!parsed.record) {
    fail(*this, data.empty() ? std::string("the saved game holds no record yet")
                             : "the saved game holds no readable record (" + parsed.error + ")");
    return;
  }
  user = std::move(*parsed.record);
  // the loaded music switch holds at once, whatever track plays on
  if (eng::AudioSource* src = audioSource.get()) src->mute = user.bgm != 0;
  SaveUserInfo();
  LoadScene();
}

void registerCloudProbes(eng::Probes& probes) {
  probes.addWriter("service:cloud", [](eng::World& w, const std::string&, const std::string& arg) {
    plat::GamesServiceSwitches* switches = w.slot<plat::ServiceSwitches>().games;
    if (switches == nullptr) return false;
    plat::SavedGameFailures& cloud = switches->savedGameFailures();
    if (arg == "ok") {
      cloud.injectFailure(std::nullopt);
    } else if (arg == "fail-open") {
      cloud.injectFailure(plat::SavedGameStep::Open);
    } else if (arg == "fail-commit") {
      cloud.injectFailure(plat::SavedGameStep::Commit);
    } else if (arg == "fail-read") {
      cloud.injectFailure(plat::SavedGameStep::Read);
    } else {
      return false;
    }
    return true;
  });
}
