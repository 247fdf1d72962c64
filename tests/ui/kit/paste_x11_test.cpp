// A paste into any of the program's multi-line fields, the real program on
// its own X server: whether the clipboard's owner has gone after serving one
// request (xclip -loops 1), never was, or is there, the program lives on and
// the field holds what it held plus the pasted text or nothing more. A live
// owner's text comes in whole, and its rich text as plain text.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "child_guard.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "flow/flow_cfg.h"
#include "machine_pace.h"
#include "probe_lines.h"
#include "tasks/items_store.h"
#include "temp_home.h"
#include "xvfb.h"

namespace nork {
namespace {

const QString kText = QStringLiteral("Кошторис — «Склад №2», Олена Коваль");
const QString kHtml = QStringLiteral("<p><b>Договір</b> з постачальником — <i>до п’ятниці</i></p>");
const QString kHtmlPlain = QStringLiteral("Договір з постачальником — до п’ятниці");

class PasteX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("kalyn");
    ASSERT_TRUE(xvfb.start("1400x900x24")) << "Xvfb did not start";
    env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", xvfb.display());
  }
  void TearDown() override {
    if (owner) test::stopProbe(*owner);
    test::stopProbe(probe);
  }

  // `ms` as the machine's pace stretches it, measured once per case: each
  // measure costs a tenth of a second of this process's time.
  int paced(qint64 ms) const { return int(double(ms) * pace); }

  // The selection's current text in `target`, as another program reads it.
  QString read(const QString& selection, const QString& target) {
    QProcess xclip;
    xclip.setProcessEnvironment(env);
    xclip.start("xclip", {"-o", "-selection", selection, "-t", target});
    if (!xclip.waitForFinished(paced(5000))) xclip.kill();
    return QString::fromUtf8(xclip.readAllStandardOutput());
  }

  // xclip owns the selection with `text` in `target`, for `loops` requests (0: until ended).
  void own(const QString& selection, const QString& text, const QString& target, int loops) {
    if (owner) test::stopProbe(*owner);
    owner = std::make_unique<QProcess>();  // a fresh one: a used one keeps its closed input
    owner->setProcessEnvironment(env);
    test::dieWithTest(*owner);
    QStringList args{"-quiet", "-selection", selection, "-t", target};
    if (loops > 0) args << "-loops" << QString::number(loops);
    owner->start("xclip", args);
    ASSERT_TRUE(owner->waitForStarted(paced(10000)));
    owner->write(text.toUtf8());
    owner->waitForBytesWritten(paced(5000));  // no event loop runs here to send it
    owner->closeWriteChannel();
    // Read back until it is the owner. With one loop, the program's own
    // clipboard history may be the one that uses it up: then it has ended.
    QString got;
    ASSERT_TRUE(test::pollUntil(
        [&] {
          if (loops > 0 && owner->waitForFinished(0)) return true;  // no event loop updates its state
          return (got = read(selection, target)) == text;
        },
        paced(10000), 50))
        << "xclip never served " << selection.toStdString() << ": " << got.toStdString();
  }

  // An owner that has served its one request and ended.
  void ownedOnceAndGone(const QString& selection) {
    own(selection, kText, "UTF8_STRING", 1);
    ASSERT_TRUE(owner->state() == QProcess::NotRunning || owner->waitForFinished(paced(10000)))
        << "the owner stayed";
  }

  std::optional<QString> ask(const QString& line, const QString& answer) {
    probe.write((line + '\n').toUtf8());
    probe.waitForBytesWritten(1000);  // what is left goes out while the answer is awaited
    // The probe's text stands between two "|".
    waited = std::max(paced(30000), test::kOtherProgramMs);
    const QString got = test::waitForLine(probe, answer, waited);
    if (!got.endsWith('|')) return std::nullopt;
    return got.mid(answer.size()).chopped(1);
  }

  // Why the last ask has no answer: the probe ended, or it runs and was silent.
  std::string noAnswer() const {
    if (probe.state() != QProcess::NotRunning)
      return "no answer in " + std::to_string(waited / 1000) + " s; the program runs";
    if (probe.exitStatus() == QProcess::CrashExit) return "the program crashed";
    return "the program exited with code " + std::to_string(probe.exitCode());
  }

  test::TempHome home;
  test::Xvfb xvfb;
  QProcessEnvironment env;
  std::unique_ptr<QProcess> owner;
  QProcess probe;
  double pace = 1;
  int waited = 0;  // the last ask's bound, in ms
};

