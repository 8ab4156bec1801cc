// Settings: the music switch writes the record at once, the cloud buttons go through
// the owning controller's panel stack, the web button only ever opens a checked
// http(s) address.
#include "startup/CsSettingPanel.h"

#include "core/Manager.h"
#include "core/PlayerSettings.h"
#include "core/Services.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "platform/GamesService.h"
#include "platform/OpenUrl.h"

CsSettingPanel::CsSettingPanel() {
  bindOp("bgm_check", [this](std::string_view a) {
    // a button argument that is no number is no button of the switch
    if (auto i = eng::parseInt32(a)) bgm_check(*i);
  });
  bindOp("reinAsk_check", [this](std::string_view a) {
    if (auto i = eng::parseInt32(a)) reinAsk_check(*i);
  });
  bindOp("showLeaderboardUI", [this](std::string_view) { showLeaderboardUI(); });
  bindOp("saveOpen", [this](std::string_view) { saveOpen(); });
  bindOp("loadOpen", [this](std::string_view) { loadOpen(); });
  bindOp("statisticsOpen", [this](std::string_view) { statisticsOpen(); });
  bindOp("optionsOpen", [this](std::string_view) { optionsOpen(); });
  bindOp("url", [this](std::string_view a) { url(a); });
}

void CsSettingPanel::onEnable() {
  const Manager* m = Manager::of(world());
  if (!m) return;
  if (eng::GameObject* k = _bgm.get()) k->localPosition = v_bgm[knobIndex(m->user.bgm)];
  if (eng::GameObject* k = _reinAsk.get()) {
    const eng::KeyValueStore* st = services(world()).store;
    k->localPosition = v_reinAsk[st && !settings::askBeforeRebirth(*st) ? 1 : 0];
  }
  if (eng::Text* t = versionText.get()) t->text = "\nversion" + m->gameVersion;
}

void CsSettingPanel::bgm_check(int i) {
  if (i != 0 && i != 1) return;
  Manager* m = Manager::of(world());
  if (!m) return;
  if (eng::GameObject* k = _bgm.get()) k->localPosition = v_bgm[static_cast<size_t>(i)];
  m->user.bgm = i;
  if (eng::AudioSource* a = m->audioSource.get()) a->mute = i != 0;
  m->SaveUserInfo();
}

void CsSettingPanel::reinAsk_check(int i) {
  if (i != 0 && i != 1) return;
  eng::KeyValueStore* st = services(world()).store;
  if (!st) return;
  if (eng::GameObject* k = _reinAsk.get()) k->localPosition = v_reinAsk[static_cast<size_t>(i)];
  settings::setAskBeforeRebirth(*st, i == 0);
}

void CsSettingPanel::showLeaderboardUI() {
  if (plat::GamesService* g = services(world()).games) {
    g->showLeaderboards();
  } else {
    eng::log("leaderboards: no games service");
  }
}

void CsSettingPanel::openOnController(const eng::Ref<eng::GameObject>& panel) {
  const eng::GameObject* p = panel.get();
  if (!p) return;
  if (eng::Component* c = csGame.get()) c->invoke("openPanel", p->name);
  if (eng::Component* c = csStage.get()) c->invoke("openPanel", p->name);
}

void CsSettingPanel::saveOpen() { openOnController(savePanel); }

void CsSettingPanel::loadOpen() { openOnController(loadPanel); }

void CsSettingPanel::statisticsOpen() { openOnController(statisticsPanel); }

void CsSettingPanel::optionsOpen() { openOnController(optionsPanel); }

namespace {
// An address as the log may show it: short, and nothing that could steer a terminal.
std::string printable(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 200)) out += c >= 0x20 && c < 0x7f ? c : '?';
  return out;
}
}  // namespace

void CsSettingPanel::url(std::string_view address) {
  const std::string target = address.empty() ? services(world()).settings.webAddress : std::string(address);
  if (!plat::isOpenableUrl(target)) {
    eng::log("web page: refused the address \"" + printable(target) + "\"");
    return;
  }
  if (!services(world()).openUrl || !services(world()).openUrl(target)) eng::log("web page: the browser could not be started for " + target);
}
