// The screenshot controller on a capture handed in by the test: opening the
// overlays, the keys in any layout, finishing into each destination, the one
// active editor, and the log it keeps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "core/dialogs.h"
#include "core/settings.h"
#include "fake_hotkeys.h"
#include "hotkeys/hotkey_registry.h"
#include "screenshot/shot_log.h"
#include "screenshot/shot_model.h"
#include "temp_home.h"
#include "typed_keys.h"
#include "ui/screenshot/shot.h"
#include "ui/screenshot/shot_view.h"

namespace nork {
namespace {

// X keycodes of a PC keyboard.
constexpr quint32 xEscape = 9, xReturn = 36, xKpEnter = 104, xP = 33, xL = 46, xS = 39, xZ = 52, x1 = 10,
                  x5 = 14, x6 = 15, x0 = 19, xC = 54;

QImage paintedScreen(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(30, 140, 60));
  return image;
}

class ShotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HotKeys::useService(&service);
    previousToast =
        installToast([this](const QString& text, double seconds) { toasts << qMakePair(text, seconds); });
    QGuiApplication::clipboard()->clear();
  }
  void TearDown() override {
    shot.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QString& name : HotKeys::slotNames()) HotKeys::unregister(name);
    HotKeys::useService(nullptr);
    installToast(previousToast);
  }

  bool open(bool quick = false) {
    shot.begin(quick);
    return QTest::qWaitFor([this] { return !shot.panels().isEmpty(); }, 5000);
  }

  // A key press as X reports it: the key's position and what the layout makes of it.
  bool press(quint32 keycode, int key, const QString& text, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent event(QEvent::KeyPress, key, mods, keycode, 0, 0, text);
    return shot.key(&event);
  }

  QString log() const {
    QFile file(shotLogPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  QByteArray clipboardPng() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data("image/png") : QByteArray();
  }

  ShotModel& active() { return *shot.model(); }

  test::TempHome home;
  test::FakeHotKeys service;
  int screens = 1;
  bool failCapture = false;
  // The screens the tool captures; a case may paint its own.
  std::function<std::optional<QList<Shot::Capture>>()> capture =
      [this]() -> std::optional<QList<Shot::Capture>> {
    if (failCapture) return std::nullopt;
    QList<Shot::Capture> captures;
    for (int i = 0; i < screens; ++i) {
      QScreen* screen = QGuiApplication::primaryScreen();
      captures.append({screen, paintedScreen(screen->geometry().size()), 1});
    }
    return captures;
  };
  Shot shot{Shot::Seams{[this] { return capture(); }, [](QScreen*) { return QList<QRectF>{}; }}};
  Toast previousToast;
  QList<QPair<QString, double>> toasts;
};

TEST_F(ShotTest, StartRegistersBothKeysAndLogsTheStatus) {
  shot.start();
  EXPECT_TRUE(service.holds(200));
  EXPECT_TRUE(service.holds(201));
  EXPECT_TRUE(log().contains("hotkey " + HotKeys::label("shot") + ": 0\n"));
}

TEST_F(ShotTest, OneScreenshotAtATime) {
  ASSERT_TRUE(open());
  Shot& s = shot;
  ASSERT_EQ(s.panels().size(), 1);
  EXPECT_EQ(s.model(), s.models().first());
  EXPECT_EQ(s.model()->image.size(), QGuiApplication::primaryScreen()->geometry().size());
  s.begin(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(s.panels().size(), 1);
  EXPECT_FALSE(s.model()->quick);
  const QString written = log();
  EXPECT_TRUE(written.contains("begin, panels=0\n"));
  EXPECT_TRUE(written.contains("begin, panels=1\n"));
  EXPECT_TRUE(written.contains(
      QStringLiteral("captured %1x%2\n").arg(s.model()->image.width()).arg(s.model()->image.height())));
  EXPECT_TRUE(written.contains(" active=true "));
}

TEST_F(ShotTest, AFailedCaptureTellsWhyAndOpensNothing) {
  failCapture = true;
  shot.begin(false);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !toasts.isEmpty(); }, 5000));
  EXPECT_EQ(toasts.first().second, 7.0);
  EXPECT_EQ(toasts.first().first,
            "Не вдалося зняти екран: дисплей не віддає зображення — знімки працюють у сеансі X11")
      << "the reason on Linux, no system's settings path";
  EXPECT_TRUE(shot.panels().isEmpty());
  EXPECT_TRUE(log().contains("capture error: "));
}

