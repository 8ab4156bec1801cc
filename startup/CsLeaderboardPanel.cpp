// The leaderboard screen: the lines of both boards from the games service. When
// the player ranks below the last line, the last line shows the player instead.
#include "startup/CsLeaderboardPanel.h"

#include <algorithm>

#include "core/Services.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "platform/GamesService.h"

// Turns the games service's score lists into the lines laid out in the scene. install registers a
// callback that leads to show; once the panel becomes active, onEnable refreshes both boards.
// refreshBoard first chooses which entries fit, then fills the lines, passing names through
// displayName. With no games service, both boards simply appear empty. The constructor binds show
// and refresh so that they can also be started by name.
CsLeaderboardPanel::CsLeaderboardPanel() {
  bindOp("show", [this](std::string_view) { show(); });
  bindOp("refresh", [this](std::string_view) { refresh(); });
}

void CsLeaderboardPanel::install() {
  plat::GamesService* g = services(world()).games;
  if (!g) return;
  eng::Ref<CsLeaderboardPanel> self(this);
  g->setLeaderboardScreen([self] {
    if (CsLeaderboardPanel* p = self.get()) {
      p->show();
    } else {
      eng::log("leaderboards: this scene has no leaderboard screen");
    }
  });
}

void CsLeaderboardPanel::show() {
  if (eng::Component* c = controller.get()) {
    // The controller is given the object's name, not a pointer. Without a controller the object is
    // activated directly and so bypasses its panel stack.
    c->invoke("openPanel", gameObject()->name);
  } else {
    gameObject()->setActive(true);
  }
}

void CsLeaderboardPanel::onEnable() { refresh(); }

void CsLeaderboardPanel::update() {
  sinceRefresh_ += world().deltaTime();
  if (sinceRefresh_ >= kRefreshSeconds) refresh();
}

void CsLeaderboardPanel::refresh() {
  sinceRefresh_ = 0;
  const GameSettings& s = services(world()).settings;
  refreshBoard(0, s.leaderboardBosses);
  refreshBoard(1, s.leaderboardStage);
}

void CsLeaderboardPanel::refreshBoard(size_t board, const std::string& id) {
  const plat::GamesService* g = services(world()).games;
  const std::vector<plat::LeaderboardEntry> entries = g ? g->scores(id) : std::vector<plat::LeaderboardEntry>{};
  const std::string me = g ? g->playerId() : std::string();
  std::vector<Row>& lines = rows[board];
  // the entries the lines show: the best ones, and the player in the last line when
  // the player ranks below it
  std::vector<size_t> shown;
  for (size_t i = 0; i < entries.size() && shown.size() < lines.size(); ++i) shown.push_back(i);
  if (!me.empty() && !shown.empty()) {
    auto mine = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.playerId == me; });
    const auto at = static_cast<size_t>(mine - entries.begin());
    if (mine != entries.end() && at > shown.back()) shown.back() = at;
  }
  for (size_t k = 0; k < lines.size(); ++k) {
    Row& r = lines[k];
    const bool used = k < shown.size();
    if (eng::GameObject* o = r.row.get()) o->setActive(used);
    if (!used) continue;
    const plat::LeaderboardEntry& e = entries[shown[k]];
    const bool own = !me.empty() && e.playerId == me;
    const eng::Color c = own ? ownColor : otherColor;
    if (eng::Image* st = r.stripe.get()) st->color = own ? ownStripe : r.stripeColor;
    if (eng::Text* t = r.rank.get()) {
      t->text = std::to_string(e.rank > 0 ? e.rank : static_cast<int>(shown[k]) + 1);
      t->color = c;
    }
    if (eng::Text* t = r.name.get()) {
      t->text = displayName(e.displayName, maxNameChars);
      t->color = c;
    }
    if (eng::Text* t = r.score.get()) {
      t->text = eng::formatGrouped(e.score);
      t->color = c;
    }
  }
  if (eng::Text* t = emptyTexts[board].get()) t->gameObject()->setActive(entries.empty());
}

std::string CsLeaderboardPanel::displayName(std::string_view name, size_t maxChars) {
  std::string out;
  size_t chars = 0;
  size_t i = 0;
  while (i < name.size()) {
    const auto b = static_cast<unsigned char>(name[i]);
    // Stays 0 for bytes that cannot start a character: continuation bytes, 0xC0 and 0xC1, and
    // anything above 0xF4.
    size_t len = 0;
    uint32_t cp = 0;
    if (b < 0x80) {
      len = 1;
      cp = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      cp = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      cp = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      cp = b & 0x07u;
    }
    // The length is checked before the loop reads further bytes, so a sequence cut off at the end
    // of the name is not read past.
    bool ok = len > 0 && i + len <= name.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(name[i + k]);
      if ((c & 0xC0u) != 0x80u) ok = false;
      // Each continuation byte adds six bits: C3 A9 gives 3 shifted by six, plus 0x29, which is
      // 0xE9.
      cp = (cp << 6) | (c & 0x3Fu);
    }
    // overlong forms, surrogates and code points beyond Unicode are broken bytes too
    if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
               (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    // Tested only when another character follows, so with a limit of 12 a 12-character name stays
    // whole and a 13th is replaced by "…".
    if (chars == maxChars) {
      out += "…";
      return out;
    }
    if (!ok) {
      out += '?';
      // Only one byte is skipped, so a good character right after a broken start survives: E2 41
      // becomes "?A".
      i += 1;
    } else {
      // Control characters turn into a space instead of vanishing, and so still count towards the
      // limit.
      if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
        out += ' ';
      } else {
        out.append(name.substr(i, len));
      }
      i += len;
    }
    ++chars;
  }
  return out;
}
