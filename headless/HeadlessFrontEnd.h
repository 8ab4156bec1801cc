// The front end of a headless run: no window, no input of its own (the script gives
// it), a fixed frame step and nothing drawn.
#pragma once
#include "host/FrontEnd.h"

namespace headless {

class HeadlessFrontEnd final : public host::FrontEnd {
 public:
  explicit HeadlessFrontEnd(int fps = 60) : dt_(1.0f / static_cast<float>(fps > 0 ? fps : 60)) {}
  bool pumpInput(eng::World&) override { return true; }
  float frameSeconds() override { return dt_; }
  void present(eng::World&) override {}
  bool screenshot(eng::World&, const std::string&) override { return false; }

 private:
  float dt_;
};

}  // namespace headless
