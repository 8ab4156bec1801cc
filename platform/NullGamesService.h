// The games service of a build that has none: nobody ever signs in, there is no
// cloud copy and scores go nowhere.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GamesService.h"
#include "platform/SavedGames.h"

namespace eng {
class MainThreadQueue;
}

namespace plat {

// Every request fails, answered on the frame queue's next drain like any service's;
// the first request of each kind (sign-in, saved games, scores) says so in the log.
class NullGamesService final : public GamesService {
 public:
  // `frame` must outlive the service.
  explicit NullGamesService(eng::MainThreadQueue& frame);

  void signIn(Done done) override;
  [[nodiscard]] bool signedIn() const override { return false; }
  [[nodiscard]] std::string playerId() const override { return {}; }
  [[nodiscard]] std::string displayName() const override { return {}; }
  void reportScore(std::string_view leaderboardId, std::int64_t score, Done done) override;
  [[nodiscard]] std::vector<LeaderboardEntry> scores(std::string_view leaderboardId) const override;
  [[nodiscard]] SavedGames* savedGames() noexcept override { return &savedGames_; }

 private:
  // Saved games nobody is signed in to: every request answers NotSignedIn.
  class NoSavedGames final : public SavedGames {
   public:
    explicit NoSavedGames(eng::MainThreadQueue& frame) : frame_(frame) {}
    void open(std::string name, Opened done) override;
    void commit(const SavedGameInfo& game, std::vector<std::uint8_t> bytes, std::chrono::milliseconds playedTime,
                std::string description, Written done) override;
    void read(const SavedGameInfo& game, Read done) override;

   private:
    void tell();
    eng::MainThreadQueue& frame_;
    bool told_ = false;
  };

  eng::MainThreadQueue& frame_;
  bool toldSignIn_ = false;
  bool toldScores_ = false;
  NoSavedGames savedGames_;
};

}  // namespace plat
