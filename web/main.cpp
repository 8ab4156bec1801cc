// planet-idle in the browser: the page's game loop (one host frame per animation
// frame), the scenario runner at the fixed frame step, and the few calls the page
// makes into the game (pause, back, play again, reading values, the saved-game file).
//
// The page (web/page/) loads the stored files into /data before main runs, passes
// the address's options as arguments (--script FILE, --seed N) and keeps the files
// in the browser's storage after every frame that wrote one.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/Manager.h"
#include "core/Nrbf.h"
#include "core/Services.h"
#include "core/UserInfo.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "headless/Scenario.h"
#include "host/FrontEnd.h"
#include "host/GameHost.h"
#include "platform/OpenUrl.h"
#include "platform/SavedGames.h"
#include "web/BrowserFrontEnd.h"
#include "web/OnlineFetch.h"

namespace {

constexpr const char* kDataDir = "/data";
constexpr const char* kShotFile = "/tmp/frame.png";
// the page's export on the play-again screen reads it
constexpr const char* kEndedFile = "/tmp/ended.dat";
// A scripted run draws the page once per slice of this many milliseconds of frames.
constexpr double kScriptSliceMs = 12;

// A scripted run's frames: the page's input at the script's fixed step, drawn once a
// slice (scriptFrame) rather than every frame; screenshots go to the page.
class ScriptedPage final : public host::FrontEnd {
 public:
  ScriptedPage(web::BrowserFrontEnd& page, int fps) : page_(page), dt_(1.0f / static_cast<float>(fps)) {}
  bool pumpInput(eng::World& world) override { return page_.pumpInput(world); }
  float frameSeconds() override { return dt_; }
  void present(eng::World&) override {}
  bool screenshot(eng::World& world, const std::string& path) override;

