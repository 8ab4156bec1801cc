// The C++20 coroutine names in std. Standard libraries that still ship them only as
// <experimental/coroutine> (the browser build's libc++) get them brought into std,
// so the rest of the game writes std::coroutine_handle everywhere.
#pragma once
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
