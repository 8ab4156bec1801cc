// One entry of the relic list: the relic's picture in black while it is not held and
// in full colour once it is, with the label that says which.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Ui.h"

class CsRelicItem : public eng::Component {
 public:
  // The relic's number, 1 to 10.
  int32_t index = 1;
  eng::Ref<eng::Image> image;
  // The object that carries the label, and the label itself (taken from it).
  eng::Ref<eng::GameObject> Text;
  eng::Ref<eng::Text> setText;
  // The label once the relic is held, and while it is not (before the suffix).
  std::string get;
  std::string set;

  static constexpr std::string_view kNotHeldSuffix = "\n 클리어 시 획득";

  void onEnable() override;
  void update() override;
  void Setting();
};
