// The one place that picks the coroutine header: g++ 12 and libstdc++ have <coroutine>;
// clang 14 with libc++ 14 still keeps it in <experimental/coroutine>.
#pragma once

#if __has_include(<coroutine>) && !defined(_LIBCPP_VERSION)
#include <coroutine>
namespace lt::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace lt::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace lt::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace lt::coro
#else
#include <coroutine>
namespace lt::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace lt::coro
#endif
