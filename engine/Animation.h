// Frame animations with events: an animator plays clips on a sprite renderer,
// switches clips on triggers, and calls operations of its object at event times.
#pragma once
#include <string>
#include <vector>

#include "engine/Renderers.h"

namespace eng {

struct AnimFrame {
  Sprite sprite;  // empty: keep the current picture
  float duration = 0.1f;
  Vec3 offset;
  float scale = 1;
  float rotation = 0;
  Color color{1, 1, 1, 1};
};

struct AnimEvent {
  float time = 0;
  std::string op;  // called on every component of the object that offers it
};

struct AnimClip {
  std::string name;
  std::vector<AnimFrame> frames;
  bool loop = false;
  std::vector<AnimEvent> events;
  std::string next;  // clip to play after this one ends ("" = hold the last frame)
};

class Animator : public Component {
 public:
  std::vector<AnimClip> clips;
  std::string defaultClip;
  // The renderer the frames change; the object's own when empty.
  Ref<SpriteRenderer> target;
  // Plays the clip with that name (the trigger's name) from its start.
  void setTrigger(const std::string& name);
  void play(const std::string& name);
  [[nodiscard]] const std::string& current() const noexcept { return current_; }
  [[nodiscard]] float clipTime() const noexcept { return time_; }

  void onEnable() override;
  void update() override;

 private:
  const AnimClip* find(const std::string& name) const;
  void applyFrame(const AnimClip& c);
  std::string current_;
  float time_ = 0;
  size_t nextEvent_ = 0;
  Vec3 baseOffset_;
  Vec3 baseScale_{1, 1, 1};
  bool haveBase_ = false;
  Ref<SpriteRenderer> own_;  // the object's own renderer, once looked up
};

}  // namespace eng
