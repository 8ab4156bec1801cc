// The C++20 coroutine names in std. A standard library that still ships them only as
// <experimental/coroutine> (the browser build's libc++) gets the few of them the game
// uses written here, over the compiler's own builtins, so the rest of the game writes
// std::coroutine_handle everywhere. They are not taken from <experimental/coroutine>:
// the compiler finds its traits through std::experimental then and warns at every
// coroutine that this support is going away.
#pragma once
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <cstddef>
#include <type_traits>

namespace pi_coroutine_detail {
// promise_type is taken from the coroutine's return type, and only when it names one
template <class R, class = void>
struct TraitsBase {};
template <class R>
struct TraitsBase<R, std::void_t<typename R::promise_type>> {
  using promise_type = typename R::promise_type;
};
}  // namespace pi_coroutine_detail

namespace std {

template <class R, class... Args>
struct coroutine_traits : pi_coroutine_detail::TraitsBase<R> {};

template <class Promise = void>
struct coroutine_handle;

template <>
struct coroutine_handle<void> {
  constexpr coroutine_handle() noexcept = default;
  constexpr coroutine_handle(nullptr_t) noexcept {}
  coroutine_handle& operator=(nullptr_t) noexcept {
    frame_ = nullptr;
    return *this;
  }
  constexpr void* address() const noexcept { return frame_; }
  static constexpr coroutine_handle from_address(void* frame) noexcept {
    coroutine_handle h;
    h.frame_ = frame;
    return h;
  }
  constexpr explicit operator bool() const noexcept { return frame_ != nullptr; }
  bool done() const { return __builtin_coro_done(frame_); }
  void operator()() const { resume(); }
  void resume() const { __builtin_coro_resume(frame_); }
  void destroy() const { __builtin_coro_destroy(frame_); }
  friend constexpr bool operator==(coroutine_handle a, coroutine_handle b) noexcept {
    return a.frame_ == b.frame_;
  }

 protected:
  void* frame_ = nullptr;
};

template <class Promise>
struct coroutine_handle : coroutine_handle<void> {
  constexpr coroutine_handle() noexcept = default;
  constexpr coroutine_handle(nullptr_t) noexcept {}
  coroutine_handle& operator=(nullptr_t) noexcept {
    frame_ = nullptr;
    return *this;
  }
  static constexpr coroutine_handle from_address(void* frame) noexcept {
    coroutine_handle h;
    h.frame_ = frame;
    return h;
  }
  static coroutine_handle from_promise(Promise& promise) noexcept {
    coroutine_handle h;
    h.frame_ = __builtin_coro_promise(static_cast<void*>(&promise), alignof(Promise), true);
    return h;
  }
  Promise& promise() const {
    return *static_cast<Promise*>(__builtin_coro_promise(frame_, alignof(Promise), false));
  }
};

struct suspend_always {
  constexpr bool await_ready() const noexcept { return false; }
  constexpr void await_suspend(coroutine_handle<>) const noexcept {}
  constexpr void await_resume() const noexcept {}
};

struct suspend_never {
  constexpr bool await_ready() const noexcept { return true; }
  constexpr void await_suspend(coroutine_handle<>) const noexcept {}
  constexpr void await_resume() const noexcept {}
};

}  // namespace std
#endif
