// A running game for the scene benchmarks: a fresh data folder of its own, the host
// booted, the record put in place and one scene loaded and started; all gone again
// when it ends.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/Manager.h"
#include "core/UserInfo.h"
#include "engine/Log.h"
#include "bench/BenchHost.h"
#include "host/GameHost.h"

namespace {

const bool kQuiet = (eng::setLogSink([](std::string_view) {}), true);
constexpr float kFrame = 1.0f / 60.0f;

class SceneAtLoad {
 public:
  // `tag` names the data folder; with `fileStore` the record lives in files, else in
  // memory.
  SceneAtLoad(const std::string& tag, const char* scene, const userInfo& record, bool fileStore = false) {
    dir_ = std::filesystem::temp_directory_path() / ("pi-bench-" + tag + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    host_ = std::make_unique<GameHost>(benchHostOptions(dir_, fileStore));
    host_->boot();
    host_->frame(kFrame);
    Manager::instance->user = record;
    host_->world().loadScene(scene);
    host_->frame(kFrame);
  }
  ~SceneAtLoad() {
    host_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  SceneAtLoad(const SceneAtLoad&) = delete;
  SceneAtLoad& operator=(const SceneAtLoad&) = delete;

  [[nodiscard]] eng::World& world() const { return host_->world(); }
  // The scene's controller (or any other component of the running scenes).
  template <class C>
  [[nodiscard]] C* find() const {
    return world().findComponent<C>();
  }
  void frame() { host_->frame(kFrame); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<GameHost> host_;
};

}  // namespace
