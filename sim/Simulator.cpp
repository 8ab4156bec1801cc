// The simulator's loop: the bot's decisions every tenth of a second of game time,
// carried out through the scenario commands a script would use (buttons, operations),
// and the milestones read from the record between them.
#include "sim/Simulator.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <system_error>

#include "combat/Damage.h"
#include "combat/Tuning.h"
#include "core/Manager.h"
#include "core/Tables.h"
#include "core/UserInfo.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "headless/Scenario.h"
#include "host/GameHost.h"
#include "platform/AppExit.h"
#include "collection/CsAuraPanel.h"
#include "stage/CsStageManager.h"
#include "stage/CsStageMonster.h"
#include "stage/StageRules.h"

namespace sim {

// Splits at the first colon and needs both a known kind and a number in range: "boss:30" gives
// Boss with 30, while "boss:31", "boss:" and "30" give nothing. A stop by hours has no text form
// here.
std::optional<Until> parseUntil(const std::string& text) {
  if (text == "ending") return Until{Until::Kind::Ending, 0};
  const auto colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string kind = text.substr(0, colon);
  const auto n = eng::parseInt64(std::string_view(text).substr(colon + 1));
  if (!n) return std::nullopt;
  if (kind == "boss" && *n >= 1 && *n <= 30) return Until{Until::Kind::Boss, *n};
  if (kind == "stage" && *n >= 1 && *n <= stage::kShownStages) return Until{Until::Kind::Stage, *n};
  return std::nullopt;
}

namespace {

// Game seconds between rows of the trajectory. Milestones don't wait for it: they are looked for
// after each step.
constexpr double kSampleSeconds = 60.0;

// The first frames of a new player: the splash, the tutorial taken as read, the
// three intro pages, the field.
constexpr const char* kPrelude[] = {
    "wait 0.1",          "set record.tutorial 4",  "wait 1.3", "click introPages[0]",
    "click introPages[1]", "click introPages[2]", "wait-until scene == Game 3", "wait 0.1",
};

class Game {
 public:
  // Without a data directory in the options the game gets a temporary one of its own, named by
  // process id and a counter, so that several games, in one process or in many, don't share a
  // record.
  Game(const Options& o, std::ostream& quiet) : options_(o), quiet_(quiet) {
    static std::atomic<int> counter{0};
    if (o.dataDir) {
      dir_ = *o.dataDir;
    } else {
      dir_ = std::filesystem::temp_directory_path() /
             ("pi-sim-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
      // A directory left under the same name by an earlier process would otherwise be found by
      // this new game.
      std::filesystem::remove_all(dir_);
      ownDir_ = true;
    }
    HostOptions h;
    h.dataDir = dir_;
    h.seed = o.seed;
    h.nullStore = true;
    h.fakeGames = true;
    h.logFile = false;
    host_ = std::make_unique<GameHost>(h);
  }
  // The runner was built on the host, so it goes first, and the host goes before its directory is
  // removed. The error code form keeps a failed removal from throwing out of the destructor. A
  // directory named by the caller stays.
  ~Game() {
    runner_.reset();
    host_.reset();
    if (ownDir_) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Must succeed before `step` is called, as the runner doesn't exist until here. On failure
  // `error` says why, and the game is not to be stepped.
  bool start(std::string& error) {
    if (!host_->ok()) {
      error = host_->error();
      return false;
    }
    host_->boot();
    runner_ = std::make_unique<scenario::Runner>(*host_, options_.fps, quiet_, errors_);
    tenth_ = scenario::parseLine(kTenth, options_.fps, nullptr);
    for (const char* l : kPrelude)
      if (!line(l)) {
        error = "the first frames did not reach the field: " + errors_.str();
        return false;
      }
    return true;
  }

  // One decision, then a tenth of a second of play.
  bool step() {
    // Game time may move by more than the tenth: decisions that change scene, wear an aura or
    // watch a video run waits of their own.
    decide();
    // With tracing on, the wait goes through `line` as text so that it is printed too; the same
    // path serves if the line could not be parsed beforehand.
    if (trace_ || !tenth_) return line(kTenth);
    return runner_->runLine(*tenth_, ++lines_) == scenario::Exit::Ok;
  }

  const userInfo& user() {
    auto scope = host_->enter();
    return Manager::instance.get()->user;
  }
  // Callers ask again for each decision or sample instead of keeping the reference. What they hold
  // meanwhile is the live record, so a command run in between shows through it.
  const Manager& manager() {
    auto scope = host_->enter();
    return *Manager::instance.get();
  }
  std::string scene() { return host_->world().sceneName(); }
  double seconds() { return host_->world().time(); }
  std::string errors() const { return errors_.str(); }

 private:
  // Runs one scenario line and counts it, so the runner gets a rising line number. The trace shows
  // the game time before the line runs.
  bool line(const std::string& text) {
    if (trace_) std::fprintf(stderr, "%.2f %s\n", seconds(), text.c_str());
    return runner_->runLine(text, ++lines_) == scenario::Exit::Ok;
  }
  // The first active object of that name, as the world's own search finds it. The
  // objects of each name the bot asks about are kept until the world makes another
  // object (scenes and pools are built now and then, not every frame).
  eng::GameObject* find(const char* name) {
    // The caller must have entered the host already, as `active` and `interactable` do.
    eng::World& w = host_->world();
    auto at = named_.find(std::string_view(name));
    if (at == named_.end()) at = named_.emplace(name, Named{}).first;
    Named& n = at->second;
    // The world is compared as well as its count, since another world could have made the same
    // number of objects. An entry just added has a null world and so is always filled here.
    if (n.world != &w || n.created != w.objectsCreated()) {
      n.world = &w;
      n.created = w.objectsCreated();
      n.objects.clear();
      for (eng::GameObject* o : w.findAll(name, true)) n.objects.emplace_back(o);
    }
    // Activity is tested at each call and not stored, because an object can be switched on or off
    // without a new one being made, which is all that refreshes the list.
    for (const eng::Ref<eng::GameObject>& r : n.objects)
      if (eng::GameObject* o = r.get(); o && !o->destroyed() && o->activeInHierarchy()) return o;
    return nullptr;
  }
  bool active(const char* name) {
    auto scope = host_->enter();
    return find(name) != nullptr;
  }
  // False as well when there is no such active object or it has no button, so the decisions can
  // ask about things the current scene lacks.
  bool interactable(const char* name) {
    auto scope = host_->enter();
    eng::GameObject* o = find(name);
    auto* b = o ? o->getComponent<eng::Button>() : nullptr;
    return b && b->interactable && b->isActiveAndEnabled();
  }
  // Fire held from the first decision in each scene the bot enters.
  void holdFire() {
    const int id = host_->world().sceneId();
    // One press per scene id. The id is stored only after the button was found, so a scene whose
    // button is not active yet is tried again at the next decision. After a release on the way out
    // it isn't pressed again in the same scene.
    if (firingScene_ == id || options_.policy.fire != Fire::Hold) return;
    if (!active("fireButton")) return;
    line("down fireButton");
    firingScene_ = id;
  }
  // Moves the held press from one upgrade to another, releasing the old before pressing the new.
  // The tables are indexed by the value of `Buy`: Attack is 1, CritDamage 2, CritChance 3. None
  // (0) and Dimension (4) have no press, so passing None just releases. Reordering the enum would
  // break both tables and the range tests.
  void holdBuy(Buy b) {
    static constexpr const char* kDown[] = {"", "reinforce_incPressDown", "reinforce_proPressDown", "reinforce_perPressDown"};
    static constexpr const char* kUp[] = {"", "reinforce_incPressUp", "reinforce_proPressUp", "reinforce_perPressUp"};
    // An unchanged choice sends nothing: the press simply lasts over the following decisions.
    if (b == held_) return;
    if (held_ >= Buy::Attack && held_ <= Buy::CritChance) line(std::string("call ") + kUp[static_cast<int>(held_)]);
    if (b >= Buy::Attack && b <= Buy::CritChance) line(std::string("call ") + kDown[static_cast<int>(b)]);
    held_ = b;
  }

  // The content numbers the bot's rules read that no table holds: the relics'
  // powers, the aura thresholds and the rebirth's price, from the tuning the scenes
  // are built with.
  struct SceneValues {
    std::array<int32_t, tuning::kRelics> relicPowers = tuning::kRelicPowers;
    std::array<int32_t, tuning::kAuras> auraKills = tuning::kAuraKills;
    int64_t rebirthGold = tuning::kRebirthGold;
  };
  static const SceneValues& sceneValues() {
    static const SceneValues v;
    return v;
  }
  StageTables stageTables(const Manager& m) const {
    return {m.UserReinforce, m.UserPat, m.UserMonster, sceneValues().relicPowers};
  }

  // The strongest aura unlocked, worn through the aura panel.
  void wearAura(const userInfo& u) {
    if (!options_.policy.aura) return;
    const int32_t best = strongestAura(u, sceneValues().auraKills);
    // Only ever moves up. With nothing unlocked `best` is 0, which also ends here, so the index
    // `best - 1` below can't be negative: aura 3 is slidersButton[2].
    if (best <= u.putAura) return;
    // The lines below let a second of game time pass, and a purchase should not stay pressed
    // through it.
    holdBuy(Buy::None);
    line("call AuraOpen");
    line("wait 0.5");
    line("click slidersButton[" + std::to_string(best - 1) + "]");
    line("call AuraClose");
    line("wait 0.5");
  }

  // Videos: a stone video every half hour. The buffs the other two videos name are in
  // force all the time, so those add nothing and are left alone.
  void watchVideos(double now) {
    // `lastStoneVideo_` starts far in the past, so the first video is due at once.
    if (!options_.policy.videos || now - lastStoneVideo_ < kStoneVideoSeconds) return;
    if (active("adsloading") || !interactable("AdsButtons[2]")) return;
    holdBuy(Buy::None);
    // The service's answers are set up before the click that asks for the video.
    line("service placement ready");
    line("service video finish");
    line("click AdsButtons[2]");
    line("wait-until active(adsloading) == false 30");
    // `now` was taken before the waits, so the half hour runs from the start of one video to the
    // start of the next.
    lastStoneVideo_ = now;
  }

  void decide() {
    const std::string s = scene();
    if (host_->world().sceneId() != decidedScene_) {
      decidedScene_ = host_->world().sceneId();
      purchase_.forget();
      rebirth_.forget();
    }
    const Manager& m = manager();
    const userInfo& u = m.user;
    const double shots = shotsPerSecond(options_.policy);
    if (s == "Game") {
      holdFire();
      watchVideos(seconds());
      wearAura(u);
      if (u.bossCount >= 30) {
        // farming for the stage: back to it once the monster it stopped at falls, or
        // with the gold of a rebirth that pays
        const StageTables st = stageTables(m);
        const bool stuck = !stageWinnable(u, st, shots);
        const int64_t rebirth = sceneValues().rebirthGold;
        const bool saving = stuck && rebirth_(u, st, rebirth);
        if (interactable("dButton") && (!stuck || (saving && u.gold >= rebirth))) {
          holdBuy(Buy::None);
          line("click dButton");
          line("wait-until scene == Stage 5");
          return;
        }
        if (saving) {
          holdBuy(Buy::None);
          return;
        }
      } else if (interactable("bossRoom") && bossWinnable(u, m.UserReinforce, m.UserBoss)) {
        holdBuy(Buy::None);
        line("click bossRoom");
        line("wait-until scene == Boss 5");
        return;
      }
      const Choice c = purchase_(u, m.UserReinforce, m.UserDimention);
      if (c.what == Buy::Dimension) {
        holdBuy(Buy::None);
        if (c.affordable) line("call dimention");
        return;
      }
      holdBuy(c.affordable ? c.what : Buy::None);
      return;
    }
    held_ = Buy::None;  // the field's buttons are gone with it
    if (s == "Boss") {
      holdFire();
      if (active("CelarPanel")) {
        line("up fireButton");
        line("click clearButton");
        line("wait-until scene == Game 5");
      } else if (active("failPanel")) {
        line("up fireButton");
        line("click failButton");
        line("wait-until scene == Game 5");
      }
      return;
    }
    if (s == "Stage") {
      if (active("openingObject")) {
        line("click openingObject");
        return;
      }
      if (interactable("endButton")) {
        line("up fireButton");
        line("click endButton");
        line("wait-until scene == Game 10");
        return;
      }
      holdFire();
      watchVideos(seconds());
      buyPets(m);
      // the time spent on the monster in front of the bot
      const int sceneId = host_->world().sceneId();
      if (u._stageCount != fightStage_ || sceneId != fightScene_) {
        fightStage_ = u._stageCount;
        fightScene_ = sceneId;
        fightSince_ = seconds();
      }
      if (u._stageCount >= stage::kLadderCleared) return;
      const StageTables st = stageTables(m);
      const bool stuck = !stageWinnable(u, st, shots) || seconds() - fightSince_ > kStageGiveUpSeconds;
      if (!stuck) return;
      const int64_t rebirth = sceneValues().rebirthGold;
      if (u.gold >= rebirth && interactable("ReinButton") && rebirth_(u, st, rebirth)) {
        line("call Rein");
        line("wait-until active(aloading) == false 5");
        ++rebirths_;
        return;
      }
      if (interactable("dButton")) {
        line("up fireButton");
        line("click dButton");
        line("wait-until scene == Game 5");
      }
    }
  }

  // Every pet level the currency pays, the cheaper pet of the stones first.
  void buyPets(const Manager& m) {
    // Each round buys one level and then reads the levels and currencies afresh through the live
    // record. The bound keeps one decision finite; what is left over is bought at the next.
    for (int round = 0; round < kPetBuysPerDecision; ++round) {
      const userInfo& u = m.user;
      // the first pet has a currency of its own and goes first; of the two that
      // share the stones, the cheaper
      int best = 0;
      int64_t cheapest = 0;
      // The loop stops as soon as pet 1 can be paid, so its cost is never compared with prices in
      // stones. Otherwise pet 2 at 40 and pet 3 at 30 give pet 3, and equal costs give pet 2.
      for (int pet = 1; pet <= 3 && best != 1; ++pet) {
        const int64_t level = pet == 1 ? u._pat1 : pet == 2 ? u._pat2 : u._pat3;
        const int64_t money = pet == 1 ? u.skin : u.stone;
        const stage::PetState slot = stage::petState(pet, level, m.UserPat, money);
        if (!slot.affordable || slot.maxed) continue;
        if (best == 0 || slot.cost < cheapest) {
          best = pet;
          cheapest = slot.cost;
        }
      }
      if (best == 0) return;
      line("call Pat" + std::to_string(best) + "_Buy");
    }
  }

 public:
  [[nodiscard]] int rebirths() const noexcept { return rebirths_; }
  [[nodiscard]] double stageHit() {
    const Manager& m = manager();
    return expectedStageHit(m.user, stageTables(m));
  }
  [[nodiscard]] std::span<const int32_t> auraThresholds() const noexcept { return sceneValues().auraKills; }

 private:
  static constexpr int kPetBuysPerDecision = 50;
  static constexpr double kStoneVideoSeconds = 1800.0;

  // Kept by reference, like `quiet_`: both must outlive the game.
  const Options& options_;
  std::ostream& quiet_;
  std::ostringstream errors_;
  std::filesystem::path dir_;
  bool ownDir_ = false;
  std::unique_ptr<GameHost> host_;
  std::unique_ptr<scenario::Runner> runner_;
  int lines_ = 0;
  int firingScene_ = -1;
  Buy held_ = Buy::None;
  int64_t fightStage_ = -1;
  int fightScene_ = -1;
  double fightSince_ = 0;
  double lastStoneVideo_ = -1e9;
  // Counts the rebirths this bot asked for in this run; it is not read from the record.
  int rebirths_ = 0;
  PurchaseMemo purchase_;
  RebirthMemo rebirth_;
  int decidedScene_ = -1;
  // the line run after every decision, parsed once
  static constexpr const char* kTenth = "wait 0.1";
  std::optional<scenario::Line> tenth_;
  struct Named {
    // Only compared, never followed, so it may point to a world that is gone.
    const eng::World* world = nullptr;
    uint64_t created = 0;
    // References that can come back empty, which `find` checks for before using the object.
    std::vector<eng::Ref<eng::GameObject>> objects;  // in creation order
  };
  // The transparent comparison lets `find` look up a name without building a string each time.
  std::map<std::string, Named, std::less<>> named_;
  const bool trace_ = std::getenv("PI_SIM_TRACE") != nullptr;
};

// Copies everything out of the live record, so a sample keeps its values while the game plays on.
Sample sampleOf(Game& g) {
  const Manager& m = g.manager();
  const userInfo& u = m.user;
  Sample s;
  s.seconds = g.seconds();
  s.gold = u.gold;
  s.skin = u.skin;
  s.stone = u.stone;
  s.hit = expectedHit(u, m.UserReinforce);
  s.stageHit = g.stageHit();
  s.inc = u._inc;
  s.pro = u._pro;
  s.per = u._per;
  s.dim = u._dim;
  s.bosses = u.bossCount;
  s.stage = u._stageCount;
  s.achievements = static_cast<int32_t>(combat::achievedSum(u));
  s.pat1 = u._pat1;
  s.pat2 = u._pat2;
  s.pat3 = u._pat3;
  s.relics = u.Relic;
  s.aura = u.putAura;
  s.rebirths = g.rebirths();
  // The order matters: `Milestones` sets kills[k] against the threshold of aura k + 1.
  s.kills = {u.tPlanet1, u.tPlanet2, u.tPlanet3, u.tPlanet4, u.tPlanet5};
  s.scene = g.scene();
  return s;
}

// The milestones passed since the last sample.
class Milestones {
 public:
  // Keeps only a view of the thresholds, which must outlive it.
  explicit Milestones(std::span<const int32_t> auraKills) : auraKills_(auraKills) {}
  // Expects samples in the order of time. Each counter only moves forward, so a milestone is
  // reported once even if a rebirth sets the stage count back. Several passed between two samples
  // all get the later sample's time.
  void see(const Sample& s, std::vector<Milestone>& out) {
    for (; bosses_ < s.bosses; ++bosses_) out.push_back({"boss " + std::to_string(bosses_ + 1), s.seconds});
    // the record counts stages cleared; stage N is reached once N - 1 are
    while (nextStage_ <= stage::kShownStages && s.stage >= nextStage_ - 1 && s.bosses >= 30) {
      // For example, "stage 100" is written at 99 stages cleared. The thirty bosses are asked for
      // as well, or "stage 1" would count for a new player with none cleared.
      out.push_back({"stage " + std::to_string(nextStage_), s.seconds});
      // stages 1, 100, 200 ... 1000 and the last, 1001
      nextStage_ = nextStage_ == 1 ? 100 : nextStage_ < 1000 ? nextStage_ + 100 : nextStage_ + 1;
    }
    // an aura is unlocked by kills of its own kind, so they come in any order
    for (size_t k = 0; k < auras_.size() && k < auraKills_.size(); ++k)
      if (!auras_[k] && s.kills[k] >= auraKills_[k]) {
        auras_[k] = true;
        out.push_back({"aura " + std::to_string(k + 1), s.seconds});
      }
    // Only the first rebirth is a milestone; later ones show in the trajectory's count.
    if (rebirths_ == 0 && s.rebirths > 0) out.push_back({"rebirth 1", s.seconds});
    rebirths_ = s.rebirths;
    for (; achievements_ < s.achievements; ++achievements_)
      out.push_back({"achievement " + std::to_string(achievements_ + 1), s.seconds});
    if (!ended_ && s.stage >= stage::kLadderCleared) {
      ended_ = true;
      out.push_back({"ending", s.seconds});
    }
  }
  [[nodiscard]] bool ended() const noexcept { return ended_; }

 private:
  std::span<const int32_t> auraKills_;
  int32_t bosses_ = 0;
  int32_t achievements_ = 0;
  std::array<bool, CsAuraPanel::kAuras> auras_{};
  int32_t rebirths_ = 0;
  int64_t nextStage_ = 1;
  bool ended_ = false;
};

// Whether the stop asked for has come. Hours never stops here, as the time limit in `simulate`
// ends such a run. For a stage the count is of those cleared, so stage:100 is reached at 99, and
// the bosses keep stage:1 from holding at the very start.
bool reached(const Until& u, const Sample& s, bool ended) {
  switch (u.kind) {
    case Until::Kind::Hours: return false;
    case Until::Kind::Boss: return s.bosses >= u.n;
    case Until::Kind::Stage: return s.bosses >= 30 && s.stage + 1 >= u.n;
    case Until::Kind::Ending: return ended;
  }
  return false;
}

// Hours, minutes and seconds, with the fraction cut off and the hours not wrapped into days:
// 3725.9 gives 1:02:05.
std::string clockText(double seconds) {
  const auto total = static_cast<int64_t>(seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
  return buf;
}

}  // namespace

Result simulate(const Options& o) {
  Result r;
  const auto t0 = std::chrono::steady_clock::now();
  std::ostringstream quiet;
  Game g(o, quiet);
  if (!g.start(r.error)) {
    if (plat::quitRequested()) {
      r.error.clear();
      r.endedBySignal = true;
    }
    return r;
  }
  Milestones seen(g.auraThresholds());
  const double limit = o.hours * 3600.0;
  double nextSample = 0;
  while (true) {
    const Sample s = sampleOf(g);
    seen.see(s, r.milestones);
    if (s.seconds >= nextSample) {
      r.trajectory.push_back(s);
      nextSample += kSampleSeconds;
    }
    r.gameSeconds = s.seconds;
    if (reached(o.until, s, seen.ended())) {
      r.reached = true;
      break;
    }
    if (s.seconds >= limit) {
      r.reached = o.until.kind == Until::Kind::Hours;
      break;
    }
    // between two tenths of a second: what was played so far is still the result
    if (plat::quitRequested()) {
      r.endedBySignal = true;
      break;
    }
    if (!g.step()) {
      if (plat::quitRequested()) {
        r.endedBySignal = true;
        break;
      }
      r.error = "the bot's command failed: " + g.errors();
      break;
    }
  }
  if (r.trajectory.empty() || r.trajectory.back().seconds < r.gameSeconds) r.trajectory.push_back(sampleOf(g));
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return r;
}

// The names must be spelled exactly as `Milestones` writes them, because `windowProblems` matches
// them as text.
const std::vector<Window>& pacingWindows() {
  static const std::vector<Window> w{
      {"boss 1", 60.0, 600.0, "within minutes (1 to 10)"},
      {"boss 30", 10 * 3600.0, 100 * 3600.0, "within tens of hours (10 to 100)"},
      {"ending", 100 * 3600.0, 1000 * 3600.0, "within hundreds of hours (100 to 1000)"},
  };
  return w;
}

// A window includes its start and excludes its end: "boss 1" at 60 s is kept, at 600 s it is a
// problem. For a milestone not reached, a run of 50 hours without "boss 30" says nothing, while
// one of 100 hours reports it.
std::vector<std::string> windowProblems(const Result& r, const std::vector<Window>& windows) {
  std::vector<std::string> out;
  for (const Window& w : windows) {
    const Milestone* m = nullptr;
    for (const Milestone& x : r.milestones)
      if (x.name == w.milestone) {
        m = &x;
        break;
      }
    if (!m) {
      // a run that stopped before the window closed cannot tell
      if (r.gameSeconds >= w.toSeconds)
        out.push_back(w.milestone + ": not reached in " + clockText(r.gameSeconds) + " of play; promised " + w.promise);
      continue;
    }
    if (m->seconds < w.fromSeconds || m->seconds >= w.toSeconds)
      out.push_back(w.milestone + ": at " + clockText(m->seconds) + ", promised " + w.promise);
  }
  return out;
}

void printMilestones(const Result& r, std::ostream& out) {
  out << "milestone            game time\n";
  for (const Milestone& m : r.milestones) {
    std::string name = m.name;
    // Pads short names and cuts long ones to 20 characters, so the times line up.
    name.resize(20, ' ');
    out << name << " " << clockText(m.seconds) << "\n";
  }
  out << "played " << clockText(r.gameSeconds) << " of game time in " << r.wallSeconds << " s ("
      << (r.wallSeconds > 0 ? r.gameSeconds / r.wallSeconds : 0.0) << "x real time)"
      << (r.reached ? "" : "; the stop asked for was not reached") << "\n";
}

// The header and the row below list the same fields in the same order by hand; a new column has to
// go into both at the same place.
void writeCsv(const Result& r, std::ostream& out) {
  out << "seconds,scene,gold,skin,stone,expected_hit,inc,pro,per,dim,bosses,stage,achievements,"
         "stage_hit,pat1,pat2,pat3,relics,aura,rebirths\n";
  for (const Sample& s : r.trajectory)
    out << s.seconds << ',' << s.scene << ',' << s.gold << ',' << s.skin << ',' << s.stone << ',' << s.hit << ','
        << s.inc << ',' << s.pro << ',' << s.per << ',' << s.dim << ',' << s.bosses << ',' << s.stage << ','
        << s.achievements << ',' << s.stageHit << ',' << s.pat1 << ',' << s.pat2 << ',' << s.pat3 << ',' << s.relics
        << ',' << s.aura << ',' << s.rebirths << '\n';
}

int simulateMain(int argc, char** argv, int first, std::ostream& out, std::ostream& err) {
  Options o;
  bool hoursGiven = false, untilGiven = false, checkWindows = false;
  // every option but the switch takes a value: a step reads a pair
  for (int i = first; i < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--check-windows") {
      checkWindows = true;
      --i;
      continue;
    }
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    auto need = [&]() -> bool {
      if (!v) err << "planet-idle --simulate: " << a << " needs a value\n";
      return v != nullptr;
    };
    if (a == "--until") {
      if (!need()) return 2;
      auto u = parseUntil(v);
      if (!u) {
        err << "planet-idle --simulate: --until takes boss:K (1..30), stage:N (1..1001) or ending, not " << v << "\n";
        return 2;
      }
      o.until = *u;
      untilGiven = true;
    } else if (a == "--hours") {
      if (!need()) return 2;
      char* end = nullptr;
      o.hours = std::strtod(v, &end);
      if (!end || *end || !(o.hours > 0) || o.hours > 100000) {
        err << "planet-idle --simulate: --hours takes a number of hours above 0\n";
        return 2;
      }
      hoursGiven = true;
    } else if (a == "--policy") {
      if (!need()) return 2;
      if (!policyNamed(v, o.policy)) {
        err << "planet-idle --simulate: no policy named " << v << " (hold or auto, then +no-aura, +videos)\n";
        return 2;
      }
    } else if (a == "--csv") {
      if (!need()) return 2;
      o.csv = v;
    } else if (a == "--seed") {
      if (!need()) return 2;
      const auto n = eng::parseInt64(v);
      if (!n || *n < 0) {
        err << "planet-idle --simulate: --seed takes a whole number\n";
        return 2;
      }
      o.seed = static_cast<uint64_t>(*n);
    } else if (a == "--data-dir") {
      if (!need()) return 2;
      o.dataDir = v;
    } else if (a == "--fps") {
      if (!need()) return 2;
      const auto n = eng::parseInt32(v);
      if (!n || *n < 20 || *n > 240) {
        err << "planet-idle --simulate: --fps takes 20..240 (below 20 held fire would shoot less often)\n";
        return 2;
      }
      o.fps = *n;
    } else {
      err << "planet-idle --simulate: unknown argument " << a << "\n";
      return 2;
    }
  }
  // the windows are checked on a run to the ending unless another stop is asked for
  if (checkWindows && !untilGiven) o.until = {Until::Kind::Ending, 0};
  // a stop by milestone runs until it is reached, within a thousand hours
  if (o.until.kind != Until::Kind::Hours && !hoursGiven) o.hours = 1000;
  eng::setLogSink([](std::string_view) {});
  const Result r = simulate(o);
  if (!r.error.empty()) {
    err << "planet-idle --simulate: " << r.error << "\n";
    return 3;
  }
  printMilestones(r, out);
  if (o.csv) {
    std::ofstream f(*o.csv);
    writeCsv(r, f);
    if (!f) {
      err << "planet-idle --simulate: cannot write " << o.csv->string() << "\n";
      return 2;
    }
  }
  // what was played is shown and kept, but no stop and no window can be judged
  if (r.endedBySignal) {
    err << "planet-idle --simulate: ended by a signal after " << clockText(r.gameSeconds) << " of game time\n";
    return 2;
  }
  if (checkWindows) {
    const std::vector<std::string> problems = windowProblems(r, pacingWindows());
    for (const std::string& p : problems) err << "planet-idle --simulate: pacing window left: " << p << "\n";
    if (!problems.empty()) return 4;
    for (const Window& w : pacingWindows()) {
      const bool seen = std::any_of(r.milestones.begin(), r.milestones.end(),
                                    [&](const Milestone& m) { return m.name == w.milestone; });
      out << (seen ? "window kept: " : "window not reached by this run: ") << w.milestone << " " << w.promise << "\n";
    }
  }
  return r.reached ? 0 : 1;
}

}  // namespace sim
