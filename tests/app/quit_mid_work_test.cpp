// The real program ends within 2 s of a SIGTERM whatever it is in the middle
// of: a report being printed by the web engine, an update being downloaded
// from a hub that sends a byte now and then. Each operation is started the
// way the program starts it, and the signal comes while it runs.
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTest>

#include "bar_desk.h"
#include "core/globals.h"
#include "core/kinds.h"
#include "file_fixture.h"
#include "hub_stub.h"
#include "library/meeting_files.h"
#include "program_run.h"
#include "temp_home.h"

namespace nork {
namespace {

constexpr qint64 quitWithinMs = 2000;

bool mapped(qint64 pid, const QByteArray& library) {
  QFile maps(QString("/proc/%1/maps").arg(pid));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// "--pdf-test" prints the test meeting's report through the web engine, the
// way the meeting page prints one. A long report keeps the engine busy for a
// while; the signal comes once the engine is loaded and before the PDF is there.
TEST(AppProcess, EndsOnSigtermWhileAReportPrints) {
  test::TempHome home;
  home.installGlobals();
  const Globals& g = globals();
  const QString t = test::put(g.folder + "/2026-03-06 12-03 — Нарада 120335 — бюджет на рік.txt",
                              "[00:01] Обговорили план.\n");
  QByteArray longer;
  for (int i = 0; i < 4000; ++i)
    longer += "Пункт " + QByteArray::number(i) + " — вирішили купити ноутбуки для відділу продажів.\n\n";
  test::put(descFile(t, Kind::Short), longer);
  const QString out = home.file("звіти/звіт — нарада.pdf");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(out).path()));

  QProcessEnvironment env;
  env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
  env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
  test::ProgramRun run(env, false, {"--pdf-test", out});
  ASSERT_TRUE(run.started());
  // The web engine starts before "ready"; two loaded cores take minutes over it.
  ASSERT_TRUE(run.waitForStage("ready", 240000)) << run.stages().join(' ').toStdString();
  const qint64 pid = run.process.processId();
  ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(pid, "libQt6WebEngineCore"); }, 60000))
      << "the web engine was never loaded";
  ASSERT_FALSE(QFile::exists(out)) << "printed before the signal: the report is too short";

  EXPECT_TRUE(test::endsOnSigtermWithin(run, quitWithinMs, "a report's print"));
  // Either the whole report or none.
  if (QFile::exists(out)) EXPECT_TRUE(test::bytesOf(out).value_or("").startsWith("%PDF"));
}

// The update offer's pill in the main window, clicked as a person clicks it,
// starts the download of a package the hub sends one byte a second.
class UpdateAtQuit : public test::BarDesk {
 protected:
  void SetUp() override {
    BarDesk::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(hub.isListening());
    QJsonObject manifest{{"version", "99.0"}, {"sha256", QString(64, 'a')}, {"size", 1 << 20}};
    hub.on("/download/Nork-Mac.json", test::HubReply::json(manifest));
    test::HubReply dripping = test::HubReply::raw(200, QByteArray(100, 'x'), "application/gzip");
    dripping.fillBytes = (1 << 20) - 100;
    dripping.dripMs = 1000;
    hub.on("/download/Nork-Mac.tar.gz", dripping);
    env.insert("NORK_TEST_UPDATE_MANIFEST", hub.base() + "/download/Nork-Mac.json");
    env.insert("NORK_HUB", hub.apiBase());
  }

  // The centre of what the screen shows in the pill's blue; none before it shows.
  std::optional<QPoint> pill() {
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, width, height, ~0u),
                            nullptr),
        &std::free);
    if (!image || xcb_get_image_data_length(image.get()) < width * height * 4) return std::nullopt;
    const uint8_t* bgrx = xcb_get_image_data(image.get());
    const QColor blue = QColor::fromRgbF(0.16f, 0.47f, 0.96f);
    const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    QRect found;
    for (int y = 0; y < height; ++y)
      for (int x0 = 0; x0 < width; ++x0) {
        const uint8_t* p = bgrx + (y * width + x0) * 4;
        if (near(p[2], blue.red()) && near(p[1], blue.green()) && near(p[0], blue.blue()))
          found |= QRect(x0, y, 1, 1);
      }
    // A pill, not a stray pixel: wider than it is tall, and of some size.
    if (found.width() < 40 || found.height() < 12) return std::nullopt;
    return found.center();
  }

  void clickAt(QPoint at) {
    // Onto the point from beside it: a move to where the pointer is goes unseen.
    xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, qint16(at.x() - 3), qint16(at.y()),
                        0);
    xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, qint16(at.x()), qint16(at.y()), 0);
    xcb_test_fake_input(x, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(x, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(x);
  }

  // The download's part file in the private folder the updater of `pid`
  // makes among the temporary files; empty while there is none.
  static QString part(qint64 pid) {
    const QDir tmp = QDir::temp();
    for (const QString& folder :
         tmp.entryList({QString("nork-update-%1-*").arg(pid)}, QDir::Dirs | QDir::Hidden))
      if (QFileInfo::exists(tmp.filePath(folder + "/download.part")))
        return tmp.filePath(folder + "/download.part");
    return {};
  }

  test::HubStub hub;
};

TEST_F(UpdateAtQuit, SigtermEndsTheProgramDuringASlowDownload) {
  test::ProgramRun run(env);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForStage("ready")) << run.stages().join(' ').toStdString();
  // The launch's own check reads the manifest, and the offer shows.
  std::optional<QPoint> at;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (at = pill()).has_value(); }, 60000)) << "no update offer shows";
  // A click lost to a window still settling is made again.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (!hub.requestsTo("/download/Nork-Mac.tar.gz").isEmpty()) return true;
        if (const auto now = pill()) clickAt(*now);
        return QTest::qWaitFor([&] { return !hub.requestsTo("/download/Nork-Mac.tar.gz").isEmpty(); }, 3000);
      },
      60000))
      << "the pill did not start the download";
  const qint64 pid = run.process.processId();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(part(pid)).size() > 0; }, 30000))
      << "nothing of the package is written";
  const QString written = part(pid);

  EXPECT_TRUE(test::endsOnSigtermWithin(run, quitWithinMs, "an update's download"));
  EXPECT_FALSE(QFile::exists(written)) << "the cut download stays behind";
}

}  // namespace
}  // namespace nork
