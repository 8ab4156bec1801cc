// The aura panel in the planet field: progress rows refreshed every frame while it is
// shown, unlocking by lifetime kills, wearing an aura and showing it on the home
// planet, and the worn aura at the next start.
#include <gtest/gtest.h>

#include <string>

#include "collection/CsAuraPanel.h"
#include "core/Services.h"
#include "engine/Ui.h"
#include "field/CsGameManager.h"
#include "tests/support/FieldFixture.h"

namespace {

// The tests start the field with a prepared user record, open the aura panel and compare its rows
// with that record. Kill counts tPlanet1 to tPlanet5 are set against the thresholds in
// planetCount, and a row unlocks when its count reaches the threshold. Wearing an aura writes its
// number to the record, with 0 for none, and shows the matching object on the home planet. Auras
// are numbered from 1 while the arrays start at 0, so the helpers subtract one.
class AuraTest : public FieldFixture {
 protected:
  void play(const std::function<void(userInfo&)>& prepare = {}) {
    FieldFixture::play(prepare);
    // A fatal failure in the base call leaves just that call, so it is checked here before the
    // panel is looked up.
    if (HasFatalFailure()) return;
    ASSERT_NE(panel(), nullptr);
  }
  CsAuraPanel* panel() {
    eng::GameObject* p = find("auraPanel");
    return p ? p->getComponent<CsAuraPanel>() : nullptr;
  }
  // Turns a row number into the name of its scene object: "sliders" and 2 give "sliders[1]".
  static std::string i(const char* field, int k) { return std::string(field) + "[" + std::to_string(k - 1) + "]"; }
  // The row counts as locked when its picture is opaque black. The other five parts are checked to
  // agree with that, so a half-switched row fails even when the returned value is the one the
  // caller wants.
  bool rowLocked(int k) {
    CsAuraPanel* a = panel();
    const eng::Color c = a->sprites[static_cast<size_t>(k - 1)]->color;
    const bool blackPicture = c.r == 0 && c.g == 0 && c.b == 0 && c.a == 1;
    EXPECT_EQ(active(i("sliders", k)), blackPicture) << k;
    EXPECT_EQ(active(i("oneLineText", k)), blackPicture) << k;
    EXPECT_EQ(active(i("twoLineText", k)), blackPicture) << k;
    EXPECT_EQ(active(i("threeLineText", k)), !blackPicture) << k;
    EXPECT_EQ(active(i("slidersButton", k)), !blackPicture) << k;
    return blackPicture;
  }
  // Gives 0 when no aura shows, its number when exactly one does and -1 for more: with 2 and 4
  // active the result goes from 2 to -1 and stays there.
  int shownAura() {
    int shown = 0;
    for (size_t k = 0; k < g()->auras.size(); ++k)
      if (g()->auras[k]->activeSelf()) shown = shown == 0 ? static_cast<int>(k) + 1 : -1;
    return shown;
  }
};

TEST_F(AuraTest, ARowJustShortOfItsThresholdUnlocksAtTheNextFrame) {
  play([](userInfo& u) { u.tPlanet2 = 99; });
  // The threshold is lowered before the panel opens, so 99 kills are one short and the bar stands
  // at 99 / 100 = 0.99.
  panel()->planetCount[1] = 100;
  g()->AuraOpen();
  EXPECT_EQ(panel()->texts[1]->text, "99 / 100");
  EXPECT_FLOAT_EQ(panel()->sliders[1]->value, 0.99f);
  EXPECT_TRUE(rowLocked(2));
  manager().user.tPlanet2 += 1;
  // The rows are refreshed by the frame, so the added kill shows after one has run.
  frames(1);
  EXPECT_EQ(panel()->texts[1]->text, "100 / 100");
  EXPECT_EQ(panel()->sliders[1]->value, 1.0f);
  EXPECT_FALSE(rowLocked(2));
  EXPECT_TRUE(rowLocked(1));
}

TEST_F(AuraTest, RowsReadPlainNumbersAgainstTheScenesThresholds) {
  play([](userInfo& u) {
    u.tPlanet1 = 123456;
    u.tPlanet5 = 499;
  });
  g()->AuraOpen();
  const CsAuraPanel* a = panel();
  EXPECT_EQ(a->planetCount, (std::array<int32_t, 5>{10000, 5000, 2000, 1000, 500}));
  EXPECT_EQ(a->texts[0]->text, "123456 / 10000");
  EXPECT_FALSE(rowLocked(1));
  EXPECT_EQ(a->texts[4]->text, "499 / 500");
  EXPECT_TRUE(rowLocked(5));
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(a->texts[static_cast<size_t>(k - 1)]->text, "0 / " + std::to_string(a->planetCount[static_cast<size_t>(k - 1)]));
}

// With no kills and a threshold of 0 the plain quotient would be 0 / 0, which is not a number; the
// bar must be full and the row open.
TEST_F(AuraTest, AThresholdOfZeroLeavesAFullBarNotADivisionByZero) {
  play();
  panel()->planetCount[3] = 0;
  g()->AuraOpen();
  EXPECT_EQ(panel()->sliders[3]->value, 1.0f);
  EXPECT_FALSE(rowLocked(4));
}

TEST_F(AuraTest, WearingAuraThreeLabelsTheButtonsAndShowsItOnTheHomePlanet) {
  // Exactly the threshold of 2000, so reaching it is enough to unlock.
  play([](userInfo& u) { u.tPlanet3 = 2000; });
  g()->AuraOpen();
  ASSERT_TRUE(active("slidersButton[2]"));
  find("slidersButton[2]")->getComponent<eng::Button>()->click();
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(panel()->puttexts[static_cast<size_t>(k - 1)]->text, k == 3 ? "착용중" : "착 용");
  EXPECT_EQ(manager().user.putAura, 3);
  EXPECT_EQ(shownAura(), 3);
  // kept at once, so leaving through the exit dialog keeps it too
  EXPECT_EQ(stored().putAura, 3);
}

// With 999 of 1000 kills aura 4 is one short. It is tried directly and by method name, and 0 and 6
// lie just outside the range of 1 to 5.
TEST_F(AuraTest, ALockedAuraCannotBeWornByAnyRoute) {
  play([](userInfo& u) { u.tPlanet4 = 999; });
  panel()->putAura(4);
  panel()->invoke("putAura", "4");
  panel()->putAura(0);
  panel()->putAura(6);
  EXPECT_EQ(manager().user.putAura, 0);
  EXPECT_EQ(shownAura(), 0);
  for (auto& t : panel()->puttexts) EXPECT_EQ(t->text, "착 용");
}

TEST_F(AuraTest, WithNoAuraWornTheSceneKeepsItsAurasAsPlaced) {
  play();
  EXPECT_EQ(shownAura(), 0);
}

TEST_F(AuraTest, TheWornAuraShowsAtStartAndItsButtonSaysSoFromTheFirstShowing) {
  play([](userInfo& u) {
    u.putAura = 4;
    u.tPlanet4 = 5000;
  });
  // Checked before the panel is opened, so showing the worn aura does not depend on opening it.
  EXPECT_EQ(shownAura(), 4);
  g()->AuraOpen();
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(panel()->puttexts[static_cast<size_t>(k - 1)]->text, k == 4 ? "착용중" : "착 용");
}

TEST_F(AuraTest, TheRowsFollowTheRecordOnlyWhileThePanelIsShown) {
  play([](userInfo& u) { u.tPlanet1 = 5; });
  g()->AuraOpen();
  EXPECT_EQ(panel()->texts[0]->text, "5 / 10000");
  manager().user.tPlanet1 = 6;
  frames(1);
  EXPECT_EQ(panel()->texts[0]->text, "6 / 10000");
  g()->AuraClose();
  // Closing takes some time, and the check below needs the panel to be inactive: the text then
  // stays at 6 while the record says 7.
  seconds(0.3f);
  ASSERT_FALSE(active("auraPanel"));
  manager().user.tPlanet1 = 7;
  frames(1);
  EXPECT_EQ(panel()->texts[0]->text, "6 / 10000");
  g()->AuraOpen();
  // No frame runs after the opening, so the opening itself must refresh the rows.
  EXPECT_EQ(panel()->texts[0]->text, "7 / 10000");
}

}  // namespace
