// Start-up: tables, sign-in, the record, the splash fade, the intro pages and the
// load of the play scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "core/Manager.h"
#include "engine/Ui.h"
#include "platform/GamesService.h"
#include "platform/GamesServiceSwitches.h"
#include "startup/CsSplashManager.h"
#include "tests/support/GameFixture.h"

namespace {

class SplashTest : public GameFixture {
 protected:
  bool active(const char* name) {
    auto* o = find(name);
    return o && o->activeInHierarchy();
  }
};

TEST_F(SplashTest, FirstRunCreatesTheRecordFadesAndShowsTheFirstIntroPage) {
  frames(2);  // start (tables, sign-in), then the sign-in answer
  auto& st = host->store();
  ASSERT_TRUE(st.hasKey("id"));
  EXPECT_EQ(st.getString("id"), host->games().playerId());
  auto rec = parseUserInfo(*st.getString("json"));
  ASSERT_TRUE(rec.record);
  EXPECT_EQ(rec.record->Id, host->games().playerId());
  EXPECT_EQ(rec.record->tutorial, 0);
  EXPECT_TRUE(active("splash"));
  seconds(1.0f);
  EXPECT_TRUE(active("splash")) << "the fade takes 0.25 s after the 1 s wait";
  seconds(0.3f);
  EXPECT_FALSE(active("splash"));
  EXPECT_TRUE(active("introPages[0]"));
  EXPECT_FALSE(active("title"));
  EXPECT_EQ(world().sceneName(), "Splash");
}

TEST_F(SplashTest, IntroPagesAdvanceAndThePastTheLastLoadsGame) {
  frames(2);
  seconds(1.5f);
  auto* ctl = world().findComponent<CsSplashManager>();
  ASSERT_NE(ctl, nullptr);
  find("introPages[0]")->getComponent<eng::Button>()->click();
  EXPECT_TRUE(active("introPages[1]"));
  EXPECT_FALSE(active("introPages[0]"));
  ctl->intro(3);
  EXPECT_TRUE(active("title"));
  seconds(0.4f);
  EXPECT_EQ(world().sceneName(), "Splash");
  seconds(0.3f);
  EXPECT_EQ(world().sceneName(), "Game");
}

// The title takes the splash logo's place, and passing the last intro page shows it
// over that page while the play scene loads.
TEST_F(SplashTest, TheTitleShowsWhereTheLogoFadedAndOverTheLastIntroPage) {
  frames(2);
  for (auto [title, splash] : {std::pair{"title/logo", "splash/studioLogo"}, std::pair{"title/titleText", "splash/studioName"}}) {
    ASSERT_NE(world().find(title, true), nullptr) << title;
    ASSERT_NE(world().find(splash, true), nullptr) << splash;
    EXPECT_EQ(world().find(title, true)->worldPosition(), world().find(splash, true)->worldPosition()) << title;
  }
  seconds(1.5f);
  auto* ctl = world().findComponent<CsSplashManager>();
  ctl->intro(3);
  ASSERT_TRUE(active("title"));
  ASSERT_TRUE(active("introPages[0]"));
  // later children draw over earlier ones
  const auto& layer = find("title")->parent()->children();
  const auto at = [&](const char* n) { return std::find(layer.begin(), layer.end(), find(n)) - layer.begin(); };
  EXPECT_GT(at("title"), at("introPages[2]"));
  EXPECT_LT(at("title"), at("splash"));
}

// The back key (Escape) on an intro page skips the intro: the title shows and the
// field loads, once however often it is pressed; before the pages it does nothing.
TEST_F(SplashTest, TheBackKeyOnAnIntroPageSkipsTheIntro) {
  frames(2);
  back();
  EXPECT_FALSE(active("title"));
  seconds(1.5f);
  find("introPages[0]")->getComponent<eng::Button>()->click();
  ASSERT_TRUE(active("introPages[1]"));
  back();
  EXPECT_TRUE(active("title"));
  back();
  const int loads = world().scenesLoaded();
  seconds(1.0f);
  EXPECT_EQ(world().sceneName(), "Game");
  EXPECT_EQ(world().scenesLoaded(), loads + 1);
}

TEST_F(SplashTest, LaterLaunchOpensTheSceneNamedInTheRecordWithoutIntro) {
  userInfo u;
  u.Id = "someone-else";
  u.NowStage = "Stage";
  u.gold = 12345;
  host->store().setString("json", userInfoToJson(u));
  host->store().setString("id", "someone-else");
  frames(2);
  // whoever signs in gets the record on the device, Id included
  EXPECT_EQ(manager().user.Id, "someone-else");
  EXPECT_EQ(manager().user.gold, 12345);
  seconds(1.3f);
  EXPECT_TRUE(active("title"));
  EXPECT_FALSE(active("introPages[0]"));
  seconds(0.6f);
  EXPECT_EQ(world().sceneName(), "Stage");
}

TEST_F(SplashTest, FailedSignInShowsFailPanelLeavesTheStoreAndLoadsNothing) {
  host->gameSwitches()->setSignInResult(false);
  frames(2);
  EXPECT_TRUE(active("FailPanel"));
  EXPECT_FALSE(host->store().hasKey("id"));
  EXPECT_FALSE(host->store().hasKey("json"));
  // the tables were loaded all the same
  EXPECT_GE(manager().UserBoss.r.size(), 30u);
  seconds(5);
  EXPECT_EQ(world().sceneName(), "Splash");
  EXPECT_TRUE(active("splash"));
}

TEST_F(SplashTest, AStoredSceneNameThatIsNoPlaySceneOpensGame) {
  userInfo u;
  u.NowStage = "../../etc";
  host->store().setString("json", userInfoToJson(u));
  host->store().setString("id", "p");
  frames(2);
  seconds(2.5f);
  EXPECT_EQ(world().sceneName(), "Game");
}

}  // namespace