 private:
  web::BrowserFrontEnd& page_;
  float dt_;
};

struct PageGame {
  HostOptions options;
  std::unique_ptr<GameHost> host;
  std::unique_ptr<web::BrowserFrontEnd> front;
  // a scripted run
  std::unique_ptr<ScriptedPage> scripted;
  std::unique_ptr<scenario::Runner> runner;
  std::ostringstream out, err;
  int fps = 60;
  bool ended = false;  // the player left through the exit dialog
  bool drewFirstFrame = false;
  // what the start's steps are told
  front::RendererChoice renderer = front::RendererChoice::Auto;
  std::chrono::milliseconds holdLimit = front::kHoldLimit;
  std::optional<std::string> script;
};

PageGame* game = nullptr;

// Addresses open in a new tab of the browser the game runs in.
bool openInTab(const std::string& url) {
  if (!plat::isOpenableUrl(url)) return false;
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
  return true;
}

// The game and its store, not yet in a scene.
bool makeHost() {
  game->host = std::make_unique<GameHost>(game->options);
  if (!game->host->ok()) {
    std::fprintf(stderr, "planet-idle: %s\n", game->host->error().c_str());
    return false;
  }
  game->host->services().openUrl = openInTab;
  return true;
}

bool startHost() {
  if (!makeHost()) return false;
  game->host->boot();
  return true;
}

// The page's own screens (the loading bar, the play-again screen, the scenario's
// result) live in web/page/shell.js.
void tellPage(const char* event, const std::string& text = {}) {
  EM_ASM({ if (Module.onGameEvent) Module.onGameEvent(UTF8ToString($0), UTF8ToString($1)); }, event, text.c_str());
}

// Writes the saved-game file of the live record (the cloud copy's format) to `path`;
// false while there is no record.
bool writeSavedGame(const char* path) {
  if (!game || !game->host) return false;
  auto scope = game->host->enter();
  Manager* m = Manager::instance.get();
  if (!m) return false;
  plat::SavedGameFile file;
  file.playedTime = std::chrono::milliseconds(0);
  file.description = "Exported from the browser";
  file.bytes = userInfoToNrbf(m->user, game->host->services().settings.nrbfLibraryName);
  const std::string bytes = plat::encodeSavedGameFile(file);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

void firstFrameShown() {
  if (game->drewFirstFrame) return;
  game->drewFirstFrame = true;
  tellPage("first-frame");
}

// The player confirmed the exit dialog: the host ends (its store syncs as it closes)
// and the page offers to play again.
void endPlay() {
  // the record as play left it, for an export from the play-again screen
  writeSavedGame(kEndedFile);
  game->host.reset();
  game->ended = true;
  tellPage("ended");
}

void playFrame() {
  if (game->ended) return;
  if (!host::runFrame(*game->host, *game->front)) {
    endPlay();
    return;
  }
  firstFrameShown();
}

// Frames at the script's fixed step for a slice of time, then one picture, so the
// page stays responsive and a long script does not take its length in real time.
void scriptFrame() {
  if (!game->runner) return;
  const double start = emscripten_get_now();
  std::optional<scenario::Exit> exit;
  do {
    exit = game->runner->step();
  } while (!exit && emscripten_get_now() - start < kScriptSliceMs);
  if (game->host) {
    auto scope = game->host->enter();
    game->front->present(game->host->world());
    firstFrameShown();
  }
  if (!exit) return;
  const std::string result = "exit " + std::to_string(static_cast<int>(*exit)) + "\n" + game->err.str() + game->out.str();
  game->runner.reset();
  emscripten_cancel_main_loop();
  tellPage("scenario-done", result);
}

void frame() {
  if (game->runner) {
    scriptFrame();
  } else {
    playFrame();
  }
}

std::string shotName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
  return name;
}

bool ScriptedPage::screenshot(eng::World& world, const std::string& path) {
  page_.present(world);
  if (!page_.screenshot(world, kShotFile)) return false;
  tellPage("screenshot", shotName(path));
  return true;
}

bool startScript(const std::string& file) {
  std::ifstream in(file);
  if (!in) return false;
  game->scripted = std::make_unique<ScriptedPage>(*game->front, game->fps);
  scenario::RunnerHooks hooks;
  hooks.frontEnd = game->scripted.get();
  hooks.relaunch = []() -> GameHost* {
    // the old game ends before the new one opens the same store
    game->host.reset();
    if (!startHost()) return nullptr;
    return game->host.get();
  };
  game->runner = std::make_unique<scenario::Runner>(*game->host, game->fps, game->out, game->err, std::move(hooks));
  game->runner->start(in, file.substr(file.find_last_of('/') + 1));
  return true;
}

// Returned strings stay valid until the next call.
const char* keep(std::string s) {
  static std::string kept;
  kept = std::move(s);
  return kept.c_str();
}

// Reads a saved-game file the player picked, within the bounds of a cloud copy: empty
// when it holds a readable record (then in `record` and its cloud bytes in `data`),
// otherwise the reason.
std::string readSavedGame(const char* path, userInfo* record, std::vector<std::uint8_t>* data) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes;
  // a saved game is at most its data, its description and the header
  constexpr std::size_t kLimit = plat::SavedGames::kMaxBytes + plat::SavedGames::kMaxDescriptionBytes + 64;
  char chunk[65536];
  while (in && bytes.size() <= kLimit) {
    in.read(chunk, sizeof chunk);
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
  }
  if (bytes.size() > kLimit) return "the file is too large to be a saved game";
  const auto file = plat::decodeSavedGameFile(bytes);
  if (!file) return "the file is not a saved game of this game";
  const NrbfParse parsed = parseUserInfoNrbf(file->bytes);
  if (!parsed.record) return "the saved game holds no readable record (" + parsed.error + ")";
  if (record) *record = *parsed.record;
  if (data) *data = file->bytes;
  return {};
}

