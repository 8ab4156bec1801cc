// Our own leaderboard screen, since the desktop's games service has none: both
// boards (bosses beaten, stage reached), best first, with rank, name and score.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ui.h"

class CsLeaderboardPanel : public eng::Component {
 public:
  // One line of a board as the scene lays it out.
  struct Row {
    eng::Ref<eng::GameObject> row;
    eng::Ref<eng::Text> rank;
    eng::Ref<eng::Text> name;
    eng::Ref<eng::Text> score;
    // The line's background, lit for the player's own line.
    eng::Ref<eng::Image> stripe;
    eng::Color stripeColor{0, 0, 0, 0};
  };
  // The controller whose panel stack shows the screen (opened by name, so the back
  // key and the close button take it away like any panel).
  eng::Ref<eng::Component> controller;
  // Board 0: bosses beaten, board 1: stage reached.
  std::array<std::vector<Row>, 2> rows;
  // Shown instead of the rows while a board is empty.
  std::array<eng::Ref<eng::Text>, 2> emptyTexts;
  eng::Color ownColor{1.0f, 0.86f, 0.4f, 1};
  eng::Color otherColor{1, 1, 1, 1};
  eng::Color ownStripe{1.0f, 0.75f, 0.2f, 0.3f};
  // The longest name a line shows, in characters.
  size_t maxNameChars = 12;

  CsLeaderboardPanel();
  // Makes this panel the games service's leaderboard screen.
  void install();
  // Opens the panel (it refreshes itself as it is shown).
  void show();
  void onEnable() override;
  // While shown, the lines are drawn again every kRefreshSeconds: an online service's
  // boards arrive from the server after the panel opened.
  void update() override;
  void refresh();
  static constexpr float kRefreshSeconds = 1.0f;

  // A player name as a line shows it: valid UTF-8 (a broken byte becomes '?'), no
  // control characters, cut to `maxChars` characters with "…".
  [[nodiscard]] static std::string displayName(std::string_view name, size_t maxChars);

 private:
  void refreshBoard(size_t board, const std::string& id);
  float sinceRefresh_ = 0;
};
