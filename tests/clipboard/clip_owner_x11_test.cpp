// Owners of the clipboard that drip their copy, never answer for the text,
// announce a transfer and stop, or quit after one answer, on a private X
// server: the real program still ends at once on SIGTERM, a copy made
// meanwhile is recorded at once, and the copy of an owner that answered once
// and quit, or was killed, stays on offer.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "child_guard.h"
#include "machine_pace.h"
#include "probe_lines.h"
#include "program_run.h"
#include "temp_home.h"
#include "xvfb.h"

namespace nork {
namespace {

// `ms` as this machine's pace stretches it just now, at most three times.
qint64 paced(qint64 ms) {
  return std::min(3 * ms, test::stretchedMs(ms));
}

class ClipOwners : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb.start("1024x768x24")) << "Xvfb did not start";
    home.installGlobals();
  }

  void TearDown() override {
    for (auto& p : probes) test::stopProbe(*p);
  }

  QProcessEnvironment onDisplay(const QList<QPair<QString, QString>>& more = {}) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [key, value] : more) env.insert(key, value);
    env.insert("DISPLAY", xvfb.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
  }

  QProcess& probe(const QStringList& args, const QList<QPair<QString, QString>>& more = {}) {
    auto p = std::make_unique<QProcess>();
    // A watcher's quiet trail says what it gave up on or kept.
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setProcessEnvironment(onDisplay(more));
    test::dieWithTest(*p);
    p->start(NORK_CLIP_PROBE, args);
    probes.push_back(std::move(p));
    return *probes.back();
  }

  // Another program takes the clipboard, the way `how` says it behaves.
  QProcess& own(const QStringList& how, const QString& text) {
    QProcess& p = probe(QStringList{"own"} + how + QStringList{text});
    EXPECT_FALSE(test::waitForLine(p, "copied", 20000).isEmpty()) << p.readAllStandardError().constData();
    return p;
  }

  // What a later reader gets of the clipboard's text, as the user's paste would.
  QString pasted() {
    QProcess xclip;
    xclip.setProcessEnvironment(onDisplay());
    xclip.start("xclip", {"-o", "-selection", "clipboard"});
    if (!xclip.waitForFinished(20000)) {
      xclip.kill();
      xclip.waitForFinished();
      return "(xclip hung)";
    }
    return xclip.exitCode() == 0 ? QString::fromUtf8(xclip.readAllStandardOutput()) : QString();
  }

  test::TempHome home;
  test::Xvfb xvfb;
  std::vector<std::unique_ptr<QProcess>> probes;
};

struct HostileOwner {
  const char* id;
  const char* name;
  QStringList how;
  int owners;
};

class ProgramUnderHostileOwners : public ClipOwners, public ::testing::WithParamInterface<HostileOwner> {};

// The real program's watcher is inside a read from each owner in turn (every
// owner is asked, so a newer owner is not held back by an older one) when
// the signal comes; the program ends well within 2 s all the same.
TEST_P(ProgramUnderHostileOwners, EndsWithinTwoSecondsOfSigterm) {
  const HostileOwner& hostile = GetParam();
  QProcessEnvironment env;
  env.insert("DISPLAY", xvfb.display());
  env.insert("QT_QPA_PLATFORM", "xcb");
  test::ProgramRun run(env);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForStage("history", 240000)) << run.stages().join(' ').toStdString();
  for (int i = 0; i < hostile.owners; ++i) {
    QProcess& owner = own(hostile.how, QString("Чернетка %1 — для Олени").arg(i + 1));
    ASSERT_FALSE(test::waitForLine(owner, "asked", 15000).isEmpty())
        << "the program never asked owner " << i + 1 << " for its text";
  }

  const qint64 before = paced(2000);
  QElapsedTimer ending;
  run.process.terminate();
  ending.start();
  ASSERT_TRUE(run.waitForEnd(60000)) << "still running 60 s after SIGTERM";
  const qint64 took = ending.elapsed();
  const qint64 bound = std::max(before, paced(2000));
  std::printf("ended %lld ms after SIGTERM under %s (bound %lld ms)\n", took, hostile.name, bound);
  EXPECT_LT(took, bound);
  EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(run.process.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, ProgramUnderHostileOwners,
    ::testing::Values(
        HostileOwner{"drip", "an owner that drips a byte every 8 s", {"drip", "8000"}, 1},
        HostileOwner{"targets_only", "eight owners that never answer for the text", {"targets"}, 8},
        HostileOwner{"incr_stop", "an owner that announces a transfer and stops", {"incr-stop"}, 1}),
    [](const auto& info) { return std::string(info.param.id); });

