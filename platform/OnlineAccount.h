// What the settings panel asks of an online games service: who is signed in, and the
// transfer code that takes the player to another device. A service that has no
// account on a server (the local one, the fake) offers none (GamesService::account()).
#pragma once
#include <functional>
#include <string>

namespace plat {

class OnlineAccount {
 public:
  struct Status {
    std::string playerId;
    std::string displayName;
    std::string server;
    // The server answered the last request.
    bool online = false;
    // This device has an account there (it may be offline now).
    bool registered = false;
  };
  // `code` is shown as "ABCD-EFGH"; `why` is a few Korean words for the player.
  using CodeDone = std::function<void(bool ok, std::string code, int expiresInSeconds, std::string why)>;
  using ClaimDone = std::function<void(bool ok, std::string why)>;

  [[nodiscard]] virtual Status accountStatus() const = 0;
  // Asks the server for a code (a new one replaces the player's older one). `done`
  // runs on the frame thread.
  virtual void requestTransferCode(CodeDone done) = 0;
  // Signs this device in as the player whose code `typed` is. `done` runs on the frame
  // thread; on success the service's player is that player from then on.
  virtual void claimTransferCode(std::string typed, ClaimDone done) = 0;

 protected:
  ~OnlineAccount() = default;
};

}  // namespace plat
