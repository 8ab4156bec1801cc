// A running game in the stage: play() enters it after the opening was seen with thirty
// bosses beaten, and the helpers fire at the monster, kill it, wait for the next scene
// and read the floating numbers and the leaderboard reports.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Manager.h"
#include "core/Services.h"
#include "engine/Physics.h"
#include "engine/Ui.h"
#include "platform/FakeGamesService.h"
#include "platform/GamesService.h"
#include "stage/CsStageManager.h"
#include "stage/CsStageMonster.h"
#include "tests/support/GameFixture.h"

class StageTest : public GameFixture {
 protected:
  // Enters the stage after its opening was seen, thirty bosses beaten.
  void play(const std::function<void(userInfo&)>& prepare = {}) {
    enterScene("Stage", [&](userInfo& u) {
      u.tutorial = 4;
      u.bossCount = 30;
      u._Planet = 1;
      if (prepare) prepare(u);
    });
    ASSERT_NE(s(), nullptr);
    ASSERT_NE(mon(), nullptr);
  }
  CsStageManager* s() { return world().findComponent<CsStageManager>(); }
  CsStageMonster* mon() { return s() ? s()->csMonster.get() : nullptr; }
  // Runs frames until the next scene has replaced this one and has started.
  void waitScene() {
    const int id = world().sceneId();
    for (int i = 0; i < 120 && world().sceneId() == id; ++i) frames(1);
    ASSERT_NE(world().sceneId(), id);
    frames(2);
  }
  // One projectile reaches the monster.
  void hit() {
    eng::GameObject* b = s()->launchBullet({0, 0, 0}, 0);
    ASSERT_NE(b, nullptr);
    mon()->onTriggerEnter(*b->child(0)->getComponent<eng::Collider>());
  }
  // A kill of the monster now on screen.
  void kill() {
    mon()->MonsterHP = 1;
    hit();
  }
  // A plain upgrade table: attack 100, critical bonus 10 %, the given chance.
  void plainAttack(float chance = 0) { manager().UserReinforce.r = {{100, 0, 10.0f, chance, 0, 0}}; }
  // The shown floating numbers of this scene.
  std::vector<eng::Text*> shownNumbers() {
    std::vector<eng::Text*> out;
    for (eng::GameObject* o : world().findAll("hudText", false)) out.push_back(o->getComponent<eng::Text>());
    return out;
  }
  std::vector<std::pair<std::string, int64_t>> reports() {
    auto* fake = dynamic_cast<plat::FakeGamesService*>(services().games);
    return fake ? fake->reports() : std::vector<std::pair<std::string, int64_t>>{};
  }
};
