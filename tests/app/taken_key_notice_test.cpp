// A hot key another program holds, as the user meets it: the real program on a
// private X server, another X client grabbing the clipboard panel's key first,
// and a second notice due at the same start (the speech model cannot be
// downloaded). The toasts are read off the screen: each picture the toast's
// window shows is grabbed as it comes and read back with tesseract.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bar_desk.h"
#include "child_guard.h"
#include "hub_stub.h"
#include "machine_pace.h"
#include "ocr_text.h"
#include "platform/x11/atoms.h"
#include "program_run.h"

namespace nork {
namespace {

using test::HubReply;

// X keycode of V on a PC keyboard, and Shift+Super as the X server names them.
constexpr quint8 keyV = 55;
constexpr quint16 shiftSuper = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4;

const QString takenText =
    "Shift+Super+V зайнята іншою програмою — «Буфер Nork» не запустити клавішею. Змініть у Налаштуваннях";
const QString modelText = "Модель не завантажилась: сервер відповів 404 — повторю за хвилину";

// One picture of the toast and when it was first on the screen: since the
// start, and in the program's own time (without what the machine kept it
// waiting for a CPU).
struct Seen {
  qint64 ms = 0;
  qint64 ownMs = 0;
  QImage picture;
};

// Letters and digits only, in lower case: what reading a picture can be held to.
QString letters(const QString& text) {
  QString out;
  for (const QChar c : text)
    if (c.isLetterOrNumber()) out += c.toLower();
  return out;
}

// 1 for the same letters, 0 for nothing in common (edit distance over length).
double likeness(const QString& read, const QString& expected) {
  const QString a = letters(read), b = letters(expected);
  std::vector<int> row(size_t(b.size()) + 1);
  for (qsizetype j = 0; j <= b.size(); ++j) row[size_t(j)] = int(j);
  for (qsizetype i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = int(i);
    for (qsizetype j = 1; j <= b.size(); ++j) {
      const int above = row[size_t(j)];
      row[size_t(j)] =
          std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return b.isEmpty() ? 0 : 1.0 - double(row[size_t(b.size())]) / double(b.size());
}

class TakenKeyNotice : public test::BarDesk {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("tesseract").isEmpty())
      GTEST_FAIL() << "tesseract is not installed (scripts/deps.sh installs it)";
    BarDesk::SetUp();
    if (HasFatalFailure()) return;
    // Portable mode with a login stored (no prompt over the screen) and a
    // model the hub refuses: its notice comes right after the start.
    hub.on("/models/ggml.bin", HubReply::raw(404, "<html>Not Found</html>", "text/html"));
    home.write("whisper/kalyn/auth.json", R"({"token":"tok — 7","name":"Олена Коваль-Бойко"})");
    QDir().mkpath(home.file("tmp"));
    env.insert("TMPDIR", home.file("tmp"));
    env.insert("NORK_PORTABLE", "1");
    env.insert("NORK_HUB", hub.apiBase());
    env.insert("NORK_TEST_MODEL_URL", hub.base() + "/models/ggml.bin");
    env.insert("NORK_TEST_MODEL_SHA256", QByteArray(64, 'a'));
    atom = x11Atom(x, "_NET_WM_NAME");
    utf8 = x11Atom(x, "UTF8_STRING");
  }

  // Grabs the key on the root window as another program would.
  bool holdKey() {
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(
            x, xcb_grab_key_checked(x, 0, root, shiftSuper, keyV, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
        &std::free);
    return !error;
  }

  QByteArray nameOf(xcb_window_t w) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> p(
        xcb_get_property_reply(x, xcb_get_property(x, 0, w, atom, utf8, 0, 256), nullptr), &std::free);
    if (!p) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(p.get())),
                      xcb_get_property_value_length(p.get()));
  }

