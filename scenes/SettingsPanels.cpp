// The shared panels: settings with its music switch, leaderboard screen, cloud
// confirmations and web link; the story picture book; the exit dialog.
#include "scenes/SettingsPanels.h"

#include <string>

#include "core/Services.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "platform/GamesService.h"
#include "platform/OnlineAccount.h"
#include "platform/OnlineWire.h"
#include "scenes/Art.h"
#include "scenes/PlayKit.h"
#include "scenes/UiKit.h"
#include "startup/CsLeaderboardPanel.h"
#include "startup/CsOptionsPanel.h"
#include "startup/CsSettingPanel.h"
#include "startup/CsStatisticsPanel.h"
#include "startup/storyPanel.h"

namespace scenes {

namespace {

using namespace kit;

// The panels' titles leave more room at the sides than other dialogs.
constexpr TitleLook kPanelTitle{42, 160, 50, 32};

// Fixes the name and the operation for this file's dialogs. It hides the kit's closeIcon inside
// this namespace, so the call below needs its kit:: prefix to be found.
eng::Button* closeIcon(GameObject* parent, Vec2 pos, eng::Component* controller) {
  return kit::closeIcon(parent, "closeButton", pos, ui::op(controller, "closePanel"));
}

// A button with an icon on its left and its label beside it.
eng::Button* iconLabelButton(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, int style,
                             std::string_view icon, const std::string& text, eng::Binding b, float font = 24) {
  // The button's own text stays empty, since the label is a child placed clear of the icon.
  eng::Button* btn = ui::button(parent, name, pos, size, style, "", std::move(b));
  // At 300x76 the icon is 58 wide and starts 14 from the left edge; the label follows 5 after it
  // and ends 11 before the right edge.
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
  // The confirm button runs confirmOp alone, so closing the panel afterwards is left to that
  // operation. Operations are looked up by name, so the compiler won't catch a misspelt one.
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
    // the name column leaves the rank room for three digits and more
    label(c, "nameHead", "이름", {-50, 184}, {200, 30}, 18, kSoftText, eng::Align::Left);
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
      r.rank = label(row, "rank", "", {-200, 0}, {84, 34}, 22);
      r.name = label(row, "name", "", {-40, 0}, {220, 34}, 22, kWhite, eng::Align::Left);
      r.score = label(row, "score", "", {155, 0}, {130, 34}, 22, kWhite, eng::Align::Right);
      row->setActive(false);
      screen->rows[b].push_back(r);
    }
    screen->emptyTexts[b] = label(c, idx("emptyTexts", b), "아직 기록이 없습니다", {0, 40}, {440, 40}, 22, kSoftText);
  }
  screen->install();
}

// "statisticsPanel": a label and its figure a line.
GameObject* buildStatisticsPanel(GameObject* canvas, eng::Component* controller) {
  GameObject* d = dialog(canvas, "statisticsPanel", {700, 560}, "통계", 0, kPanelTitle);
  closeIcon(d, {304, 236}, controller);
  auto* page = d->addComponent<CsStatisticsPanel>();
  constexpr float kTop = 168;
  constexpr float kStep = 40;
  for (std::size_t i = 0; i < statistics::kLines; ++i) {
    const float y = kTop - kStep * static_cast<float>(i);
    const std::string n = std::to_string(i);
    label(d, "statLabel" + n, statistics::kLabels[i], {-150, y}, {300, 36}, 24, kWhite,
          eng::Align::Left);
    page->values[i] = label(d, "statValue" + n, "", {150, y}, {300, 36}, 24, kWhite, eng::Align::Right);
  }
  return d;
}

// A switch of two buttons behind which its knob (the gold frame) shows the choice.
GameObject* optionSwitch(GameObject* d, const std::string& name, const std::string& caption, float y,
                         std::array<Vec3, 2>& places, eng::Component* panel, const std::string& op,
                         std::array<const char*, 2> words = {"켜기", "끄기"}) {
  label(d, name + "Label", caption, {-200, y}, {200, 40}, 26, kWhite, eng::Align::Left)->bold = true;
  places = {Vec3{40, y, 0}, Vec3{220, y, 0}};
  eng::Image* knob = ui::image(d, "_" + name, {40, y}, {184, 82}, art::button(184, 82, 2));
  knob->raycastTarget = false;
  ui::button(d, name + "On", {40, y}, {164, 64}, 0, words[0], ui::op(panel, op, "0"), 24);
  ui::button(d, name + "Off", {220, y}, {164, 64}, 4, words[1], ui::op(panel, op, "1"), 24);
  return knob->gameObject();
}

