// planet-idle: the windowed game, or a headless run of a scenario script.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <memory>
#include <string>

#include "headless/Scenario.h"
#include "savetool/SaveTool.h"
#include "sim/Simulator.h"
#include "host/FrontEnd.h"
#include "host/GameHost.h"
#include "platform/AppExit.h"
#ifdef PI_HAVE_SDL
#include "sdl/Window.h"
#endif

namespace {

struct Args {
  bool headless = false;
  std::optional<std::string> script;
  std::optional<std::string> dataDir;
  uint64_t seed = 0;
  bool seedGiven = false;
  int fps = 60;
#ifdef PI_HAVE_SDL
  front::RendererChoice renderer = front::RendererChoice::Auto;
#endif
};

void usage() {
  std::fprintf(stderr,
               "usage: planet-idle [--headless] [--script FILE] [--data-dir DIR] [--seed N] [--fps N]\n"
               "                   [--renderer software|gl|auto]\n"
               "       planet-idle --simulate [--until boss:K|stage:N|ending] [--hours H] [--policy hold|auto]\n"
               "                   [--csv FILE] [--seed N] [--data-dir DIR] [--fps N]\n"
               "  without --headless the game opens its window; --headless needs --script;\n"
               "       planet-idle save show|generations|export|import|check ... (planet-idle save for more)\n"
               "  --simulate lets a bot play the game headless and prints its milestones\n"
               "  --renderer: how the window draws (auto: the GPU when there is a real one)\n");
}

std::optional<Args> parse(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    const std::string s = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (s == "--headless") {
      a.headless = true;
    } else if (s == "--script") {
      const char* v = value();
      if (!v) return std::nullopt;
      a.script = v;
    } else if (s == "--data-dir") {
      const char* v = value();
      if (!v) return std::nullopt;
      a.dataDir = v;
    } else if (s == "--seed") {
      const char* v = value();
      if (!v) return std::nullopt;
      a.seed = std::strtoull(v, nullptr, 10);
      a.seedGiven = true;
    } else if (s == "--fps") {
      const char* v = value();
      if (!v) return std::nullopt;
      a.fps = std::atoi(v);
      if (a.fps <= 0 || a.fps > scenario::kMaxFps) return std::nullopt;
    } else if (s == "--renderer") {
      const char* v = value();
      if (!v) return std::nullopt;
#ifdef PI_HAVE_SDL
      const auto choice = front::parseRendererChoice(v);
      if (!choice) {
        std::fprintf(stderr, "unknown renderer: %s\n", v);
        return std::nullopt;
      }
      a.renderer = *choice;
#endif
    } else if (s == "--help" || s == "-h") {
      return std::nullopt;
    } else {
      std::fprintf(stderr, "unknown argument: %s\n", s.c_str());
      return std::nullopt;
    }
  }
  if (a.headless && !a.script) return std::nullopt;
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
    if (!host->ok()) return nullptr;
    host->boot();
    return host.get();
  };
  scenario::Runner runner(*host, a.fps, std::cout, std::cerr, std::move(hooks));
  return static_cast<int>(runner.run(in, *a.script));
}

int run(const Args& a) {
  HostOptions o;
  if (a.dataDir) o.dataDir = *a.dataDir;
  // a script gets the same frames in every run; a player gets no waits
  o.deterministic = a.headless || a.script.has_value();
  o.seed = a.seedGiven ? a.seed
                       : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  auto hostPtr = std::make_unique<GameHost>(o);
  if (!hostPtr->ok()) {
    std::fprintf(stderr, "planet-idle: %s\n", hostPtr->error().c_str());
    return 2;
  }
  if (a.headless) return runScript(hostPtr, o, a, {});
#ifdef PI_HAVE_SDL
  std::string error;
  front::WindowOptions wo;
  wo.title = "플래닛 아이들 - Planet Idle";
  wo.renderer = a.renderer;
  // a player's game boots first, so that the window paints the first scene's
  // pictures while it opens; a script boots its game itself
  if (!a.script) hostPtr->boot();
  auto window = front::Window::open(wo, &error, a.script ? nullptr : &hostPtr->world());
  if (!window) {
    std::fprintf(stderr, "planet-idle: the window cannot be opened (%s)\n", error.c_str());
    return 2;
  }
  if (a.script) {
    scenario::RunnerHooks hooks;
    hooks.frontEnd = window.get();
    return runScript(hostPtr, o, a, std::move(hooks));
  }
  while (host::runFrame(*hostPtr, *window)) {
  }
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
  std::signal(SIGINT, [](int) { plat::requestQuit(); });
  std::signal(SIGTERM, [](int) { plat::requestQuit(); });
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
  if (!args) {
    usage();
    return 2;
  }
  try {
    return run(*args);
  } catch (const std::exception& e) {
    // a built-in table that cannot be read stops the start with a clear message
    std::fprintf(stderr, "planet-idle: cannot start: %s\n", e.what());
    return 3;
  }
}
