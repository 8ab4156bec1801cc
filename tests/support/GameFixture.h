// A running game for behaviour tests: a host with an in-memory store and the
// scripted games service, the splash scene booted, and helpers to enter a play
// scene with a prepared record, to advance time, and to read the scene and the record.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/Manager.h"
#include "core/Services.h"
#include "core/UserInfo.h"
#include "engine/Ui.h"
#include "host/GameHost.h"

class GameFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("pi-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    HostOptions o;
    o.dataDir = dir_;
    o.memoryStore = useMemoryStore();
    o.fakeGames = true;
    o.logFile = false;
    o.seed = 1;
    host = std::make_unique<GameHost>(o);
    host->boot();
  }
  void TearDown() override {
    host.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  virtual bool useMemoryStore() const { return true; }

  Manager& manager() { return *Manager::instance.get(); }
  eng::World& world() { return host->world(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) host->frame(kFrame);
  }
  void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }

  // Leaves the splash at once for `scene`, with the record as `prepare` makes it
  // (a fresh record by default, tutorial not yet taken).
  void enterScene(const std::string& scene, const std::function<void(userInfo&)>& prepare = {}) {
    frames(1);  // tables loaded, sign-in asked
    userInfo u;
    if (prepare) prepare(u);
    manager().user = u;
    world().loadScene(scene);
    frames(1);
  }

  eng::GameObject* find(const std::string& name) { return world().find(name, true); }
  // The object is there and shown.
  bool active(const std::string& name) {
    auto* o = find(name);
    return o && o->activeInHierarchy();
  }
  eng::Button* button(const std::string& name) {
    auto* o = find(name);
    return o ? o->getComponent<eng::Button>() : nullptr;
  }
  // The first text on or below the object, "<none>" without one; unless
  // `includeInactive`, a hidden object counts as none.
  std::string text(const std::string& name, bool includeInactive = true) {
    auto* o = world().find(name, includeInactive);
    auto* t = o ? o->getComponentInChildren<eng::Text>() : nullptr;
    return t ? t->text : std::string("<none>");
  }
  // The back key, and the frame that serves it.
  void back() {
    world().pressBack();
    frames(1);
  }
  // The record in play, and the record as the store holds it.
  userInfo& rec() { return manager().user; }
  userInfo stored() {
    auto p = parseUserInfo(services().store->getString("json").value_or(""));
    EXPECT_TRUE(p.record.has_value());
    return p.record.value_or(userInfo{});
  }

  std::unique_ptr<GameHost> host;

 private:
  std::filesystem::path dir_;
};
