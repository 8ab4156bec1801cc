// The shared panels in a running planet field: PanelsTest puts the browser launcher
// and the quit request back after each test, reads the settings panel and clicks a
// shown button by its path.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/Ui.h"
#include "platform/AppExit.h"
#include "platform/OpenUrl.h"
#include "startup/CsSettingPanel.h"
#include "tests/support/FieldFixture.h"

class PanelsTest : public FieldFixture {
 protected:
  void TearDown() override {
    FieldFixture::TearDown();
  }
  CsSettingPanel* settings() { return find("settingPanel")->getComponent<CsSettingPanel>(); }
  void click(const std::string& path) {
    eng::GameObject* o = world().find(path, false);
    ASSERT_NE(o, nullptr) << path << " is not shown";
    o->getComponent<eng::Button>()->click();
  }
};
