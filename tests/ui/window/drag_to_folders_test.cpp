// A meeting dragged with the mouse from the sidebar's list onto a folder row
// lands in that folder, and dragged onto "Усі записи" leaves it: the real
// program on its own X server, pressed and moved by mouse events, with the
// desktop's own drag and drop between the two. On the same display, which has
// no compositor, a popover cuts its round corners off.
#include <gtest/gtest.h>

#include <QDate>
#include <QProcess>

#include "core/globals.h"
#include "file_fixture.h"
#include "flow/flow_cfg.h"
#include "library/library_file.h"
#include "library/library_records.h"
#include "probe_lines.h"
#include "temp_home.h"
#include "xvfb.h"

namespace nork {
namespace {

TEST(DragToFolders, AMeetingDraggedOntoAFolderIsFiledAndOntoAllRecordsUnfiled) {
  test::TempHome home;
  home.installGlobals("kalyn");
  test::Xvfb xvfb;
  if (!xvfb.start("1400x900x24")) GTEST_FAIL() << "Xvfb did not start";

  const QString today = QDate::currentDate().toString("yyyy-MM-dd");
  const QString name = today + " 09-00 — Нарада відділу продажу.txt";
  test::put(globals().folder + "/" + name, "[00:01] Текст наради.\n");
  test::put(globals().folder + "/" + today + " 11-00 — Планування.txt", "[00:01] Текст.\n");
  Library lib;
  lib.folders = {{"F1", "Бюджет"}, {"F2", "Клієнти"}};
  ASSERT_TRUE(saveLibrary(globals().libraryFile, lib));
  // The floating bar stands above every window at the left edge, over the sidebar.
  FlowCfg bar = loadFlowCfg();
  bar.widget = false;
  saveFlowCfg(bar);

  QProcess probe;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", xvfb.display());
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("NORK_WORKSPACE", "kalyn");
  env.insert("NORK_HUB", "http://127.0.0.1:9/api/");  // nothing answers there
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  probe.start(NORK_WINDOW_PROBE, {name, "Клієнти"});
  ASSERT_TRUE(probe.waitForStarted(10000));

  EXPECT_EQ(test::waitForLine(probe, "filed", 60000), "filed F2");
  EXPECT_EQ(test::waitForLine(probe, "filed", 60000), "filed");
  // No compositor runs on this display: the popover's round corners are cut off, not black.
  EXPECT_EQ(test::waitForLine(probe, "popover", 30000), "popover 1");
  EXPECT_EQ(test::waitForLine(probe, "done", 30000), "done");
  test::stopProbe(probe);
  // What the drops wrote.
  EXPECT_TRUE(loadLibrary(globals().libraryFile).items.value(name).folders.isEmpty());
}

}  // namespace
}  // namespace nork
