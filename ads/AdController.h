// What the ad bridge asks of the play-scene controllers, as interfaces they implement:
// the planet field's and the stage's controller (`GM`, `SM`) hide their loading
// overlay and start play, the boss dungeon's (`BM`) starts the way back to the field.
#pragma once

namespace ads {

// The planet field's and the stage's controller; CsPanelController carries the
// overlay, each scene its own start of play.
class AdController {
 public:
  // Shows or hides the overlay that stands while an ad is on its way (`adsloading`).
  virtual void setAdLoading(bool on) = 0;
  // Play starts (or goes on) once the loading indicator or the ad is out of the way.
  virtual void admob() = 0;

 protected:
  ~AdController() = default;
};

// The boss dungeon's controller.
class BossAdController {
 public:
  // The way back to the planet field, after the ad the dungeon's end asked for.
  virtual void Ad() = 0;

 protected:
  ~BossAdController() = default;
};

}  // namespace ads
