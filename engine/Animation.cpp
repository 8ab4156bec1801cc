// Animator playback: frames, events at their times, clip chains.
#include "engine/Animation.h"

#include <cmath>

#include "engine/World.h"

namespace eng {

const AnimClip* Animator::find(const std::string& name) const {
  for (auto& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

void Animator::onEnable() {
  // An animator starts over in its default clip each time its object is shown.
  if (!defaultClip.empty()) play(defaultClip);
}

void Animator::setTrigger(const std::string& name) { play(name); }

void Animator::play(const std::string& name) {
  const AnimClip* c = find(name);
  if (!c) return;
  current_ = name;
  time_ = 0;
  nextEvent_ = 0;
  applyFrame(*c);
}

void Animator::applyFrame(const AnimClip& c) {
  if (c.frames.empty()) return;
  float total = 0;
  for (auto& f : c.frames) total += f.duration;
  float t = time_;
  if (c.loop && total > 0) t = std::fmod(t, total);
  const AnimFrame* frame = &c.frames.back();
  float acc = 0;
  for (auto& f : c.frames) {
    if (t < acc + f.duration) {
      frame = &f;
      break;
    }
    acc += f.duration;
  }
  SpriteRenderer* r = target.get();
  if (!r) {
    r = own_.get();
    if (!r) own_ = r = gameObject()->getComponent<SpriteRenderer>();
  }
  if (!r) return;
  if (frame->sprite) r->sprite = frame->sprite;
  r->color = frame->color;
  GameObject* o = r->gameObject();
  if (!haveBase_) {
    baseOffset_ = o->localPosition;
    baseScale_ = o->localScale;
    haveBase_ = true;
  }
  // frames scale and move the picture around the pose the scene gave it
  o->localScale = {baseScale_.x * frame->scale, baseScale_.y * frame->scale, baseScale_.z};
  if (o != gameObject()) {
    o->localPosition = baseOffset_ + frame->offset;
    o->localRotationZ = frame->rotation;
  }
}

void Animator::update() {
  const AnimClip* c = find(current_);
  if (!c) return;
  time_ += world().deltaTime();
  float total = 0;
  for (auto& f : c->frames) total += f.duration;
  // events fire in order once their time has come; a looping clip re-arms them
  while (nextEvent_ < c->events.size() && c->events[nextEvent_].time <= time_) {
    const std::string op = c->events[nextEvent_].op;
    ++nextEvent_;
    GameObject* o = gameObject();
    for (size_t k = 0; k < o->components().size(); ++k) o->components()[k]->invoke(op);
    if (!isActiveAndEnabled() || current_ != c->name) return;
  }
  if (time_ >= total) {
    if (c->loop) {
      time_ -= total;
      nextEvent_ = 0;
    } else if (!c->next.empty()) {
      play(c->next);
      return;
    } else {
      time_ = total;
    }
  }
  applyFrame(*c);
}

}  // namespace eng
