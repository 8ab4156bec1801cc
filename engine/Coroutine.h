// Timed sequences as C++20 coroutines: `co_await seconds(1)`, `co_await nextFrame()`,
// `co_await tweenDone(t)`, `co_await until(pred)`. They belong to a component and are
// resumed by the world between frames.
#pragma once
#include "engine/StdCoroutine.h"
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "engine/Handle.h"

namespace eng {

class Component;

// What a suspended sequence waits for.
struct Wait {
  enum class Kind { None, Frame, Seconds, Until } kind = Kind::None;
  double wakeTime = 0;     // Seconds: game time at which to resume
  uint64_t afterFrame = 0;  // Frame: resume in a later frame than this one
  std::function<bool()> until;
};

struct Task {
  struct promise_type {
    Wait wait;
    Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : handle(h) {}
  Task(Task&& o) noexcept : handle(o.handle) { o.handle = {}; }
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (handle) handle.destroy();
      handle = o.handle;
      o.handle = {};
    }
    return *this;
  }
  Task(const Task&) = delete;
  ~Task() {
    if (handle) handle.destroy();
  }
  Handle release() noexcept {
    Handle h = handle;
    handle = {};
    return h;
  }
  Handle handle;
};

// Awaitables. They read the clock of the world that resumes the sequence.
struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};

// Resume at the first frame at which `s` seconds of game time have passed.
WaitAwaiter seconds(float s);
// Resume in the next frame.
WaitAwaiter nextFrame();
// Resume in the first frame (after this one) in which pred() holds.
WaitAwaiter until(std::function<bool()> pred);

// Runs the sequences of one world.
class Scheduler {
 public:
  ~Scheduler();
  void start(Component* owner, Task task, std::string name);
  // Resumes every sequence whose wait is over.
  void tick(double now, uint64_t frame);
  // Destroys the sequences of this owner (deferred for the one now running).
  void killOwner(Component* owner);
  void clear();
  [[nodiscard]] size_t size() const noexcept { return entries_.size(); }
  [[nodiscard]] std::vector<std::string> names() const;

 private:
  struct Entry {
    Task::Handle handle;
    Component* owner = nullptr;
    Ref<Component> ownerRef;
    std::string name;
    bool killed = false;
    // what the sequence waits for, copied from its frame after each step, so that
    // a frame's look at every sequence reads this list alone (an `until` asks its
    // frame for the condition)
    Wait::Kind kind = Wait::Kind::None;
    uint64_t afterFrame = 0;
    double wakeTime = 0;
  };
  void resume(size_t i);
  void finish(size_t i);
  std::vector<Entry> entries_;
  [[nodiscard]] bool isRunning(Task::Handle h) const;
  // Sequences now executing (one may start another inside its step).
  std::vector<Task::Handle> running_;
};

}  // namespace eng
