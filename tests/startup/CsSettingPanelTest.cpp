// The settings panel in the planet field: the music switch and the version line, the
// cloud confirmations through the panel stack, and the web link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Services.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "field/CsGameManager.h"
#include "platform/OpenUrl.h"
#include "startup/CsSettingPanel.h"
#include "tests/support/PanelsFixture.h"

namespace {

// --- the music switch ---

TEST_F(PanelsTest, TheKnobFollowsTheRecordEachTimeThePanelIsShown) {
  // The function passed to play() edits the record the field starts with. A flag of 1 means muted,
  // and v_bgm[1] is the knob's place for it.
  play([](userInfo& u) { u.bgm = 1; });
  click("settingButton");
  CsSettingPanel* s = settings();
  EXPECT_EQ(s->_bgm->localPosition, s->v_bgm[1]);
  EXPECT_EQ(s->versionText->text, "\nversion" + manager().gameVersion);
  back();
  // Written straight into the record, past bgm_check(), so the knob can move only if opening the
  // panel reads the record again.
  manager().user.bgm = 0;
  click("settingButton");
  EXPECT_EQ(s->_bgm->localPosition, s->v_bgm[0]);
}

TEST_F(PanelsTest, AMusicFlagOutsideTheSwitchShowsMuted) {
  // the music player mutes for any value but 0, so the knob says so too
  play([](userInfo& u) { u.bgm = 7; });
  click("settingButton");
  // The knob has two states, so 7 must select entry 1 and not be used as an index itself.
  EXPECT_EQ(settings()->_bgm->localPosition, settings()->v_bgm[1]);
  EXPECT_TRUE(manager().audioSource->mute);
}

TEST_F(PanelsTest, MusicOffMutesAtOnceIsStoredAndHoldsAcrossTheNextTrack) {
  play();
  ASSERT_FALSE(manager().audioSource->mute);
  click("settingButton");
  // Taken after the panel is open, so the difference counts the saves of the click alone.
  const uint64_t saves = manager().saves();
  click("settingPanel/bgmOff");
  EXPECT_TRUE(manager().audioSource->mute);
  EXPECT_EQ(settings()->_bgm->localPosition, settings()->v_bgm[1]);
  EXPECT_EQ(manager().saves(), saves + 1);
  EXPECT_EQ(stored().bgm, 1);
  // the boss dungeon changes the track and applies the record again
  g()->LoadScene("Boss");
  frames(6);
  ASSERT_EQ(world().sceneName(), "Boss");
  // The new clip proves that the track really changed; without it the mute check could pass on the
  // old track.
  EXPECT_EQ(manager().audioSource->clip, manager().audioClips[1]);
  EXPECT_TRUE(manager().audioSource->mute);
}

// --- the question before a rebirth ---

// On unless turned off; the choice is the store's, beside the record and not in it, and
// the knob shows it each time the panel opens.
TEST_F(PanelsTest, TheRebirthQuestionIsOnUntilTurnedOffAndTheStoreKeepsTheChoice) {
  play();
  click("settingButton");
  CsSettingPanel* s = settings();
  EXPECT_EQ(s->_reinAsk->localPosition, s->v_reinAsk[0]);
  EXPECT_EQ(services().store->getString("askRebirth"), std::nullopt);
  const std::string record = *services().store->getString("json");
  click("settingPanel/reinAskOff");
  EXPECT_EQ(s->_reinAsk->localPosition, s->v_reinAsk[1]);
  EXPECT_EQ(services().store->getString("askRebirth"), "0");
  EXPECT_EQ(*services().store->getString("json"), record) << "the record is not the setting's";
  back();
  click("settingButton");
  EXPECT_EQ(s->_reinAsk->localPosition, s->v_reinAsk[1]);
  // numbers outside the switch are no button
  s->invoke("reinAsk_check", "2");
  s->invoke("reinAsk_check", "on");
  EXPECT_EQ(services().store->getString("askRebirth"), "0");
  click("settingPanel/reinAskOn");
  EXPECT_EQ(services().store->getString("askRebirth"), "1");
  EXPECT_EQ(s->_reinAsk->localPosition, s->v_reinAsk[0]);
}

TEST_F(PanelsTest, MusicOnUnmutesAndOtherNumbersAreNoButton) {
  play([](userInfo& u) { u.bgm = 1; });
  click("settingButton");
  settings()->bgm_check(0);
  EXPECT_FALSE(manager().audioSource->mute);
  EXPECT_EQ(stored().bgm, 0);
  const uint64_t saves = manager().saves();
  // invoke() passes its argument as text, so a number out of range and a word that is no number
  // are both tried. Neither may change the flag, move the knob or cause a save.
  settings()->invoke("bgm_check", "2");
  settings()->invoke("bgm_check", "on");
  EXPECT_EQ(manager().user.bgm, 0);
  EXPECT_EQ(manager().saves(), saves);
  EXPECT_EQ(settings()->_bgm->localPosition, settings()->v_bgm[0]);
}

// --- cloud confirmations ---

TEST_F(PanelsTest, CloudButtonsOpenTheirConfirmationOnThePanelStack) {
  play();
  click("settingButton");
  click("settingPanel/saveButton");
  EXPECT_TRUE(active("savePanel"));
  // The settings panel stays on the stack below the confirmation, which is why the back key closes
  // the confirmation alone.
  ASSERT_EQ(g()->onPanel.size(), 2u);
  EXPECT_EQ(g()->onPanel.back().get(), find("savePanel"));
  back();
  EXPECT_FALSE(active("savePanel"));
  EXPECT_TRUE(active("settingPanel"));
  click("settingPanel/loadButton");
  EXPECT_TRUE(active("loadPanel"));
  click("loadPanel/cancelButton");
  EXPECT_FALSE(active("loadPanel"));
  EXPECT_EQ(g()->onPanel.size(), 1u);
}

TEST_F(PanelsTest, ConfirmingHandsOverToTheControllersCloudEntryPoints) {
  play();
  click("settingButton");
  click("settingPanel/saveButton");
  click("savePanel/confirmButton");
  // Save() closes the confirmation first, whatever the exchange then does
  EXPECT_FALSE(active("savePanel"));
  // Usable again because confirming the save closed its dialog but left the settings panel open.
  click("settingPanel/loadButton");
  click("loadPanel/confirmButton");
  EXPECT_FALSE(active("loadPanel"));
  EXPECT_EQ(manager().sceneName, "Game");
}

// --- the web page ---

TEST_F(PanelsTest, TheWebButtonOpensTheConfiguredAddressAndNothingElse) {
  std::vector<std::string> opened;
  // Runs the real address check of plat::openUrl but replaces the browser start with a recorder,
  // so `opened` holds just the addresses that passed the check.
  services().openUrl = [&](const std::string& u) {
    return plat::openUrl(u, [&](const std::string& checked) {
      opened.push_back(checked);
      return true;
    });
  };
  play();
  click("settingButton");
  click("settingPanel/urlButton");
  settings()->url("");
  eng::LogCapture log;
  settings()->url("javascript:alert(1)");
  settings()->url("file:///etc/passwd");
  // Two entries for the two accepted requests; the javascript: and file: addresses were refused
  // before the recorder was reached.
  EXPECT_EQ(opened, (std::vector<std::string>{services().settings.webAddress, services().settings.webAddress}));
  EXPECT_TRUE(log.contains("web page: refused the address \"javascript:alert(1)\""));
}

TEST_F(PanelsTest, AFailedBrowserStartIsLoggedNotHidden) {
  // The launcher answers false for an address that passes the check, so the message logged is the
  // one for a failed start, not the one for a refusal.
  services().openUrl = [](const std::string& u) { return plat::openUrl(u, [](const std::string&) { return false; }); };
  play();
  eng::LogCapture log;
  settings()->url("https://example.com/x");
  EXPECT_TRUE(log.contains("web page: the browser could not be started for https://example.com/x"));
}

}  // namespace
