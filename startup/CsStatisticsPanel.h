// The statistics page: each time it is shown, its figures are read afresh from the
// record and the running game's statistics.
#pragma once
#include <array>

#include "core/Statistics.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"

class CsStatisticsPanel : public eng::Component {
 public:
  // The figure of each line, in the order of statistics::lines.
  std::array<eng::Ref<eng::Text>, statistics::kLines> values;

  void onEnable() override;
  // While it is open the played time keeps counting on it.
  void update() override;

 private:
  void fill();
  float sinceFill_ = 0.0f;
};
