// planet-idle: the windowed game, or a headless run of a scenario script.
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "engine/Log.h"
#include "headless/Scenario.h"
#include "headless/ScenarioLine.h"
#include "headless/WholeLines.h"
#include "host/FrontEnd.h"
#include "host/GameHost.h"
#include "host/Recorder.h"
#include "host/Replay.h"
#include "host/StateDump.h"
#include "headless/RecordingScript.h"
#include "platform/AppExit.h"
#include "platform/OnlineHttp.h"
#include "platform/Paths.h"
#include "savetool/SaveTool.h"
#include "sim/Simulator.h"
#ifdef PI_HAVE_SDL
#include "app/WindowIcon.h"
#include "platform/FolderLock.h"
#include "sdl/FolderWait.h"
#include "sdl/Keys.h"
#include "sdl/Window.h"
#include "sdl/WindowPlacement.h"
#endif

namespace {

struct Args {
  bool headless = false;
  bool help = false;
  bool version = false;
  std::optional<std::string> script;
  std::optional<std::string> record;
  std::optional<std::string> replay;
  std::optional<std::string> toScript;
  bool window = false;
  std::optional<std::string> dataDir;
  std::optional<std::string> server;
  uint64_t seed = 0;
  bool seedGiven = false;
  int fps = 60;
  std::optional<bool> english;  // --lang
#ifdef PI_HAVE_SDL
  front::RendererChoice renderer = front::RendererChoice::Auto;
#endif
};

// What a player (and a script writer) needs to know, on standard output.
void help() {
  std::string saves = plat::defaultDataFolderPath().string();
  if (saves.empty()) saves = "(no home folder here: pass --data-dir DIR)";
  std::printf(
      "usage: planet-idle [--headless] [--script FILE] [--data-dir DIR] [--seed N] [--fps N]\n"
      "                   [--renderer software|gl|auto] [--record FILE] [--server URL]\n"
      "                   [--lang ko|en]\n"
      "       planet-idle --replay FILE [--to-script OUT] [--window [--renderer R]] [--data-dir DIR]\n"
      "       planet-idle --simulate [--until boss:K|stage:N|ending] [--hours H]\n"
      "                   [--policy hold|auto[+no-aura][+videos]] [--csv FILE] [--seed N]\n"
      "                   [--data-dir DIR] [--fps N] [--check-windows]\n"
      "       planet-idle save show|generations|export|import|check ... (planet-idle save for more)\n"
      "\n"
      "An idle shooter with a Korean interface. Without options the game opens its window;\n"
      "--simulate lets a bot play the game headless and prints its milestones; save reads\n"
      "and repairs the stored record.\n"
      "\n"
      "options:\n"
      "  --headless       run without a window; needs --script\n"
      "  --script FILE    drive the game with a scenario script (docs/scenarios.md); with the\n"
      "                   window, a script can take screenshots\n"
      "  --data-dir DIR   keep everything the game writes and reads in DIR instead of the\n"
      "                   data folder below (the save, the window's place, table overrides)\n"
      "  --server URL     sign in, report scores and keep the cloud copy on the games\n"
      "                   server at URL (http://host:port); a line \"server = URL\" in\n"
      "                   settings.txt of the data folder does the same; without either the\n"
      "                   game keeps them on this device\n"
      "  --seed N         seed of the game's random stream, a whole number 0 to 2^64-1\n"
      "                   (default: from the clock)\n"
      "  --fps N          frames a second of a scripted run, 1 to 1000 (default 60)\n"
      "  --lang ko|en     the texts in Korean (the game's own) or in English; without it,\n"
      "                   the language chosen in the options\n"
      "  --renderer R     how the window draws: software, gl or auto (default: the GPU when\n"
      "                   there is a real one, else the game's own software renderer)\n"
      "  --record FILE    write the game as it is played into FILE: seed, tables, every\n"
      "                   frame's step, every touch and key, every answer of the services\n"
      "  --replay FILE    play a recording again, headless (--window to watch it), and\n"
      "                   check that it ends in the recorded state; exit 0 when it does, 1\n"
      "                   when it does not, 2 for a file that is no whole recording, 4 for\n"
      "                   a recording of another build or other tables\n"
      "  --to-script OUT  with --replay: also write the run as a scenario script to OUT\n"
      "  --window         with --replay: show the replay in the window, at its pace\n"
      "  -V, --version    the game's version and the build's commit\n"
      "  -h, --help       this text\n"
      "\n"
      "controls:\n"
      "  mouse            the touch screen: click the buttons, hold the fire button\n"
      "  Space            hold to fire\n"
      "  Escape           back: closes the open panel (not upgrades or auras: they close\n"
      "                   with their own key or button), skips the intro, asks to quit\n"
      "  F11, Alt+Enter   full screen on and off\n");
#ifdef PI_HAVE_SDL
  for (const front::KeyButton& k : front::keyButtons())
    std::printf("  %-16s %s\n", SDL_GetKeyName(k.key), std::string(k.what).c_str());
#endif
  std::printf(
      "\n"
      "saves: %s\n"
      "  (the data folder; --data-dir DIR uses DIR instead). To start over, quit the game\n"
      "  and delete that folder.\n",
      saves.c_str());
}

void usageHint() { std::fprintf(stderr, "run planet-idle --help for the options\n"); }

// A whole decimal number that fills the text.
template <class T>
std::optional<T> whole(std::string_view s) {
  T v{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Text that is read only in part is refused: "60x" stops at the x, so end falls short. A number
  // too large for T sets ec, and from_chars itself accepts no leading space or plus sign.
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// The options, or nullopt after saying on standard error what is wrong with them.
std::optional<Args> parse(int argc, char** argv) {
  Args a;
  auto refuse = [](const std::string& why) -> std::optional<Args> {
    std::fprintf(stderr, "planet-idle: %s\n", why.c_str());
    usageHint();
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string s = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (s == "--help" || s == "-h") {
      a.help = true;
    } else if (s == "--version" || s == "-V") {
      a.version = true;
    } else if (s == "--headless") {
      a.headless = true;
    } else if (s == "--window") {
      a.window = true;
    } else if (s == "--lang") {
      const char* v = value();
      const std::string lang = v ? v : "";
      if (lang != "ko" && lang != "en") return refuse("--lang takes ko or en, not \"" + lang + "\"");
      a.english = lang == "en";
    } else if (s == "--script" || s == "--data-dir" || s == "--seed" || s == "--fps" || s == "--renderer" ||
               s == "--record" || s == "--replay" || s == "--to-script" || s == "--server") {
      const char* v = value();
      if (!v) return refuse(s + " needs a value");
      if ((s == "--record" || s == "--replay" || s == "--to-script") && !*v) return refuse(s + " needs a file, not an empty name");
      if (s == "--script") {
        a.script = v;
      } else if (s == "--record") {
        a.record = v;
      } else if (s == "--replay") {
        a.replay = v;
      } else if (s == "--to-script") {
        a.toScript = v;
      } else if (s == "--data-dir") {
        if (!*v) return refuse("--data-dir needs a folder, not an empty name");
        a.dataDir = v;
      } else if (s == "--server") {
        // an empty one keeps this device's own service whatever settings.txt names
        std::string why;
        if (*v && plat::normalizeServerUrl(v, &why).empty())
          return refuse("--server takes an address such as http://127.0.0.1:8080, not \"" + std::string(v) + "\": " + why);
        a.server = v;
      } else if (s == "--seed") {
        const auto n = whole<uint64_t>(v);
        if (!n) return refuse("--seed takes a whole number from 0 to 18446744073709551615, not \"" + std::string(v) + "\"");
        a.seed = *n;
        a.seedGiven = true;
      } else if (s == "--renderer") {
#ifdef PI_HAVE_SDL
        const auto choice = front::parseRendererChoice(v);
        if (!choice) return refuse("--renderer takes software, gl or auto, not \"" + std::string(v) + "\"");
        a.renderer = *choice;
#endif
      } else {
        const auto n = whole<int>(v);
        if (!n || *n < 1 || *n > scenario::kMaxFps)
          return refuse("--fps takes a whole number of frames a second from 1 to " + std::to_string(scenario::kMaxFps) +
                        ", not \"" + std::string(v) + "\"");
        a.fps = *n;
      }
    } else {
      return refuse("unknown option \"" + s + "\"");
    }
  }
  if (a.replay) {
    if (a.script || a.record || a.seedGiven || a.server)
      return refuse("--replay takes the seed and the start from the recording: no --script, --record, --seed or --server");
  } else {
    if (a.toScript) return refuse("--to-script needs --replay FILE");
    if (a.window) return refuse("--window goes with --replay FILE");
    if (a.headless && !a.script && !a.help && !a.version) return refuse("--headless needs --script FILE");
  }
  // a script that cannot be read is said before anything touches the disk (the data
  // folder, its lock and its log)
  if (a.script && !a.help && !a.version && !std::ifstream(*a.script))
    return refuse("cannot open the script " + *a.script + ": " + std::strerror(errno));
  return a;
}

int runScript(std::unique_ptr<GameHost>& host, const HostOptions& o, const Args& a, scenario::RunnerHooks hooks) {
  std::ifstream in(*a.script);
  if (!in) {
    std::fprintf(stderr, "cannot open the script %s\n", a.script->c_str());
    return 2;
  }
  host->boot();
  hooks.relaunch = [&host, o]() -> GameHost* {
    // the old game ends before the new one opens the same store
    host.reset();
    host = std::make_unique<GameHost>(o);
    if (!host->ok()) {
      std::fprintf(stderr, "planet-idle: %s\n", host->error().c_str());
      return nullptr;
    }
    host->boot();
    return host.get();
  };
  // the `print` and `dump` lines reach standard output whole, each in one write
  headless::WholeLinesOut out(STDOUT_FILENO);
  scenario::Runner runner(*host, a.fps, out, std::cerr, std::move(hooks));
  return static_cast<int>(runner.run(in, *a.script));
}

#ifdef PI_HAVE_SDL
// The window's place from last time, from the data folder (outside input: a file of
// bounded size that must parse and hold sane numbers).
std::optional<front::WindowPlacement> loadPlacement(const std::filesystem::path& file) {
  const int fd = plat::openOwnFile(file, O_RDONLY);
  if (fd < 0) {
    if (errno != ENOENT) eng::log(file.filename().string() + ": not read (" + std::strerror(errno) + "); the window opens anew");
    return std::nullopt;
  }
  std::string text(4096, '\0');
  const ssize_t n = ::read(fd, text.data(), text.size());
  ::close(fd);
  if (n < 0 || static_cast<size_t>(n) >= text.size()) {
    eng::log(file.filename().string() + ": not a window placement; the window opens anew");
    return std::nullopt;
  }
  text.resize(static_cast<size_t>(n));
  auto p = front::parsePlacement(text);
  if (!p) eng::log(file.filename().string() + ": not a window placement; the window opens anew");
  return p;
}

void savePlacement(const std::filesystem::path& file, const front::WindowPlacement& p) {
  if (!plat::writeFileAtomically(file, front::formatPlacement(p)))
    eng::log(file.filename().string() + ": not written (" + std::strerror(errno) + ")");
}

// Another game holds the data folder: the window says so until that game ends, then
// makes this game there (booted). False when the player closed the window or asked
// the game to end first; `host` then stays the refused one.
bool waitForTheFolder(std::unique_ptr<GameHost>& host, const HostOptions& o, front::Window& window) {
  const std::filesystem::path folder = host->dataDir();
  std::fprintf(stderr, "planet-idle: %s; the window waits for that game to end\n", host->error().c_str());
  front::FolderWaitScreen screen(folder.string());
  const bool waited = front::waitInWindow(window, screen, [&] {
    if (plat::quitRequested()) return true;
    // a look at the lock alone (a whole game is made only once it is free): the
    // game takes the lock for itself as it is made, and a third game may be first
    plat::LockRefusal refusal = plat::LockRefusal::None;
    if (!plat::FolderLock::take(folder, nullptr, &refusal) && refusal == plat::LockRefusal::Held) return false;
    auto next = std::make_unique<GameHost>(o);
    if (next->heldElsewhere()) return false;
    host = std::move(next);
    return true;
  });
  if (!waited || plat::quitRequested()) return false;
  if (host->ok()) {
    eng::log("data folder: the other game ended; this one starts on " + folder.string());
    host->boot();
  }
  return true;
}
#endif

// Writes `text` to `path` as given (as host::openOutputFile opens it). False with the
// reason in `*why`.
bool writeOut(const std::string& path, const std::string& text, std::string* why) {
  const int fd = host::openOutputFile(path, why);
  if (fd < 0) return false;
  const bool written = plat::writeAll(fd, text);
  int err = errno;
  const bool closed = ::close(fd) == 0;
  if (written && !closed) err = errno;
  if (written && closed) return true;
  *why = std::strerror(err);
  return false;
}

int replay(const Args& a) {
  std::string why;
  auto rec = host::Replay::load(*a.replay, &why);
  if (!rec) {
    std::fprintf(stderr, "planet-idle: %s is refused: %s\n", a.replay->c_str(), why.c_str());
    return 2;
  }
  const host::rec::Header& recorded = rec->recording().header;
  HostOptions o;
  if (a.dataDir) o.dataDir = *a.dataDir;
  o.seed = recorded.seed;
  o.replay = rec;
  auto game = std::make_unique<GameHost>(o);
  if (!game->ok()) {
    std::fprintf(stderr, "planet-idle: %s\n", game->error().c_str());
    return 2;
  }
  if (const std::string m = host::rec::mismatch(recorded, game->describeStart()); !m.empty()) {
    std::fprintf(stderr, "planet-idle: %s cannot be replayed here: %s\n", a.replay->c_str(), m.c_str());
    return 4;
  }
  host::FrontEnd* frontEnd = nullptr;
#ifdef PI_HAVE_SDL
  std::unique_ptr<front::Window> window;
  if (a.window) {
    front::WindowOptions wo;
    wo.title = "플래닛 아이들 - replay";
    wo.renderer = a.renderer;
    // a replay shows the pictures kept in the folder and writes nothing there
    wo.pictureFolder = game->dataDir();
    wo.pictureBuild = buildName();
    wo.pictureCacheWrites = false;
    window = front::Window::open(wo, &why, nullptr);
    if (!window) {
      std::fprintf(stderr, "planet-idle: the window cannot be opened: %s\n", why.c_str());
      return 2;
    }
    frontEnd = window.get();
  }
#else
  if (a.window) {
    std::fprintf(stderr, "planet-idle: built without the window; replay headless\n");
    return 2;
  }
#endif
  game->boot();
  const auto started = std::chrono::steady_clock::now();
  while (!plat::quitRequested() && rec->step(*game, frontEnd)) {
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (plat::quitRequested() || rec->closed()) {
    std::fprintf(stderr, "planet-idle: replay stopped at frame %llu, before the recorded end\n",
                 static_cast<unsigned long long>(rec->framesRun()));
    return 2;
  }
  const uint64_t hash = host::stateHash(game->world());
  const uint64_t want = rec->recording().end.stateHash;
  double gameSeconds = 0;
  {
    auto scope = game->enter();
    gameSeconds = game->world().time();
  }
  std::printf("replayed %llu frames (%.1f s of play) in %.3f s, %.0fx real time\n",
              static_cast<unsigned long long>(rec->framesRun()), gameSeconds, wall, wall > 0 ? gameSeconds / wall : 0.0);
  if (a.toScript) {
    scenario::ScriptEnding ending;
    {
      auto scope = game->enter();
      ending.frame = game->world().frameCount();
      ending.scene = game->world().sceneName();
    }
    if (!writeOut(*a.toScript, scenario::scriptOfRecording(rec->recording(), *a.replay, ending), &why)) {
      std::fprintf(stderr, "planet-idle: %s cannot be written: %s\n", a.toScript->c_str(), why.c_str());
      return 2;
    }
    std::printf("script written to %s\n", a.toScript->c_str());
  }
  if (hash != want) {
    std::printf("state hash %s differs from the recorded %s\n", host::hashText(hash).c_str(), host::hashText(want).c_str());
    if (!rec->divergence().empty()) std::printf("first departure: %s\n", rec->divergence().c_str());
    return 1;
  }
  std::printf("state hash %s matches the recording\n", host::hashText(hash).c_str());
  // the same end by another way is no faithful replay either
  if (!rec->divergence().empty()) {
    std::printf("but the game left the recording: %s\n", rec->divergence().c_str());
    return 1;
  }
  return 0;
}

int run(const Args& a) {
#ifdef PI_HAVE_SDL
  // without a display the game says so first and alone: before its folder is touched
  // and before SDL's drivers complain
  if (a.replay ? a.window : !a.headless) {
    if (const std::string none = front::noDisplay(); !none.empty()) {
      std::fprintf(stderr, "planet-idle: the window cannot be opened: %s\n", none.c_str());
      return 2;
    }
  }
#endif
  if (a.replay) return replay(a);
  HostOptions o;
  if (a.dataDir) o.dataDir = *a.dataDir;
  o.english = a.english;
  o.server = a.server;
  if (a.record) {
    std::string why;
    o.recorder = host::Recorder::open(*a.record, &why);
    if (!o.recorder) {
      std::fprintf(stderr, "planet-idle: the recording %s cannot be written: %s\n", a.record->c_str(), why.c_str());
      return 2;
    }
    o.recordFps = a.script ? a.fps : 0;
  }
  // a script gets the same frames in every run; a player gets no waits
  o.deterministic = a.headless || a.script.has_value();
  o.seed = a.seedGiven ? a.seed
                       : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  auto hostPtr = std::make_unique<GameHost>(o);
  // a player's window waits for a game that holds the folder; a script cannot wait
#ifdef PI_HAVE_SDL
  const bool waits = hostPtr->heldElsewhere() && !a.headless && !a.script;
#else
  const bool waits = false;
#endif
  if (!hostPtr->ok() && !waits) {
    std::fprintf(stderr, "planet-idle: %s\n", hostPtr->error().c_str());
    return 2;
  }
  if (a.headless) return runScript(hostPtr, o, a, {});
#ifdef PI_HAVE_SDL
  std::string error;
  front::WindowOptions wo;
  wo.title = "플래닛 아이들 - Planet Idle";
  // a player's window opens where it was left; a script's always at the canvas size
  const std::filesystem::path placementFile = hostPtr->dataDir() / front::kPlacementFile;
  if (!a.script) {
    wo.fitDisplay = true;
    wo.placement = loadPlacement(placementFile);
  }
  wo.renderer = a.renderer;
  // a player's pictures are painted once and kept in the folder for the next start;
  // a script's run paints its own
  if (!a.script && !waits) {
    wo.pictureFolder = hostPtr->dataDir();
    wo.pictureBuild = buildName();
  }
  // a player's game boots first, so that the window paints the first scene's
  // pictures while it opens; a script boots its game itself
  if (!a.script && !waits) hostPtr->boot();
  auto window = front::Window::open(wo, &error, a.script || waits ? nullptr : &hostPtr->world());
  if (!window) {
    std::fprintf(stderr, "planet-idle: the window cannot be opened: %s\n", error.c_str());
    return 2;
  }
  setWindowIcon(window->sdlWindow());
  if (waits) {
    // closed while waiting: nothing was written into the folder, not even the window's place
    if (!waitForTheFolder(hostPtr, o, *window)) return 0;
    if (!hostPtr->ok()) {
      std::fprintf(stderr, "planet-idle: %s\n", hostPtr->error().c_str());
      return 2;
    }
  }
  if (a.script) {
    scenario::RunnerHooks hooks;
    hooks.frontEnd = window.get();
    return runScript(hostPtr, o, a, std::move(hooks));
  }
  while (host::runFrame(*hostPtr, *window)) {
  }
  savePlacement(placementFile, window->placement());
  return 0;
#else
  std::fprintf(stderr, "planet-idle: built without the window; use --headless --script FILE\n");
  return 2;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // Ctrl-C or a polite kill ends the game the way its exit button does: the loop
  // stops, and the store syncs as it closes.
  // A signal the launcher set to be ignored stays ignored, as programs do for a
  // background job's interrupt (a launcher asks that on purpose); one it merely left
  // blocked would keep the game's way out from it, and is let through.
  for (const int sig : {SIGINT, SIGTERM})
    if (std::signal(sig, [](int) { plat::requestQuit(); }) == SIG_IGN) std::signal(sig, SIG_IGN);
  sigset_t ours;
  sigemptyset(&ours);
  sigaddset(&ours, SIGINT);
  sigaddset(&ours, SIGTERM);
  ::sigprocmask(SIG_UNBLOCK, &ours, nullptr);
  if (argc > 1 && std::strcmp(argv[1], "--simulate") == 0) {
    try {
      return sim::simulateMain(argc, argv, 2, std::cout, std::cerr);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "planet-idle: cannot simulate: %s\n", e.what());
      return 3;
    }
  }
  if (argc > 1 && std::strcmp(argv[1], "save") == 0) return savetool::saveMain(argc, argv, 2, std::cout, std::cerr);
  auto args = parse(argc, argv);
  if (!args) return 2;
  if (args->help) {
    help();
    return 0;
  }
  if (args->version) {
    std::printf("planet-idle %s (commit %s)\n", GameSettings{}.gameVersion.c_str(), buildCommit().c_str());
    return 0;
  }
  try {
    return run(*args);
  } catch (const std::exception& e) {
    // a built-in table that cannot be read stops the start with a clear message
    std::fprintf(stderr, "planet-idle: cannot start: %s\n", e.what());
    return 3;
  }
}