// A level in steps: its caption, a button down, the level, a button up.
eng::Text* optionLevel(GameObject* d, const std::string& name, const std::string& caption, float y,
                       eng::Component* panel, const std::string& op) {
  label(d, name + "Label", caption, {-200, y}, {200, 40}, 26, kWhite, eng::Align::Left)->bold = true;
  ui::button(d, name + "Down", {0, y}, {96, 64}, 4, "-", ui::op(panel, op, "-1"), 30);
  eng::Text* level = label(d, name + "Text", "", {130, y}, {150, 40}, 26);
  ui::button(d, name + "Up", {260, y}, {96, 64}, 0, "+", ui::op(panel, op, "1"), 30);
  return level;
}

// The help's two sides: the keys of the desktop, and what each panel is for; each
// entry a name in gold and what it does.
struct HelpEntry {
  const char* name;
  const char* what;
};
constexpr HelpEntry kHelpKeys[] = {
    {"스페이스", "누르는 동안 발사"}, {"U", "강화"},     {"A", "오라"},          {"C", "업적"},
    {"W", "옷장"},                     {"B", "보스던전"}, {"D", "행성던전"},      {"P", "펫"},
    {"R", "유물"},                     {"T", "이야기"},   {"O", "설정"},          {"M", "차원이동"},
    {"Esc", "뒤로 · 닫기"},            {"F11", "전체 화면"}, {"F1 · ?", "도움말"},
};
constexpr HelpEntry kHelpPanels[] = {
    {"강화", "골드로 공격력과 치명타를 올립니다"},
    {"오라", "행성을 부순 수만큼 열리는 힘을 고릅니다"},
    {"업적", "목표를 이루면 보상을 받습니다"},
    {"옷장", "모은 옷과 총알을 골라 입힙니다"},
    {"보스던전", "제한 시간 안에 보스를 쓰러뜨립니다"},
    {"행성던전", "스테이지를 올라 가죽과 유물을 얻습니다"},
    {"펫 · 유물", "행성던전에서 힘을 더해 줍니다"},
    {"차원이동", "골드를 더 버는 다음 차원으로 갑니다"},
    {"환생", "스테이지 1부터 다시, 강화석을 받습니다"},
};
constexpr Color kHelpName{1.0f, 0.86f, 0.42f, 1};

void helpEntry(GameObject* d, const std::string& name, const HelpEntry& e, Vec2 at, float nameWidth, float width) {
  label(d, name + "Name", e.name, {at.x + nameWidth * 0.5f, at.y}, {nameWidth, 36}, kReadableText, kHelpName, eng::Align::Left)
      ->bold = true;
  label(d, name, e.what, {at.x + nameWidth + (width - nameWidth) * 0.5f, at.y}, {width - nameWidth, 36}, kReadableText, kWhite,
        eng::Align::Left);
}

// "helpPanel": the keys on the left (two to a row), the panels on the right.
GameObject* buildHelpPanel(GameObject* canvas, eng::Component* controller) {
  GameObject* d = dialog(canvas, "helpPanel", {1160, 600}, "도움말", 0, kPanelTitle);
  closeIcon(d, {526, 246}, controller);
  label(d, "keysHeading", "키보드", {-300, 180}, {460, 40}, 28, kWhite)->bold = true;
  label(d, "panelsHeading", "패널", {250, 180}, {580, 40}, 28, kWhite)->bold = true;
  constexpr float kTop = 132;
  constexpr float kStep = 44;
  for (std::size_t i = 0; i < std::size(kHelpKeys); ++i) {
    // the fire key takes a row of its own
    const std::size_t slot = i == 0 ? 0 : i + 1;
    const Vec2 at{slot % 2 == 0 ? -540.0f : -300.0f, kTop - kStep * static_cast<float>(slot / 2)};
    helpEntry(d, "key" + std::to_string(i), kHelpKeys[i], at, i == 0 ? 100.0f : 76.0f, i == 0 ? 460.0f : 225.0f);
  }
  for (std::size_t i = 0; i < std::size(kHelpPanels); ++i)
    helpEntry(d, "panel" + std::to_string(i), kHelpPanels[i], {-40, kTop - kStep * static_cast<float>(i)}, 150, 580);
  return d;
}

