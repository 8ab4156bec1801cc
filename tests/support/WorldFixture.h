// A bare engine world for the engine's tests: frames of 1/60 s, and a component that
// logs each hook the world calls on it.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/World.h"

class WorldFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  // Writes the name of every hook it gets into `log`, when there is one.
  struct Probe : eng::Component {
    std::vector<std::string>* log = nullptr;
    void say(const char* s) {
      if (log) log->push_back(s);
    }
    void awake() override { say("awake"); }
    void onEnable() override { say("enable"); }
    void start() override { say("start"); }
    void update() override { say("update"); }
    void onDisable() override { say("disable"); }
    void onDestroy() override { say("destroy"); }
  };

  void frames(int n) {
    for (int i = 0; i < n; ++i) world.tick(kFrame);
  }

  eng::World world;
};