// Without a compositor the place of a hidden bar keeps its last pixels until
// the program beneath repaints, which takes a busy machine longer: the editor
// gets the repainted screen, and one that never repaints still opens.
TEST_F(ShotTest, TheEditorWaitsUntilTheScreenIsRepaintedWhereTheBarWas) {
  struct Case {
    const char* what;
    int staleLooks;  // looks after the hide that still show the bar
    int looks;       // the pictures taken in all, the one with the bar first
    bool repainted;
  };
  const Case cases[] = {
      {"repainted at once", 0, 2, true},
      {"repainted on the fourth look", 3, 5, true},
      {"never repainted", 1000, 12, false},
  };
  QWidget bar(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  const QRect place(100, 100, 80, 60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(shotLogPath());
    bar.setGeometry(place);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    int looks = 0;
    capture = [&]() -> std::optional<QList<Shot::Capture>> {
      QScreen* screen = QGuiApplication::primaryScreen();
      QImage image = paintedScreen(screen->geometry().size());
      if (looks++ <= c.staleLooks) image.fill(Qt::red);  // the bar's last pixels, and more
      return QList<Shot::Capture>{{screen, image, 1}};
    };
    ASSERT_TRUE(open());
    EXPECT_FALSE(bar.windowHandle()->isVisible());
    EXPECT_EQ(looks, c.looks);
    EXPECT_EQ(active().image.pixelColor(place.center()) != QColor(Qt::red), c.repainted);
    EXPECT_EQ(log().contains("taken before the screen was repainted where the bar was\n"), !c.repainted);
    shot.endWith("cancel");
    EXPECT_TRUE(bar.windowHandle()->isVisible());
  }
}

// From the hide for the grab until the overlays close, nothing floating gets
// onto the screen: not a panel shown again by its owner, not one shown anew.
// Its owner still sees it shown, so its own hiding meanwhile (a toast whose
// time ran out) is kept and it does not come back.
TEST_F(ShotTest, NothingFloatingShowsUntilTheOverlaysClose) {
  constexpr Qt::WindowFlags floating = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
  QWidget bar(nullptr, floating), toast(nullptr, floating), late(nullptr, floating);
  bar.setGeometry(100, 100, 80, 60);
  toast.setGeometry(200, 100, 120, 30);
  late.setGeometry(300, 100, 120, 30);
  for (QWidget* w : {&bar, &toast}) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  }
  const auto onScreen = [](QWidget& w) { return w.windowHandle() && w.windowHandle()->isVisible(); };
  shot.begin(false);
  EXPECT_FALSE(onScreen(bar));
  EXPECT_FALSE(onScreen(toast));
  // The owners act while the picture is taken: the bar is asked to show, a
  // new toast comes, the old one's time runs out.
  EXPECT_TRUE(bar.isVisible());
  bar.show();
  late.show();
  toast.hide();
  EXPECT_FALSE(onScreen(bar));
  EXPECT_FALSE(onScreen(late));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !shot.panels().isEmpty(); }, 5000));
  late.hide();
  late.show();
  EXPECT_FALSE(onScreen(late)) << "shown over the overlays";
  shot.endWith("cancel");
  EXPECT_TRUE(onScreen(bar));
  EXPECT_TRUE(onScreen(late));
  EXPECT_FALSE(onScreen(toast));
  EXPECT_FALSE(toast.isVisible());
  // The next screenshot finds them as they are now.
  ASSERT_TRUE(open());
  EXPECT_FALSE(onScreen(bar));
  shot.endWith("cancel");
  EXPECT_TRUE(onScreen(bar));
  EXPECT_FALSE(onScreen(toast));
}

TEST_F(ShotTest, EscapeDropsTheTextFirstAndThenCancels) {
  ASSERT_TRUE(open());
  active().setSel(QRectF(10, 10, 100, 100));
  active().typing = QPointF(20, 20);
  active().draft = "Сума";
  EXPECT_TRUE(press(xEscape, Qt::Key_Escape, "\x1b"));
  EXPECT_EQ(active().typing, std::nullopt);
  EXPECT_EQ(active().draft, "");
  EXPECT_TRUE(active().marks.isEmpty());
  EXPECT_EQ(shot.panels().size(), 1);
  EXPECT_TRUE(press(xEscape, Qt::Key_Escape, "\x1b"));
  EXPECT_TRUE(shot.panels().isEmpty());
  EXPECT_TRUE(log().contains("finish cancel\n"));
}

