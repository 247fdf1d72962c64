// A read asked for again while it runs: one run at a time, the asks in between
// make one more run, and only what the last run read lands.
#include <gtest/gtest.h>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>
#include <memory>

#include "core/latest_read.h"

namespace {

using nork::LatestRead;

// Each run reads the current value of `source` once `hold` lets it.
struct Reads {
  QThreadPool pool;
  QSemaphore hold;
  QAtomicInt source = 0;
  QAtomicInt runs = 0;
  QList<int> landed;
  QObject guard;
  LatestRead<int> read{&guard,
                       [this] {
                         return nork::asyncRun(&pool, [this] {
                           runs.fetchAndAddOrdered(1);
                           hold.acquire();
                           return source.loadAcquire();
                         });
                       },
                       [this](const int& v) { landed << v; }};
  Reads() { pool.setMaxThreadCount(4); }
  ~Reads() {
    hold.release(100);
    pool.waitForDone();
  }
};

TEST(LatestRead, AsksDuringARunMakeOneMoreRunAndOnlyItsResultLands) {
  Reads r;
  r.source = 1;
  r.read.ask();
  EXPECT_TRUE(r.read.busy());
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.runs.loadAcquire() == 1; }, 10000));
  // Three changes while the first run reads: one more run, not three.
  for (int v : {2, 3, 4}) {
    r.source = v;
    r.read.ask();
  }
  r.hold.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.runs.loadAcquire() == 2; }, 10000));
  EXPECT_TRUE(r.landed.isEmpty()) << "what the first run read is already old";
  EXPECT_TRUE(r.read.busy());
  r.hold.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !r.read.busy(); }, 10000));
  EXPECT_EQ(r.landed, QList<int>{4});
  EXPECT_EQ(r.runs.loadAcquire(), 2);

  // Asked when idle: a run of its own, which lands.
  r.source = 5;
  r.read.ask();
  r.hold.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !r.read.busy(); }, 10000));
  EXPECT_EQ(r.landed, (QList<int>{4, 5}));
}

TEST(LatestRead, NothingLandsOnceTheGuardIsGone) {
  int landed = 0;
  QThreadPool pool;
  QSemaphore hold;
  {
    QObject guard;
    LatestRead<int> read(
        &guard, [&] { return nork::asyncRun(&pool, [&] { return hold.acquire(), 7; }); },
        [&](const int&) { ++landed; });
    read.ask();
  }
  hold.release();
  pool.waitForDone();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(landed, 0);
}

}  // namespace