// "optionsPanel": the effects' switch and volume, the music's volume, short numbers.
GameObject* buildOptionsPanel(GameObject* canvas, eng::Component* controller) {
  GameObject* d = dialog(canvas, "optionsPanel", {700, 660}, "옵션", 0, kPanelTitle);
  closeIcon(d, {304, 286}, controller);
  auto* o = d->addComponent<CsOptionsPanel>();
  o->_sfx = optionSwitch(d, "sfx", "효과음", 210, o->v_sfx, o, "sfx_check");
  o->sfxVolumeText = optionLevel(d, "sfxVolume", "효과음 크기", 120, o, "sfxVolume");
  o->musicVolumeText = optionLevel(d, "musicVolume", "배경음악 크기", 30, o, "musicVolume");
  o->_short = optionSwitch(d, "short", "짧은 숫자", -60, o->v_short, o, "short_check");
  label(d, "shortExample", "켜면 123,456,789 대신 1.23억으로 보입니다", {0, -112}, {620, 36}, kReadableText, kSoftText);
  // the language's own names, the same in either language
  o->_lang = optionSwitch(d, "lang", "언어", -176, o->v_lang, o, "lang_check", {"한국어", "English"});
  iconLabelButton(d, "openHelpButton", {0, -266}, {300, 60}, 0, "story", "도움말", ui::op(controller, "openPanel", "helpPanel"));
  return d;
}

// Who is signed in on the games server, and the transfer code that takes the player
// to another device: "show a code" asks the server for one; the keys type one given
// on another device, and once the server takes it this device is that player and the
// cloud copy is offered through the settings' own load question.
class AccountPanel : public eng::Component {
 public:
  eng::Ref<eng::Text> status;
  eng::Ref<eng::Text> code;
  eng::Ref<eng::Text> expiry;
  eng::Ref<eng::Text> field;
  eng::Ref<eng::Text> message;
  eng::Ref<CsSettingPanel> settings;

  AccountPanel() {
    bindOp("showCode", [this](std::string_view) { showCode(); });
    bindOp("key", [this](std::string_view k) { key(k); });
    bindOp("erase", [this](std::string_view) { erase(); });
    bindOp("claim", [this](std::string_view) { claim(); });
  }

  void onEnable() override {
    typed_.clear();
    showField();
    say("");
  }
  void update() override {
    plat::OnlineAccount* a = account();
    std::string line = "서버에 연결되어 있지 않습니다";
    if (a != nullptr) {
      const plat::OnlineAccount::Status st = a->accountStatus();
      line = st.displayName.empty() ? std::string("로그인 중…")
                                    : st.displayName + " (" + st.playerId + ") · " + (st.online ? "온라인" : "오프라인");
    }
    if (eng::Text* t = status.get(); t != nullptr && t->text != line) t->text = line;
  }

 private:
  plat::OnlineAccount* account() {
    plat::GamesService* g = services(world()).games;
    return g != nullptr ? g->account() : nullptr;
  }
  void say(const std::string& text) {
    if (eng::Text* t = message.get()) t->text = text;
  }
  void showField() {
    std::string shown;
    for (std::size_t i = 0; i < 8; ++i) {
      if (i == 4) shown += '-';
      shown += i < typed_.size() ? typed_[i] : '_';
    }
    if (eng::Text* t = field.get()) t->text = shown;
  }
  void showCode() {
    plat::OnlineAccount* a = account();
    if (a == nullptr || busy_) return;
    busy_ = true;
    say("코드를 받는 중…");
    eng::Ref<AccountPanel> self(this);
    a->requestTransferCode([self](bool ok, std::string c, int expiresIn, std::string why) {
      AccountPanel* p = self.get();
      if (p == nullptr) return;
      p->busy_ = false;
      if (!ok) {
        p->say(why);
        return;
      }
      if (eng::Text* t = p->code.get()) t->text = c;
      if (eng::Text* t = p->expiry.get())
        t->text = std::to_string((expiresIn + 59) / 60) + "분 동안 한 번 쓸 수 있습니다";
      p->say("다른 기기의 \"코드 입력\"에\n이 코드를 넣으세요");
    });
  }
  void key(std::string_view k) {
    if (k.size() != 1 || plat::online::kTransferAlphabet.find(k[0]) == std::string_view::npos) return;
    if (typed_.size() < 8) typed_ += k[0];
    showField();
  }
  void erase() {
    if (!typed_.empty()) typed_.pop_back();
    showField();
  }
  void claim() {
    plat::OnlineAccount* a = account();
    if (a == nullptr || busy_) return;
    if (typed_.size() != 8) {
      say("코드는 8글자입니다");
      return;
    }
    busy_ = true;
    say("확인하는 중…");
    eng::Ref<AccountPanel> self(this);
    a->claimTransferCode(typed_, [self](bool ok, std::string why) {
      AccountPanel* p = self.get();
      if (p == nullptr) return;
      p->busy_ = false;
      if (!ok) {
        p->say(why);
        return;
      }
      p->typed_.clear();
      p->showField();
      p->say("이 기기가 같은 플레이어로\n로그인했습니다");
      eng::log("account: signed in by a transfer code; the cloud copy is offered to load");
      // The cloud copy comes through the load question, which asks before replacing.
      if (CsSettingPanel* s = p->settings.get()) s->loadOpen();
    });
  }