TEST_F(ShotTest, ToolAndColourKeysGoByThePhysicalKey) {
  ASSERT_TRUE(open());
  active().setSel(QRectF(10, 10, 100, 100));
  // P on a Ukrainian layout types "з".
  EXPECT_TRUE(press(xP, 0x0417, "з"));
  EXPECT_EQ(active().tool, ShotTool::pen);
  EXPECT_TRUE(press(xL, Qt::Key_L, "L", Qt::ShiftModifier));
  EXPECT_EQ(active().tool, ShotTool::line);
  EXPECT_TRUE(press(x5, Qt::Key_5, "5"));
  EXPECT_EQ(active().color, shotColors().at(4));
  EXPECT_TRUE(press(x1, Qt::Key_1, "1"));
  EXPECT_EQ(active().color, shotColors().at(0));
  EXPECT_FALSE(press(x6, Qt::Key_6, "6"));
  EXPECT_FALSE(press(x0, Qt::Key_0, "0"));
  EXPECT_FALSE(press(xC, Qt::Key_C, "c")) << "without Ctrl a letter that is no tool goes through";
  // While typing, letters belong to the text.
  active().typing = QPointF(20, 20);
  EXPECT_FALSE(press(xP, Qt::Key_P, "p"));
  EXPECT_EQ(active().tool, ShotTool::line);
}

TEST_F(ShotTest, CtrlUndoAndRedoInEitherLayout) {
  ASSERT_TRUE(open());
  ShotModel& m = active();
  m.setSel(QRectF(10, 10, 100, 100));
  m.marks = {ShotMark(ShotTool::pen, Qt::red, {{20, 20}}), ShotMark(ShotTool::pen, Qt::red, {{30, 30}})};
  EXPECT_TRUE(press(xZ, Qt::Key_Z, "\x1a", Qt::ControlModifier));
  EXPECT_TRUE(press(xZ, 0x042F, "я", Qt::ControlModifier));
  EXPECT_TRUE(m.marks.isEmpty());
  EXPECT_TRUE(press(xZ, Qt::Key_Z, "\x1a", Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_EQ(m.marks.size(), 1);
  EXPECT_FALSE(press(39, Qt::Key_Q, "\x11", Qt::ControlModifier)) << "other Ctrl keys go through";
}

TEST_F(ShotTest, FinishingWithoutASelectionKeepsTheOverlaysAndSaysSoOnThem) {
  ASSERT_TRUE(open());
  EXPECT_TRUE(press(xReturn, Qt::Key_Return, "\r"));
  EXPECT_EQ(shot.panels().size(), 1);
  // A toast window would stay under the overlays, out of sight.
  EXPECT_TRUE(toasts.isEmpty());
  ShotView* view = shot.viewOf(&active());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->notice(), "Спершу виділіть область");
  const QImage with = view->grab().toImage();
  EXPECT_TRUE(QTest::qWaitFor([&] { return view->notice().isEmpty(); }, 5000)) << "gone after its time";
  EXPECT_NE(with, view->grab().toImage()) << "it was drawn on the overlay";
}

TEST_F(ShotTest, TheShownOnLineTellsWhetherTheActivePanelGotTheKeyboard) {
  ASSERT_TRUE(open());
  EXPECT_TRUE(QTest::qWaitFor([&] { return log().contains(" active=true key=true visible=true\n"); }, 5000))
      << log().toStdString();
}

// What a user presses in the editor's own text field, with the controller's
// filter in place: the field has the key, and the editor does not act on it
// a second time.
TEST_F(ShotTest, KeysTypedInTheTextFieldArriveOnce) {
  settings::shotDest.set("link");
  ASSERT_TRUE(open());
  QWidget* panel = shot.panels().first();
  panel->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
  ShotView* view = shot.viewOf(&active());
  ASSERT_TRUE(view);
  active().setSel(QRectF(40, 40, 300, 200));
  active().pick(ShotTool::text);

  const struct {
    const char* name;
    Qt::Key key;
    bool committed;    // a text mark was made of what was typed
    bool stillTyping;  // the field is still open
  } cases[] = {
      {"Return commits the text and finishes nothing", Qt::Key_Return, true, false},
      {"Enter of the keypad likewise", Qt::Key_Enter, true, false},
      {"Escape drops the text and closes nothing", Qt::Key_Escape, false, false},
  };
  for (const auto& c : cases) {
    const qsizetype marks = active().marks.size();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(60, 60));
    QLineEdit* field = view->textField();
    ASSERT_TRUE(test::typingInto(field)) << c.name;
    test::typeThenPress(field, QStringLiteral("Сума — 12 400 грн"), c.key);
    EXPECT_EQ(active().marks.size(), marks + (c.committed ? 1 : 0)) << c.name;
    if (c.committed) {
      EXPECT_EQ(active().marks.last().text, "Сума — 12 400 грн") << c.name;
    }
    EXPECT_EQ(active().typing.has_value(), c.stillTyping) << c.name;
    EXPECT_EQ(shot.panels().size(), 1) << c.name << ": the screenshot goes on";
    EXPECT_FALSE(log().contains("finish ")) << c.name << "\n" << log().toStdString();
    EXPECT_TRUE(clipboardPng().isEmpty()) << c.name;
  }
  EXPECT_TRUE(toasts.isEmpty()) << "no upload started";
  // With no field open, Escape is the editor's and cancels.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : panel, Qt::Key_Escape);
  EXPECT_TRUE(shot.panels().isEmpty());
  EXPECT_TRUE(log().contains("finish cancel\n"));
}