// The pasted text inserted once anywhere in `before`, or nothing added.
bool textOrNothing(const QString& before, const QString& after, const QString& text) {
  if (after == before) return true;
  const qsizetype at = after.indexOf(text);
  return at >= 0 && after.size() == before.size() + text.size() &&
         after.left(at) + after.mid(at + text.size()) == before;
}

TEST_F(PasteX11, EveryMultiLineFieldSurvivesAGoneOwnerAndTakesALiveOnesPlainText) {
  const QString t = test::put(globals().folder + "/2026-03-07 10-00 — Нарада — бюджет відділу.txt",
                              "[00:01] Олена Коваль: кошторис до пʼятниці\n");
  const MeetItem task("task", true, "Кошторис на обладнання", "", "Олена Коваль", "20.03.2031");
  ASSERT_TRUE(saveItems(t, {task}));
  // The floating bar stays out of the way of the window's fields.
  FlowCfg bar = loadFlowCfg();
  bar.widget = false;
  saveFlowCfg(bar);

  auto probeEnv = env;
  probeEnv.insert("QT_QPA_PLATFORM", "xcb");
  probeEnv.insert("NORK_WORKSPACE", "kalyn");
  probeEnv.insert("NORK_HUB", "http://127.0.0.1:9/api/");  // nothing answers there
  probe.setProcessEnvironment(probeEnv);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  test::dieWithTest(probe);
  pace = test::machineStretch();
  probe.start(NORK_FIELDS_PASTE_PROBE, {t, task.id});
  ASSERT_FALSE(test::waitForLine(probe, "launched", paced(60000)).isEmpty());

  enum class Owner { none, gone, live, liveHtml };
  struct Case {
    const char* name;
    Owner owner;
    const char* how;  // keys, insert or middle
    const char* selection;
  };
  const Case cases[] = {
      {"no owner ever, or the last one ended, Ctrl+V", Owner::none, "keys", "clipboard"},
      {"owner served one request and ended, Ctrl+V", Owner::gone, "keys", "clipboard"},
      {"owner served one request and ended, Shift+Insert", Owner::gone, "insert", "clipboard"},
      {"selection owner served one request and ended, middle button", Owner::gone, "middle", "primary"},
      {"live owner, Ctrl+V", Owner::live, "keys", "clipboard"},
      {"live owner, Shift+Insert", Owner::live, "insert", "clipboard"},
      {"live owner of rich text only, Ctrl+V", Owner::liveHtml, "keys", "clipboard"},
  };
  for (const QString field : {"notes", "live", "title", "detail", "comment", "bar", "live-title"}) {
    SCOPED_TRACE(field.toStdString());
    pace = test::machineStretch();
    const QString opened = ask("open " + field, "open " + field + " ").value_or(QString());  // "1 |text"
    ASSERT_FALSE(opened.isEmpty()) << "the field did not come up: " << noAnswer();
    QString before = opened.mid(3);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      pace = test::machineStretch();
      switch (c.owner) {
        case Owner::none:
          if (owner) test::stopProbe(*owner);
          break;
        case Owner::gone:
          ASSERT_NO_FATAL_FAILURE(ownedOnceAndGone(c.selection));
          break;
        case Owner::live:
          ASSERT_NO_FATAL_FAILURE(own(c.selection, kText, "UTF8_STRING", 0));
          break;
        case Owner::liveHtml:
          ASSERT_NO_FATAL_FAILURE(own(c.selection, kHtml, "text/html", 0));
          break;
      }
      const std::optional<QString> answer =
          ask(QString("paste %1 %2").arg(field, c.how), "text " + field + " |");
      ASSERT_TRUE(answer) << noAnswer();
      const QString after = *answer;
      switch (c.owner) {
        case Owner::none:
        case Owner::gone:
          EXPECT_TRUE(textOrNothing(before, after, kText)) << after.toStdString();
          break;
        case Owner::live:
          EXPECT_EQ(after, before + kText);
          break;
        case Owner::liveHtml:
          // A line field (Qt's own) takes plain text only.
          EXPECT_EQ(after, field == "live-title" ? before : before + kHtmlPlain);
          break;
      }
      before = after;
    }
  }
  EXPECT_NE(probe.state(), QProcess::NotRunning) << "after the last paste: " << noAnswer();
}

}  // namespace
}  // namespace nork
