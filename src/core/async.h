#pragma once

// The one way to run work off the main thread and take its result back:
// `asyncRun` starts a function on a thread pool and hands out its future;
// `onResultReady` calls back on the guard's thread once the future holds a
// result, and never after the guard is gone or for work called off.

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <type_traits>

namespace nork {

// Runs `f` on `pool`; work whose future is cancelled before its turn does not run.
template <typename F>
auto asyncRun(QThreadPool* pool, F f) -> QFuture<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  auto promise = std::make_shared<QPromise<R>>();
  QFuture<R> future = promise->future();
  promise->start();
  pool->start([promise, f = std::move(f)]() mutable {
    if (!promise->isCanceled()) {
      try {
        if constexpr (std::is_void_v<R>)
          f();
        else
          promise->addResult(f());
      } catch (...) {
        promise->setException(std::current_exception());
      }
    }
    promise->finish();
  });
  return future;
}

// The same on the process's shared pool.
template <typename F>
auto asyncRun(F f) {
  return asyncRun(QThreadPool::globalInstance(), std::move(f));
}

// Calls `f` with the future's result on `guard`'s thread. The returned future
// finishes once `f` has run and holds what it returned; it is cancelled when
// `f` will not run (the work was called off or failed, or the guard went).
template <typename T, typename F>
auto onResultReady(const QFuture<T>& future, QObject* guard, F f)
    -> QFuture<std::invoke_result_t<F, const T&>> {
  using R = std::invoke_result_t<F, const T&>;
  auto after = std::make_shared<QPromise<R>>();
  after->start();
  QFuture<R> done = after->future();
  auto* watcher = new QFutureWatcher<T>(guard);
  QObject::connect(watcher, &QFutureWatcherBase::finished, guard,
                   [watcher, after, f = std::move(f)]() mutable {
                     watcher->deleteLater();
                     const QFuture<T> ended = watcher->future();
                     if (ended.isCanceled() || ended.resultCount() == 0) {
                       after->future().cancel();
                     } else if constexpr (std::is_void_v<R>) {
                       f(ended.result());
                     } else {
                       after->addResult(f(ended.result()));
                     }
                     after->finish();
                   });
  watcher->setFuture(future);
  return done;
}

}  // namespace nork