class WatcherUnderOwners : public ClipOwners {
 protected:
  void SetUp() override {
    ClipOwners::SetUp();
    if (HasFatalFailure()) return;
    watcher = &probe({"watch"}, {{"QT_LOGGING_RULES", "nork.clipboard.debug=true"}});
    ASSERT_FALSE(test::waitForLine(*watcher, "ready", 20000).isEmpty());
  }

  QProcess* watcher = nullptr;
};

// A copy made while the last owner still drips its own copy a byte at a time
// is recorded at once, not after that owner is given up.
TEST_F(WatcherUnderOwners, ACopyMadeWhileAnOwnerDripsIsRecordedAtOnce) {
  QProcess& dripping = own({"drip", "8000"}, "Повільна чернетка");
  ASSERT_FALSE(test::waitForLine(dripping, "asked", 15000).isEmpty());

  QProcess& copier = probe({"copy", "text", "Нова копія — рахунок №7"});
  ASSERT_FALSE(test::waitForLine(copier, "copied", 20000).isEmpty());
  QElapsedTimer since;
  since.start();
  const qint64 bound = paced(2000);
  EXPECT_EQ(test::waitForLine(*watcher, "entry ", int(bound)), "entry text Нова копія — рахунок №7")
      << "not recorded within " << bound << " ms";
  std::printf("recorded %lld ms after the copy (bound %lld ms)\n", since.elapsed(), bound);
}

struct OwnerEnd {
  const char* name;
  QString how;
  // What happens to the owner once the watcher has seen its copy.
  enum { quitsItself, killed, clearsThenKilled } end;
  bool offeredAgain;
};

class OwnerThatGoes : public WatcherUnderOwners, public ::testing::WithParamInterface<OwnerEnd> {};

// The watcher reads an owner's copy; the owner then goes. The user's paste
// still has the recorded copy, unless the user never was to have it again:
// a concealed copy, or a clipboard its living owner cleared on purpose.
TEST_P(OwnerThatGoes, ItsCopyStaysOnOfferOnlyWhenTheUserIsToHaveIt) {
  const OwnerEnd& c = GetParam();
  const QString text = "Адреса: вул. Шевченка, 5 — кв. 12";
  QProcess& owner = own({c.how}, text);
  if (c.how == "secret")
    ASSERT_FALSE(
        test::waitForLine(*watcher, "nork.clipboard: a concealed copy is not recorded", 20000).isEmpty());
  else
    ASSERT_EQ(test::waitForLine(*watcher, "entry ", 20000), "entry text " + text);

  switch (c.end) {
    case OwnerEnd::quitsItself:
      // Its one answer went to the watcher, as `xclip -loops 1` does.
      EXPECT_TRUE(owner.waitForFinished(20000)) << "the owner was never asked for its text";
      break;
    case OwnerEnd::clearsThenKilled:
      owner.write("clear\n");
      ASSERT_FALSE(test::waitForLine(owner, "cleared", 20000).isEmpty());
      EXPECT_EQ(pasted(), "") << "the cleared clipboard still offers a copy";
      [[fallthrough]];
    case OwnerEnd::killed:
      owner.kill();
      owner.waitForFinished();
      break;
  }

  if (c.offeredAgain) {
    EXPECT_FALSE(test::waitForLine(
                     *watcher, "nork.clipboard: the clipboard keeps a copy whose program went away", 20000)
                     .isEmpty());
    EXPECT_EQ(pasted(), text);
    EXPECT_EQ(pasted(), text) << "offered once only";
  } else {
    // Given the time an offer takes, none comes.
    QElapsedTimer since;
    since.start();
    const qint64 bound = paced(2000);
    while (since.elapsed() < bound) ASSERT_EQ(pasted(), "") << "offered after " << since.elapsed() << " ms";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, OwnerThatGoes,
    ::testing::Values(OwnerEnd{"one_answer_owner_quits", "once", OwnerEnd::quitsItself, true},
                      OwnerEnd{"owner_is_killed", "keep", OwnerEnd::killed, true},
                      OwnerEnd{"concealed_copy_owner_is_killed", "secret", OwnerEnd::killed, false},
                      OwnerEnd{"owner_clears_then_is_killed", "keep", OwnerEnd::clearsThenKilled, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nork