  std::string typed_;
  bool busy_ = false;
};

// Every control a thumb's width on a phone held sideways (90 units of the screen's
// 720 are 48 CSS px on a 390 px tall screen), every label readable there.
void buildAccountPanel(GameObject* canvas, eng::Component* controller, CsSettingPanel* settings) {
  GameObject* d = dialog(canvas, "accountPanel", {1040, 700}, "기기 이전 코드", 0, kPanelTitle);
  closeIcon(d, {466, 296}, controller);
  auto* a = d->addComponent<AccountPanel>();
  a->settings = settings;
  a->status = label(d, "statusText", "", {0, 262}, {900, 34}, kReadableText, kSoftText);
  ui::button(d, "showCodeButton", {-385, 185}, {220, 90}, 1, "코드 보기", ui::op(a, "showCode"), 28);
  a->code = label(d, "codeText", "", {-100, 198}, {280, 52}, 38, kGoldText);
  a->code->bold = true;
  a->expiry = label(d, "expiryText", "", {-100, 152}, {360, 30}, kReadableText, kSoftText);
  label(d, "enterLabel", "코드 입력", {250, 226}, {300, 30}, kReadableText, kWhite)->bold = true;
  eng::Image* box = ui::image(d, "fieldBack", {250, 176}, {320, 62}, nullptr, {0, 0, 0, 0.35f});
  box->raycastTarget = false;
  box->cornerRadius = 10;
  a->field = label(d, "fieldText", "", {250, 176}, {300, 56}, 36, kWhite);
  constexpr std::size_t kColumns = 8;
  constexpr float kPitch = 90;
  const std::string_view keys = plat::online::kTransferAlphabet;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const float x = -3.5f * kPitch + kPitch * static_cast<float>(i % kColumns);
    const float y = 80.0f - kPitch * static_cast<float>(i / kColumns);
    const std::string k(1, keys[i]);
    ui::button(d, "key" + k, {x, y}, {82, 80}, 4, k, ui::op(a, "key", k), 30);
  }
  ui::button(d, "eraseButton", {-330, -282}, {240, 86}, 4, "지우기", ui::op(a, "erase"), 28);
  ui::button(d, "claimButton", {-70, -282}, {240, 86}, 0, "확인", ui::op(a, "claim"), 28);
  a->message = label(d, "messageText", "", {290, -282}, {420, 84}, kReadableText, kSoftText);
}

// Keep one caption for each story page: an extra one fails to compile, but a missing one becomes a
// null pointer that buildStoryPanel passes on.
const char* const kStoryCaptions[art::kStoryPages] = {
    "차원의 틈이 열리고,\n길들지 않은 행성들이 쏟아져 나왔습니다.",
    "행성들 너머에는 서른 보스의 함대가\n수호자를 기다리고 있습니다.",
    "수호자들이 힘을 모으면\n우주에 다시 평화가 찾아올 것입니다.",
};

}  // namespace

