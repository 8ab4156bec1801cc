// The shared panels: settings with its music switch, leaderboard screen, cloud
// confirmations and web link; the story picture book; the exit dialog.
#include "scenes/SettingsPanels.h"

#include <string>

#include "core/Services.h"
#include "engine/Ui.h"
#include "scenes/Art.h"
#include "scenes/PlayKit.h"
#include "scenes/UiKit.h"
#include "startup/CsLeaderboardPanel.h"
#include "startup/CsSettingPanel.h"
#include "startup/storyPanel.h"

namespace scenes {

namespace {

using namespace kit;

// The panels' titles leave more room at the sides than other dialogs.
constexpr TitleLook kPanelTitle{42, 160, 50, 32};

eng::Button* closeIcon(GameObject* parent, Vec2 pos, eng::Component* controller) {
  return kit::closeIcon(parent, "closeButton", pos, ui::op(controller, "closePanel"));
}

// A button with an icon on its left and its label beside it.
eng::Button* iconLabelButton(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, int style,
                             std::string_view icon, const std::string& text, eng::Binding b, float font = 24) {
  eng::Button* btn = ui::button(parent, name, pos, size, style, "", std::move(b));
  const float iconSize = size.y - 18;
  ui::image(btn->gameObject(), "icon", {-size.x * 0.5f + iconSize * 0.5f + 14, 0}, {iconSize, iconSize},
            art::icon(icon))
      ->raycastTarget = false;
  label(btn->gameObject(), "label", text, {iconSize * 0.5f + 4, 0}, {size.x - iconSize - 30, size.y - 8}, font);
  return btn;
}

// A yes-or-no question whose confirm button calls `confirmOp` of the controller.
GameObject* confirmation(GameObject* parent, eng::Component* controller, const std::string& name,
                         const std::string& title, const std::string& message, const std::string& confirm,
                         const std::string& confirmOp) {
  GameObject* d = dialog(parent, name, {640, 360}, title, 0, kPanelTitle);
  label(d, "message", message, {0, 24}, {580, 120}, 26);
  ui::button(d, "confirmButton", {-125, -110}, {220, 70}, 1, confirm, ui::op(controller, confirmOp), 28);
  ui::button(d, "cancelButton", {125, -110}, {220, 70}, 4, "취소", ui::op(controller, "closePanel"), 28);
  return d;
}

void buildLeaderboardPanel(GameObject* canvas, eng::Component* controller) {
  GameObject* d = dialog(canvas, "leaderboardPanel", {1060, 640}, "순위표", 0, kPanelTitle);
  closeIcon(d, {476, 266}, controller);
  auto* screen = d->addComponent<CsLeaderboardPanel>();
  screen->controller = controller;
  const char* headings[2] = {"보스 처치", "스테이지"};
  const char* icons[2] = {"boss", "dungeon"};
  constexpr size_t kLines = 10;
  for (size_t b = 0; b < 2; ++b) {
    const float x = b == 0 ? -258.0f : 258.0f;
    eng::Image* col = ui::panel(d, idx("boards", b), {x, -34}, {500, 530}, 1);
    col->raycastTarget = false;
    GameObject* c = col->gameObject();
    ui::image(c, "icon", {-130, 228}, {52, 52}, art::icon(icons[b]))->raycastTarget = false;
    label(c, "heading", headings[b], {10, 228}, {240, 44}, 28, kGoldText)->bold = true;
    label(c, "rankHead", "순위", {-196, 184}, {70, 30}, 18, kSoftText);
    label(c, "nameHead", "이름", {-60, 184}, {200, 30}, 18, kSoftText, eng::Align::Left);
    label(c, "scoreHead", "기록", {160, 184}, {120, 30}, 18, kSoftText, eng::Align::Right);
    for (size_t i = 0; i < kLines; ++i) {
      const float y = 146.0f - 38.0f * static_cast<float>(i);
      GameObject* row = ui::node(c, "rows[" + std::to_string(b) + "]" + idx("", i), {0, y}, {470, 36});
      eng::Image* stripe = ui::image(row, "stripe", {0, 0}, {470, 34}, nullptr,
                                     i % 2 == 0 ? Color{0.3f, 0.4f, 0.8f, 0.18f} : Color{0, 0, 0, 0});
      stripe->raycastTarget = false;
      stripe->cornerRadius = 8;
      CsLeaderboardPanel::Row r;
      r.row = row;
      r.stripe = stripe;
      r.stripeColor = stripe->color;
      r.rank = label(row, "rank", "", {-196, 0}, {70, 34}, 22);
      r.name = label(row, "name", "", {-60, 0}, {240, 34}, 22, kWhite, eng::Align::Left);
      r.score = label(row, "score", "", {155, 0}, {130, 34}, 22, kWhite, eng::Align::Right);
      row->setActive(false);
      screen->rows[b].push_back(r);
    }
    screen->emptyTexts[b] = label(c, idx("emptyTexts", b), "아직 기록이 없습니다", {0, 40}, {440, 40}, 22, kSoftText);
  }
  screen->install();
}

const char* const kStoryCaptions[art::kStoryPages] = {
    "차원의 틈이 열리고,\n길들지 않은 행성들이 쏟아져 나왔습니다.",
    "행성들 너머에는 서른 보스의 함대가\n수호자를 기다리고 있습니다.",
    "수호자들이 힘을 모으면\n우주에 다시 평화가 찾아올 것입니다.",
};

}  // namespace

CsSettingPanel* buildSettingPanel(GameObject* canvas, eng::Component* controller, PanelOwner owner) {
  GameObject* d = dialog(canvas, "settingPanel", {700, 560}, "설정", 0, kPanelTitle);
  auto* s = d->addComponent<CsSettingPanel>();
  (owner == PanelOwner::Field ? s->csGame : s->csStage) = controller;
  closeIcon(d, {304, 236}, controller);

  // the switches: the knob is the gold frame behind the chosen button
  label(d, "bgmLabel", "배경음악", {-200, 150}, {200, 40}, 26, kWhite, eng::Align::Left)->bold = true;
  s->v_bgm = {Vec3{40, 150, 0}, Vec3{220, 150, 0}};
  eng::Image* knob = ui::image(d, "_bgm", {s->v_bgm[0].x, s->v_bgm[0].y}, {184, 82}, art::button(184, 82, 2));
  knob->raycastTarget = false;
  s->_bgm = knob->gameObject();
  iconLabelButton(d, "bgmOn", {40, 150}, {164, 64}, 0, "music_on", "켜기", ui::op(s, "bgm_check", "0"));
  iconLabelButton(d, "bgmOff", {220, 150}, {164, 64}, 4, "music_off", "끄기", ui::op(s, "bgm_check", "1"));

  label(d, "reinAskLabel", "환생 전에 묻기", {-200, 62}, {200, 40}, 26, kWhite, eng::Align::Left)->bold = true;
  s->v_reinAsk = {Vec3{40, 62, 0}, Vec3{220, 62, 0}};
  eng::Image* askKnob =
      ui::image(d, "_reinAsk", {s->v_reinAsk[0].x, s->v_reinAsk[0].y}, {184, 82}, art::button(184, 82, 2));
  askKnob->raycastTarget = false;
  s->_reinAsk = askKnob->gameObject();
  ui::button(d, "reinAskOn", {40, 62}, {164, 64}, 0, "켜기", ui::op(s, "reinAsk_check", "0"), 24);
  ui::button(d, "reinAskOff", {220, 62}, {164, 64}, 4, "끄기", ui::op(s, "reinAsk_check", "1"), 24);

  iconLabelButton(d, "leaderboardButton", {-160, -26}, {300, 76}, 1, "leaderboard", "순위표",
                  ui::op(s, "showLeaderboardUI"));
  iconLabelButton(d, "urlButton", {160, -26}, {300, 76}, 0, "home", "홈페이지",
                  ui::op(s, "url", services(d->world()).settings.webAddress));
  iconLabelButton(d, "saveButton", {-160, -122}, {300, 76}, 0, "cloud_save", "클라우드 저장", ui::op(s, "saveOpen"));
  iconLabelButton(d, "loadButton", {160, -122}, {300, 76}, 0, "cloud_load", "클라우드 불러오기",
                  ui::op(s, "loadOpen"), kReadableText);
  s->versionText = label(d, "versionText", "", {0, -212}, {600, 64}, kReadableText, kSoftText);

  s->savePanel = confirmation(canvas, controller, "savePanel", "클라우드 저장",
                              "지금 기록을 클라우드에\n저장하시겠습니까?", "저장", "Save");
  s->loadPanel = confirmation(canvas, controller, "loadPanel", "클라우드 불러오기",
                              "클라우드의 기록으로 바꾸시겠습니까?\n지금 기록은 사라집니다.", "불러오기", "Load");
  buildLeaderboardPanel(canvas, controller);
  return s;
}

storyPanel* buildStoryPanel(GameObject* canvas, eng::Component* controller, PanelOwner owner) {
  GameObject* d = dialog(canvas, "storyPanel", {1000, 660}, "이야기", 0, kPanelTitle);
  auto* st = d->addComponent<storyPanel>();
  (owner == PanelOwner::Field ? st->GM : st->SM) = controller;
  closeIcon(d, {452, 282}, controller);
  for (int i = 0; i < art::kStoryPages; ++i) {
    st->sprites.push_back(art::storyPage(i));
    st->captions.emplace_back(kStoryCaptions[i]);
  }
  // a tap on the picture turns the page, as the button does
  eng::Image* picture = ui::image(d, "image", {0, 30}, {800, 450}, art::storyPage(0));
  picture->gameObject()->addComponent<eng::Button>()->onClick = ui::op(st, "Next");
  st->image = picture;
  eng::Image* captionBack = ui::image(d, "captionBack", {0, -149}, {800, 92}, nullptr, {0.02f, 0.03f, 0.12f, 0.78f});
  captionBack->raycastTarget = false;
  captionBack->cornerRadius = 0;
  st->caption = label(d, "caption", "", {0, -149}, {780, 84}, 26);
  st->pageText = label(d, "pageText", "", {-380, -262}, {120, 36}, kReadableText, kSoftText);
  ui::button(d, "nextButton", {330, -262}, {220, 66}, 1, "다음", ui::op(st, "Next"), 28);
  return st;
}

GameObject* buildExitPanel(GameObject* canvas, eng::Component* controller) {
  GameObject* exit = dialog(canvas, "exitPanel", {620, 340}, "게임 종료", 2, kPanelTitle);
  label(exit, "message", "게임을 종료하시겠습니까?", {0, 20}, {560, 60}, 28);
  ui::button(exit, "exitButton", {-120, -100}, {210, 70}, 3, "종료", ui::op(controller, "GameExit"), 28);
  ui::button(exit, "cancelButton", {120, -100}, {210, 70}, 0, "취소", ui::op(controller, "closePanel"), 28);
  return exit;
}

}  // namespace scenes
