// One entry of the achievement list: its progress bar, its progress text and its
// finished look, by the kind of its achievement (a counter, gold, or all nineteen).
#pragma once
#include <array>
#include <cstdint>

#include "engine/GameObject.h"
#include "engine/Ui.h"

struct userInfo;

class CsAchievementItem : public eng::Component {
 public:
  // Achievement number - 1; set by the controller to the item's place in its list.
  int32_t index = 0;
  eng::Ref<eng::Slider> slider;
  eng::Ref<eng::Text> text;
  // 0: the look of an unfinished item, 1: of a finished one.
  std::array<eng::Ref<eng::GameObject>, 2> looks{};
  // The target the item shows.
  int32_t t = 1;

  enum class Kind { Counter, Gold, All };
  [[nodiscard]] static Kind kindOf(int32_t index) noexcept;

  CsAchievementItem();
  // Refreshes the item from the live record.
  void Setting();
  void Setting(const userInfo& u);

 private:
  void finished();
  void progress(int64_t v);
};