  // The toast's window while it is shown, with where it is on the screen.
  std::optional<QRect> toast() {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr), &std::free);
    if (!tree) return std::nullopt;
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> a(
          xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, kids[i]), nullptr), &std::free);
      if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE || nameOf(kids[i]) != "Nork · сповіщення") continue;
      std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
          xcb_get_geometry_reply(x, xcb_get_geometry(x, kids[i]), nullptr), &std::free);
      if (g) return QRect(g->x, g->y, g->width, g->height);
    }
    return std::nullopt;
  }

  QImage grab(const QRect& r) {
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(x,
                            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, qint16(r.x()), qint16(r.y()),
                                          quint16(r.width()), quint16(r.height()), ~0u),
                            nullptr),
        &std::free);
    if (!image) return {};
    return QImage(xcb_get_image_data(image.get()), r.width(), r.height(), QImage::Format_RGB32).copy();
  }

  // What tesseract reads in the picture, made larger and dark on light first.
  QString read(const QImage& picture) {
    QImage big = picture.scaled(picture.size() * 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    big.invertPixels();
    const QString path = dir.filePath(QString("toast-%1.png").arg(++reads));
    if (!big.save(path)) return {};
    return test::ocrText(path, {"-l", "ukr+eng", "--psm", "7"});
  }

  test::HubStub hub;
  QTemporaryDir dir;
  int reads = 0;
  xcb_atom_t atom = XCB_NONE, utf8 = XCB_NONE;
};

// The taken key's notice is on the screen within 3 s of the start, stays there
// for the toast's hold although the model's notice comes meanwhile, and the
// model's notice follows it. The 3 s are the program's own: on a machine so
// loaded that it waits seconds for a CPU, that wait is not held against it.
TEST_F(TakenKeyNotice, ComesWithinThreeSecondsAndTheModelsNoticeFollows) {
  ASSERT_TRUE(holdKey()) << "the test could not take the key itself";
  const double stretch = std::min(3.0, test::machineStretch());
  const qint64 bound = qint64(3000 * stretch);

  QElapsedTimer clock;
  clock.start();
  test::ProgramRun run(env);
  QProcess& program = run.process;
  ASSERT_TRUE(run.started());
  const qint64 pid = program.processId();
  ASSERT_GE(test::runQueueWaitMs(pid), 0) << "the kernel does not say how long a process waits for a CPU";

  // Every new picture of the toast, until the program has been up a while
  // past both notices (reading them waits until the end, so it takes no time
  // from the program).
  QList<Seen> seen;
  const auto own = [&] { return clock.elapsed() - std::max<qint64>(0, test::runQueueWaitMs(pid)); };
  const qint64 watch = 8000 + bound;
  while (own() < watch && program.state() == QProcess::Running) {
    if (const auto at = toast(); at && at->isValid()) {
      const QImage picture = grab(*at);
      if (!picture.isNull() && (seen.isEmpty() || seen.last().picture != picture))
        seen.append({clock.elapsed(), own(), picture});
    }
    QThread::msleep(15);
  }
  ASSERT_EQ(program.state(), QProcess::Running);
  ASSERT_FALSE(seen.isEmpty()) << "no toast was shown";

  std::optional<qint64> takenAt, modelAt;
  QStringList readings;
  for (const Seen& s : seen) {
    if (modelAt) break;  // what comes after decides nothing
    const QString text = read(s.picture);
    readings << QString("%1 ms (own %2 ms): %3").arg(s.ms).arg(s.ownMs).arg(text);
    if (!takenAt && likeness(text, takenText) > 0.8) takenAt = s.ownMs;
    if (takenAt && !modelAt && likeness(text, modelText) > 0.8) modelAt = s.ms;
  }
  const std::string told = readings.join('\n').toStdString();
  std::printf("%s\n", told.c_str());
  ASSERT_TRUE(takenAt) << "the taken key's notice was never read on the screen:\n" << told;
  EXPECT_LE(*takenAt, bound) << "stretch " << stretch << "\n" << told;
  ASSERT_TRUE(modelAt) << "the model's notice did not follow:\n" << told;
  // The model's notice came while the first was fresh and waited its turn:
  // the first toast's hold counts from its window's showing, which on a busy
  // machine comes a while before its text is painted.
  EXPECT_GE(*modelAt - seen.first().ms, 2000) << told;
}

}  // namespace
}  // namespace nork