CsSettingPanel* buildSettingPanel(GameObject* canvas, eng::Component* controller, PanelOwner owner) {
  GameObject* d = dialog(canvas, "settingPanel", {700, 680}, "설정", 0, kPanelTitle);
  auto* s = d->addComponent<CsSettingPanel>();
  (owner == PanelOwner::Field ? s->csGame : s->csStage) = controller;
  closeIcon(d, {304, 296}, controller);

  // the switches: the knob is the gold frame behind the chosen button; rows 90 apart,
  // so that each control takes a thumb's 48 CSS px on a phone held sideways
  label(d, "bgmLabel", "배경음악", {-200, 220}, {200, 40}, 26, kWhite, eng::Align::Left)->bold = true;
  s->v_bgm = {Vec3{40, 220, 0}, Vec3{220, 220, 0}};
  eng::Image* knob = ui::image(d, "_bgm", {s->v_bgm[0].x, s->v_bgm[0].y}, {184, 82}, art::button(184, 82, 2));
  knob->raycastTarget = false;
  s->_bgm = knob->gameObject();
  iconLabelButton(d, "bgmOn", {40, 220}, {164, 64}, 0, "music_on", "켜기", ui::op(s, "bgm_check", "0"));
  iconLabelButton(d, "bgmOff", {220, 220}, {164, 64}, 4, "music_off", "끄기", ui::op(s, "bgm_check", "1"));

  s->_reinAsk = optionSwitch(d, "reinAsk", "환생 전에 묻기", 130, s->v_reinAsk, s, "reinAsk_check");

  iconLabelButton(d, "leaderboardButton", {-160, 40}, {300, 76}, 1, "leaderboard", "순위표",
                  ui::op(s, "showLeaderboardUI"));
  iconLabelButton(d, "urlButton", {160, 40}, {300, 76}, 0, "home", "홈페이지",
                  ui::op(s, "url", services(d->world()).settings.webAddress));
  iconLabelButton(d, "saveButton", {-160, -50}, {300, 76}, 0, "cloud_save", "클라우드 저장", ui::op(s, "saveOpen"));
  iconLabelButton(d, "loadButton", {160, -50}, {300, 76}, 0, "cloud_load", "클라우드 불러오기",
                  ui::op(s, "loadOpen"), kReadableText);
  iconLabelButton(d, "statisticsButton", {-160, -140}, {300, 64}, 0, "achievement", "통계",
                  ui::op(s, "statisticsOpen"));
  iconLabelButton(d, "optionsButton", {160, -140}, {300, 64}, 0, "settings", "옵션", ui::op(s, "optionsOpen"));
  // On a games server the version line makes room for the account's button.
  const bool online = services(d->world()).games != nullptr && services(d->world()).games->account() != nullptr;
  s->versionText = label(d, "versionText", "", {online ? -160.0f : 0.0f, -214}, {online ? 300.0f : 600.0f, 64},
                         kReadableText, kSoftText);
  if (online)
    ui::button(d, "accountButton", {160, -230}, {300, 60}, 4, "기기 이전 코드",
               ui::op(controller, "openPanel", "accountPanel"), 24);

  s->savePanel = confirmation(canvas, controller, "savePanel", "클라우드 저장",
                              "지금 기록을 클라우드에\n저장하시겠습니까?", "저장", "Save");
  s->loadPanel = confirmation(canvas, controller, "loadPanel", "클라우드 불러오기",
                              "클라우드의 기록으로 바꾸시겠습니까?\n지금 기록은 사라집니다.", "불러오기", "Load");
  buildLeaderboardPanel(canvas, controller);
  s->statisticsPanel = buildStatisticsPanel(canvas, controller);
  s->optionsPanel = buildOptionsPanel(canvas, controller);
  buildHelpPanel(canvas, controller);
  if (online) buildAccountPanel(canvas, controller, s);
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

// Needs no component of its own: both buttons call the controller directly, so a scene using this
// panel must give its controller GameExit and closePanel.
GameObject* buildExitPanel(GameObject* canvas, eng::Component* controller) {
  GameObject* exit = dialog(canvas, "exitPanel", {620, 340}, "게임 종료", 2, kPanelTitle);
  label(exit, "message", "게임을 종료하시겠습니까?", {0, 20}, {560, 60}, 28);
  ui::button(exit, "exitButton", {-120, -100}, {210, 70}, 3, "종료", ui::op(controller, "GameExit"), 28);
  ui::button(exit, "cancelButton", {120, -100}, {210, 70}, 0, "취소", ui::op(controller, "closePanel"), 28);
  return exit;
}

}  // namespace scenes
