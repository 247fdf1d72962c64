#pragma once

// A coroutine waited for in a test never holds the suite: past its limit the
// process stops with the test's name, where QCoro::waitFor would wait for ever.

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace nork::test {

// Far past what any awaited job of the suite takes on a loaded machine.
inline constexpr std::chrono::milliseconds kAwaitLimit = std::chrono::minutes(2);

namespace detail {

[[noreturn]] inline void awaitTimedOut(std::chrono::milliseconds limit) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::fprintf(stderr, "%s.%s: an awaited job did not end within %lld ms\n",
               info ? info->test_suite_name() : "?", info ? info->name() : "?",
               static_cast<long long>(limit.count()));
  std::fflush(stderr);
  // The job still refers to the test's objects: going on would only crash later.
  std::abort();
}

}  // namespace detail

// QCoro::waitFor with a limit: the awaitable's result, or its exception thrown here.
template <typename Awaitable>
auto waitDone(Awaitable&& awaitable, std::chrono::milliseconds limit = kAwaitLimit) {
  using T = QCoro::detail::awaitable_return_type_t<std::decay_t<Awaitable>>;
  // Holds nothing for a void result.
  using Held = std::conditional_t<std::is_void_v<T>, bool, T>;
  std::optional<Held> out;
  std::exception_ptr failed;
  bool done = false;
  QEventLoop loop;
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  auto run = [&]() -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::forward<Awaitable>(awaitable);
      } else {
        out.emplace(co_await std::forward<Awaitable>(awaitable));
      }
    } catch (...) {
      failed = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  auto task = run();
  if (!done) loop.exec();
  if (!done) detail::awaitTimedOut(limit);
  if (failed) std::rethrow_exception(failed);
  if constexpr (!std::is_void_v<T>) return T(std::move(*out));
}

}  // namespace nork::test