// A text as a JSON string.
std::string jsonText(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The figures a player knows a record by, as JSON of numbers written as texts (gold
// is 64-bit), for the page's question before an import replaces the record.
std::string figuresOf(const userInfo& u) {
  return "{\"gold\":\"" + std::to_string(u.gold) + "\",\"stone\":\"" + std::to_string(u.stone) + "\",\"skin\":\"" +
         std::to_string(u.skin) + "\",\"dim\":\"" + std::to_string(u._dim) + "\",\"stage\":\"" +
         std::to_string(u._stageCount) + "\",\"boss\":\"" + std::to_string(u.bossCount) + "\"}";
}

}  // namespace

extern "C" {

// The page was hidden (another tab, the phone's home screen) or shown again: the game
// pauses as an app sent to the background does, and saves.
EMSCRIPTEN_KEEPALIVE void pi_set_paused(int paused) {
  if (!game || !game->host || game->front->paused() == (paused != 0)) return;
  game->front->setHidden(paused != 0);
  auto scope = game->host->enter();
  game->host->world().setPaused(paused != 0);
  game->host->store().flush();
}

// The browser's back gesture.
EMSCRIPTEN_KEEPALIVE void pi_back() {
  if (!game || !game->host || game->runner) return;
  auto scope = game->host->enter();
  game->host->world().pressBack();
}

// After the play-again screen.
EMSCRIPTEN_KEEPALIVE void pi_play_again() {
  if (!game || !game->ended) return;
  game->ended = false;
  game->drewFirstFrame = false;
  if (!startHost()) tellPage("failed", "the game cannot start again");
}

// The language the game's texts are shown in now, "en" or "ko" (the player's choice in
// the options, or the one the page's address gave), for the page's own texts.
EMSCRIPTEN_KEEPALIVE const char* pi_language() {
  if (!game || !game->host) return "ko";
  auto scope = game->host->enter();
  return game->host->world().slot<eng::TextLanguage>().other ? "en" : "ko";
}

// A scenario expression's left side ("record.gold", "scene", "active(fireButton)"),
// as the scenario language shows it; for the page's tests.
EMSCRIPTEN_KEEPALIVE const char* pi_read(const char* lhs) {
  if (!game || !game->host) return keep("missing");
  std::ostringstream sink;
  scenario::Runner reader(*game->host, game->fps, sink, sink);
  return keep(reader.read(lhs).show());
}

// Where the live object of that name is on the page, in CSS pixels from the canvas's
// top left, as JSON {"x","y","w","h"}; empty when there is none or it is hidden.
EMSCRIPTEN_KEEPALIVE const char* pi_locate(const char* name) {
  if (!game || !game->host) return keep("");
  auto scope = game->host->enter();
  eng::GameObject* o = game->host->world().find(name, false);
  auto* rt = o ? o->getComponent<eng::RectTransform>() : nullptr;
  if (!rt || !o->activeInHierarchy()) return keep("");
  const auto box = game->front->onPage(rt->canvasBox());
  char buf[160];
  std::snprintf(buf, sizeof buf, "{\"x\":%.2f,\"y\":%.2f,\"w\":%.2f,\"h\":%.2f}", box.x, box.y, box.w, box.h);
  return keep(buf);
}

// What a finger meets on the screen now, for the page's tests, as JSON: each button a
// touch reaches (the one the engine's hit test gives at its centre) with its
// picture's box and how far its touch area reaches across and down through its centre
// (`across`, `down`), and each text shown with its letters' size, all in CSS pixels.
EMSCRIPTEN_KEEPALIVE const char* pi_touch_report() {
  if (!game || !game->host) return keep("");
  auto scope = game->host->enter();
  eng::World& w = game->host->world();
  const auto unit = game->front->onPage({0, 0, 100, 100});
  const float css = unit.w / 100.0f;
  // the button a touch at `p` would press: the innermost one over the object hit
  const auto pressed = [&w](eng::Vec2 p) -> const eng::GameObject* {
    for (const eng::GameObject* o = w.uiHit(p); o; o = o->parent())
      if (auto* b = o->getComponent<eng::Button>(); b && b->isActiveAndEnabled()) return o;
    return nullptr;
  };
  // the canvas fills the page; a finger reaches no point off it (an upright phone
  // shows the canvas turned a quarter, its width down the page)
  const double pageW = EM_ASM_DOUBLE({ return Module.canvasTurned && Module.canvasTurned() ? window.innerHeight : window.innerWidth; });
  const double pageH = EM_ASM_DOUBLE({ return Module.canvasTurned && Module.canvasTurned() ? window.innerWidth : window.innerHeight; });
  const auto onScreen = [&](eng::Vec2 p) {
    const auto at = game->front->onPage({p.x, p.y, p.x, p.y});
    return at.x >= 0 && at.y >= 0 && at.x <= pageW && at.y <= pageH;
  };
  // how far from `from` along `step` a touch on the screen still presses `o`, in
  // canvas units
  const auto reach = [&](const eng::GameObject* o, eng::Vec2 from, eng::Vec2 step) {
    float d = 0;
    for (;;) {
      const eng::Vec2 p{from.x + step.x * (d + 0.5f), from.y + step.y * (d + 0.5f)};
      if (d >= 400 || !onScreen(p) || pressed(p) != o) return d;
      d += 0.5f;
    }
  };
  const auto name = [](const eng::GameObject* o) {
    std::string n = o->name;
    for (const eng::GameObject* a = o->parent(); a; a = a->parent()) n = a->name + "/" + n;
    return n;
  };
  const auto quoted = [](const std::string& t) {
    std::string q = "\"";
    for (const char ch : t) {
      if (ch == '"' || ch == '\\') q += '\\';
      if (ch == '\n') q += "\\n";
      else q += ch;
    }
    return q + "\"";
  };
  std::string targets, labels;
  char buf[200];
  for (const eng::GameObject* o : w.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    const auto* rt = o->getComponent<eng::RectTransform>();
    if (!rt) continue;
    const eng::RectTransform::Box b = rt->canvasBox();
    const eng::Vec2 mid{(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f};
    if (const auto* btn = o->getComponent<eng::Button>(); btn && btn->interactable && btn->isActiveAndEnabled()) {
      if (pressed(mid) != o) continue;
      const float across = reach(o, mid, {1, 0}) + reach(o, mid, {-1, 0});
      const float down = reach(o, mid, {0, 1}) + reach(o, mid, {0, -1});
      const auto box = game->front->onPage(b);
      std::snprintf(buf, sizeof buf, ",\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f,\"across\":%.1f,\"down\":%.1f}",
                    box.x, box.y, box.w, box.h, across * css, down * css);
      targets += (targets.empty() ? "{\"name\":" : ",{\"name\":") + quoted(name(o)) + buf;
    }
    if (const auto* t = o->getComponent<eng::Text>(); t && t->isActiveAndEnabled() && !t->text.empty() && t->color.a > 0) {
      std::snprintf(buf, sizeof buf, ",\"size\":%.2f}", t->fontSize * css);
      labels += (labels.empty() ? "{\"name\":" : ",{\"name\":") + quoted(name(o)) + ",\"text\":" + quoted(t->text) + buf;
    }
  }
  return keep("{\"targets\":[" + targets + "],\"labels\":[" + labels + "]}");
}

// Writes the saved-game file of the live record (the cloud copy's format) to `path`;
// false while there is no record.
EMSCRIPTEN_KEEPALIVE int pi_export_saved_game(const char* path) { return writeSavedGame(path) ? 1 : 0; }

// The figures of the live record and of the saved-game file at `path`, as JSON
// {"now":{...},"file":{...}}, or {"error":"..."} when the file is refused.
EMSCRIPTEN_KEEPALIVE const char* pi_saved_game_figures(const char* path) {
  if (!game || !game->host || game->runner) return keep("{\"error\":\"the game is not running\"}");
  auto scope = game->host->enter();
  Manager* m = Manager::instance.get();
  if (!m) return keep("{\"error\":\"the game is not running\"}");
  userInfo record;
  const std::string why = readSavedGame(path, &record, nullptr);
  if (!why.empty()) return keep("{\"error\":" + jsonText(why) + "}");
  return keep("{\"now\":" + figuresOf(m->user) + ",\"file\":" + figuresOf(record) + "}");
}

// Reads a saved-game file the player picked; its record replaces the live one the way
// a cloud load does. An empty answer means it did; otherwise the reason, and nothing
// changed.
EMSCRIPTEN_KEEPALIVE const char* pi_import_saved_game(const char* path) {
  if (!game || !game->host || game->runner) return keep("the game is not running");
  auto scope = game->host->enter();
  Manager* m = Manager::instance.get();
  if (!m) return keep("the game is not running");
  std::vector<std::uint8_t> data;
  const std::string why = readSavedGame(path, nullptr, &data);
  if (!why.empty()) return keep(why);
  m->OnSavedGameDataRead(plat::SavedGameStatus::Success, std::move(data));
  return keep("");
}

}  // extern "C"

// The start runs in steps with the browser's turn between them: one long task would
// hold back the page's paint and the player's input for all of it. Each step marks
// its start for the page's tests (performance marks "planet-idle:start:STEP").
void startStep(void (*step)()) {
  emscripten_async_call([](void* f) { reinterpret_cast<void (*)()>(f)(); }, reinterpret_cast<void*>(step), 0);
}

void markStart(const char* step) {
  EM_ASM({ if (self.performance && performance.mark) performance.mark("planet-idle:start:" + UTF8ToString($0)); }, step);
}

void startFrames();

// The first scene's pictures, painted a slice at a time before its first frame (the
// browser has no painting threads: the first frame would paint them all at once). A
// slice ends after the picture that passes its time: the big pictures (a background,
// an intro page) take some tens of milliseconds each, and two of them should not share
// a slice.
constexpr double kPaintSliceMs = 12;
struct FirstPictures {
  std::vector<eng::Sprite> sprites;
  size_t next = 0;
};
FirstPictures* firstPictures = nullptr;

void paintFirstPictures() {
  if (!firstPictures) {
    markStart("pictures");
    firstPictures = new FirstPictures();
    auto scope = game->host->enter();
    front::forEachSprite(game->host->world(), [](const eng::Sprite& s) {
      if (s) firstPictures->sprites.push_back(s);
    });
  }
  front::Painter& painter = game->front->window().painter();
  const double start = emscripten_get_now();
  auto& todo = *firstPictures;
  while (todo.next < todo.sprites.size() && emscripten_get_now() - start < kPaintSliceMs)
    (void)painter.picture(todo.sprites[todo.next++]);
  if (todo.next < todo.sprites.size()) {
    startStep(paintFirstPictures);
    return;
  }
  delete firstPictures;
  firstPictures = nullptr;
  startStep(startFrames);
}

void bootGame() {
  markStart("scene");
  try {
    game->host->boot();
  } catch (const std::exception& e) {
    tellPage("failed", std::string("cannot start: ") + e.what());
    return;
  }
  if (game->script && !startScript(*game->script)) {
    tellPage("scenario-done", "exit 2\ncannot open the script " + *game->script + "\n");
    return;
  }
  startStep(paintFirstPictures);
}

void makeGame() {
  markStart("game");
  try {
    if (!makeHost()) {
      tellPage("failed", "the game cannot start");
      return;
    }
  } catch (const std::exception& e) {
    // a built-in table that cannot be read stops the start with a clear message
    tellPage("failed", std::string("cannot start: ") + e.what());
    return;
  }
  startStep(bootGame);
}

// The game is made once the page knows the games server it plays on (or that there
// is none).
void waitForServer() {
  const std::optional<std::string> server = web::pageServerFound();
  if (!server) {
    emscripten_async_call([](void*) { waitForServer(); }, nullptr, 20);
    return;
  }
  game->options.server = *server;
  if (!server->empty()) game->options.serverTransport = web::makeFetchTransport;
  startStep(makeGame);
}

void openCanvas() {
  markStart("canvas");
  std::string error;
  game->front = web::BrowserFrontEnd::open(game->renderer, &error, game->holdLimit);
  if (!game->front) {
    tellPage("failed", "the canvas cannot be drawn on (" + error + ")");
    return;
  }
  eng::log("the canvas is drawn by the " + game->front->window().rendererName() + " renderer (" +
           game->front->rendererReason() + ")");
  // a script plays on this device's own service, so that its runs repeat
  if (game->script) {
    startStep(makeGame);
    return;
  }
  web::lookForPageServer();
  startStep(waitForServer);
}

void startFrames() {
  markStart("frames");
  emscripten_set_main_loop(frame, 0, false);
}


int main(int argc, char** argv) {
  std::optional<std::string> script;
  uint64_t seed = 0;
  bool seedGiven = false;
  std::optional<bool> english;
  front::RendererChoice renderer = front::RendererChoice::Auto;
  std::chrono::milliseconds holdLimit = front::kHoldLimit;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (key == "--renderer" && value) {
      // the page passes the address's word as it is: another one means auto
      renderer = front::parseRendererChoice(value).value_or(front::RendererChoice::Auto);
      ++i;
    } else if (key == "--script" && value) {
      script = value;
      ++i;
    } else if (key == "--hold-limit" && value) {
      // the page passes the address's number as it is: a bounded count of milliseconds
      const long long ms = std::strtoll(value, nullptr, 10);
      holdLimit = std::chrono::milliseconds(std::clamp<long long>(ms, 0, 600000));
      ++i;
    } else if (key == "--lang" && value) {
      english = std::string(value) == "en";
      ++i;
    } else if (key == "--seed" && value) {
      seed = std::strtoull(value, nullptr, 10);
      seedGiven = true;
      ++i;
    }
  }
  // the browser's stand-in user name is nobody's: the games service then names the
  // player as it does anyone without one
  ::unsetenv("USER");
  game = new PageGame();
  HostOptions& o = game->options;
  o.dataDir = kDataDir;
  // the console has the log; a file of it would only fill the browser's storage
  o.logFile = false;
  o.serviceThreads = false;
  o.deterministic = script.has_value();
  o.english = english;
  o.seed = seedGiven ? seed : static_cast<uint64_t>(emscripten_get_now() * 1000.0) ^ 0x5DEECE66Dull;
  game->renderer = renderer;
  game->holdLimit = holdLimit;
  game->script = script;
  startStep(openCanvas);
  return 0;
}
