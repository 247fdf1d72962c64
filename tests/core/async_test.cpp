// Work off the main thread and back: the result lands on the guard's thread,
// never after the guard is gone, and work called off lands nowhere.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <stdexcept>

#include "core/async.h"

namespace {

using nork::asyncRun;
using nork::onResultReady;

// The worker and the callback each write down the thread they ran on, and the value 41 becomes the
// text "42" only if the callback got the result and its own return value reached the second
// future.
TEST(Async, TheResultLandsOnTheGuardsThreadAndItsFutureFollows) {
  QObject guard;
  QThread* worker = nullptr;
  QThread* landed = nullptr;
  QFuture<int> work = asyncRun([&] {
    worker = QThread::currentThread();
    return 41;
  });
  QFuture<QString> after = onResultReady(work, &guard, [&](int n) {
    landed = QThread::currentThread();
    return QString::number(n + 1);
  });
  // qWaitFor handles events between its checks, which lets a callback due on this thread arrive.
  // Both thread pointers are read only after the follower has finished.
  ASSERT_TRUE(QTest::qWaitFor([&] { return after.isFinished(); }, 10000));
  EXPECT_NE(worker, QThread::currentThread());
  EXPECT_EQ(landed, QThread::currentThread());
  ASSERT_FALSE(after.isCanceled());
  EXPECT_EQ(after.result(), "42");
}

TEST(Async, NothingLandsForAGoneGuardOrForWorkCalledOffOrFailed) {
  QThreadPool pool;
  // One thread makes the order certain: blocker occupies it until hold is released, so the other
  // two jobs are still queued when the guard goes and the cancel comes.
  pool.setMaxThreadCount(1);
  QSemaphore hold;
  QFuture<int> blocker = asyncRun(&pool, [&] {
    hold.acquire();
    return 0;
  });
  bool ran = false;
  QFuture<int> waiting = asyncRun(&pool, [&] {
    ran = true;
    return 1;
  });
  QFuture<int> failing = asyncRun(&pool, []() -> int { throw std::runtime_error("збій"); });
  QStringList landed;

  auto guard = std::make_unique<QObject>();
  QFuture<void> toGone = onResultReady(blocker, guard.get(), [&](int) { landed << "gone"; });
  QFuture<void> calledOff = onResultReady(waiting, qApp, [&](int) { landed << "called off"; });
  QFuture<void> failed = onResultReady(failing, qApp, [&](int) { landed << "failed"; });
  guard.reset();
  // Must come before the release, after which the pool could start this job at once and set ran.
  waiting.cancel();
  hold.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return calledOff.isFinished() && failed.isFinished(); }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return toGone.isFinished(); }, 10000));
  // A late callback would show here: the pool runs dry, posted events are handled, and only then
  // is landed judged.
  pool.waitForDone();
  QCoreApplication::processEvents();
  EXPECT_TRUE(landed.isEmpty()) << landed.join(", ").toStdString();
  EXPECT_FALSE(ran) << "work called off before its turn does not run";
  EXPECT_TRUE(toGone.isCanceled());
  EXPECT_TRUE(calledOff.isCanceled());
  EXPECT_TRUE(failed.isCanceled());
  EXPECT_THROW(failing.waitForFinished(), std::runtime_error);
}

}  // namespace