TEST_F(ShotTest, ReturnGoesToTheSavedDestination) {
  ASSERT_TRUE(open());
  active().setSel(QRectF(10, 10, 120, 80));
  EXPECT_TRUE(press(xKpEnter, Qt::Key_Enter, "\r", Qt::KeypadModifier));
  EXPECT_TRUE(shot.panels().isEmpty());
  const QImage copied = QImage::fromData(clipboardPng(), "PNG");
  EXPECT_EQ(copied.size(), QSize(120, 80));
  EXPECT_EQ(copied.pixel(5, 5), qRgb(30, 140, 60));
  EXPECT_EQ(toasts.last(), qMakePair(QStringLiteral("Скрін у буфері"), 2.0));

  settings::shotDest.set("folder");
  ASSERT_TRUE(open());
  active().setSel(QRectF(10, 10, 120, 80));
  EXPECT_TRUE(press(xReturn, Qt::Key_Return, "\r"));
  EXPECT_EQ(QDir(home.file("Pictures/Скріни Nork")).entryList({"*.png"}, QDir::Files).size(), 1);
  EXPECT_TRUE(toasts.last().first.startsWith("Скрін збережено: Скріни Nork/Скрін "));
}

TEST_F(ShotTest, CtrlSOnTheUkrainianLayoutSavesToTheFolder) {
  ASSERT_TRUE(open());
  active().setSel(QRectF(10, 10, 120, 80));
  EXPECT_TRUE(press(xS, 0x0406, "і", Qt::ControlModifier));
  EXPECT_TRUE(shot.panels().isEmpty());
  EXPECT_EQ(QDir(home.file("Pictures/Скріни Nork")).entryList({"*.png"}, QDir::Files).size(), 1);
}

TEST_F(ShotTest, QuickModeEndsInTheClipboardAsSoonAsAnAreaIsDragged) {
  ASSERT_TRUE(open(true));
  ShotView* view = shot.viewOf(&active());
  ASSERT_TRUE(view);
  EXPECT_TRUE(active().quick);
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseMove(view, QPoint(80, 70));
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(80, 70));
  EXPECT_TRUE(shot.panels().isEmpty());
  EXPECT_EQ(QImage::fromData(clipboardPng(), "PNG").size(), QSize(60, 50));
  EXPECT_TRUE(log().contains("drag end new sel="));
}

TEST_F(ShotTest, ASelectionOnAnotherScreenWipesTheFirst) {
  screens = 2;
  ASSERT_TRUE(open());
  Shot& s = shot;
  ASSERT_EQ(s.models().size(), 2);
  ShotModel* first = s.models().first();
  ShotModel* second = s.models().last();
  EXPECT_EQ(s.model(), second) << "the pointer's screen opens last and is active";
  second->setSel(QRectF(10, 10, 50, 50));
  second->marks = {ShotMark(ShotTool::pen, Qt::red, {{20, 20}})};
  second->typing = QPointF(15, 15);
  second->draft = "x";
  first->setSel(QRectF(5, 5, 40, 40));
  EXPECT_EQ(s.model(), first);
  EXPECT_EQ(second->sel(), std::nullopt);
  EXPECT_TRUE(second->marks.isEmpty());
  EXPECT_EQ(second->typing, std::nullopt);
  first->setSel(QRectF(5, 5, 60, 60));
  EXPECT_EQ(s.model(), first);
  EXPECT_EQ(first->sel(), QRectF(5, 5, 60, 60));
}

}  // namespace
}  // namespace nork
