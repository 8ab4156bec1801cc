// The scheduler that resumes timed sequences between frames.
#include "engine/Coroutine.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/World.h"

namespace eng {

WaitAwaiter seconds(float s) {
  assert(std::isfinite(s) && "a wait of an unreal length");
  Wait w;
  w.kind = Wait::Kind::Seconds;
  w.wakeTime = World::current().clock().now() + static_cast<double>(s);
  return WaitAwaiter{std::move(w)};
}

WaitAwaiter nextFrame() {
  Wait w;
  w.kind = Wait::Kind::Frame;
  w.afterFrame = World::current().clock().frame();
  return WaitAwaiter{std::move(w)};
}

WaitAwaiter until(std::function<bool()> pred) {
  Wait w;
  w.kind = Wait::Kind::Until;
  w.afterFrame = World::current().clock().frame();
  w.until = std::move(pred);
  return WaitAwaiter{std::move(w)};
}

Scheduler::~Scheduler() { clear(); }

bool Scheduler::isRunning(Task::Handle h) const {
  return std::find(running_.begin(), running_.end(), h) != running_.end();
}

void Scheduler::clear() {
  for (auto& e : entries_)
    if (e.handle && !isRunning(e.handle)) e.handle.destroy();
  entries_.clear();
}

void Scheduler::start(Component* owner, Task task, std::string name) {
  // a sequence belongs to a live component, whose end ends it
  assert((!owner || !owner->retired()) && "a sequence started for a component that is gone");
  Entry e;
  e.handle = task.release();
  if (!e.handle) return;
  e.owner = owner;
  e.ownerRef = owner;
  e.name = std::move(name);
  if (owner) ++owner->coroutines_;
  entries_.push_back(std::move(e));
  // The first step runs at once, inside the call that starts the sequence.
  resume(entries_.size() - 1);
}

void Scheduler::resume(size_t i) {
  Task::Handle h = entries_[i].handle;
  running_.push_back(h);
  h.resume();
  running_.pop_back();
  // A sequence may start others while it runs, which only adds entries after the
  // ones there are (the list is compacted between frames), so its entry is still at i;
  // should the list have been cleared meanwhile, the entry is looked for.
  if (i >= entries_.size() || entries_[i].handle != h) {
    assert(false && "a sequence's entry moved while it ran");
    i = 0;
    while (i < entries_.size() && entries_[i].handle != h) ++i;
    if (i == entries_.size()) return;
  }
  Entry& e = entries_[i];
  if (e.killed || h.done()) {
    h.destroy();
    e.handle = {};
    if (!e.killed && e.owner && e.ownerRef) --e.owner->coroutines_;
    e.killed = true;
    return;
  }
  const Wait& w = h.promise().wait;
  e.kind = w.kind;
  e.afterFrame = w.afterFrame;
  e.wakeTime = w.wakeTime;
}

void Scheduler::tick(double now, uint64_t frame) {
  const size_t n = entries_.size();
  for (size_t i = 0; i < n && i < entries_.size(); ++i) {
    if (!entries_[i].handle || entries_[i].killed) continue;
    if (!entries_[i].ownerRef) {
      entries_[i].handle.destroy();
      entries_[i].handle = {};
      entries_[i].killed = true;
      continue;
    }
    const Entry& e = entries_[i];
    bool ready = false;
    switch (e.kind) {
      case Wait::Kind::None: ready = true; break;
      case Wait::Kind::Frame: ready = frame > e.afterFrame; break;
      case Wait::Kind::Seconds: ready = now + kTimeSlack >= e.wakeTime; break;
      case Wait::Kind::Until: {
        const Wait& w = e.handle.promise().wait;
        ready = frame > e.afterFrame && (!w.until || w.until());
        break;
      }
    }
    if (ready) resume(i);
  }
  std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

void Scheduler::killOwner(Component* owner) {
  for (auto& e : entries_) {
    if (e.owner != owner || !e.handle || e.killed) continue;
    if (e.owner && e.ownerRef) --e.owner->coroutines_;
    e.killed = true;
    // The running sequence is destroyed once it suspends or returns.
    if (isRunning(e.handle)) continue;
    e.handle.destroy();
    e.handle = {};
  }
}

std::vector<std::string> Scheduler::names() const {
  std::vector<std::string> out;
  for (auto& e : entries_)
    if (e.handle && !e.killed) out.push_back(e.name);
  return out;
}

}  // namespace eng
