// The story panel: a picture book paged with one button, opened through the scene
// controller's panel stack and closed by the press after its last page.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/Ui.h"

class storyPanel : public eng::Component {
 public:
  // The controller whose panel stack the panel closes on: the planet field's (GM) or
  // the stage's (SM), reached through its operations by name.
  eng::Ref<eng::Component> GM;
  eng::Ref<eng::Component> SM;
  // The picture shown, from 0.
  int32_t index = 0;
  eng::Ref<eng::Image> image;
  std::vector<eng::Sprite> sprites;
  // The words laid over each picture, and the page counter; both may be left unset.
  eng::Ref<eng::Text> caption;
  std::vector<std::string> captions;
  eng::Ref<eng::Text> pageText;

  storyPanel();
  // Every opening starts at the first picture.
  void onEnable() override;
  void Next();

 private:
  void showPage();
};
