// The splash scene's controller: tables, sign-in, load or create the record, the
// splash fade, the intro pages on the first run, and the load of the play scene.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"

class CsSplashManager : public eng::Component {
 public:
  eng::Ref<eng::Image> splash;
  eng::Ref<eng::GameObject> title;
  std::vector<eng::Ref<eng::GameObject>> introPages;
  eng::Ref<eng::GameObject> FailPanel;
  int32_t opening = 0;

  CsSplashManager();
  void start() override;
  // The back key on an intro page skips the rest of the intro, as passing the last
  // page does.
  void update() override;

  void Login();
  void LoginSuccess();
  void _Splash();
  void intro(int t);
  void GameExit();

 private:
  eng::Task Splash();
  eng::Task loadScene();
};
