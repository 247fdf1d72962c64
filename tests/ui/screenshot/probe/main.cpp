// The screenshot suite's program on a real X display. Captures every screen,
// opens the overlays, and reports on standard output: each screen's size and
// its capture's, whether each editor's picture equals what was on the screen
// before the overlays, whether the overlays then cover the screen, the windows
// offered for picking, and whether the screen is as before once they close.
// With "window": only shows windows of another process, 300 × 200 at (50, 60),
// 40 × 100 at (400, 60) and 41 × 41 at (400, 200), says "shown" and runs until
// it is ended. With "live": starts the tool, sends
// itself SIGUSR1, and a little after the live check reports each picture it
// finds ("live N WxH", or "live N missing"). With "keys": opens the overlays,
// says "open", and says "closed" once a key from outside has closed them.
// With "pick": opens the overlays, says "open", and for every click from
// outside says "picked X,Y WxH" with the selection it made, then clears it
// for the next one. With "bar": the real bar with a toast; a screenshot
// begins, and while it takes its picture the bar's state changes and a new
// toast comes; says whether the editor's picture is the screen as it was
// before the program showed anything, whether the bar and the toasts stayed
// off the screen while the overlays were open, and what is back after them.
// With "repaint": says "screens N", shows a red floating panel of its own on
// the screen right of the first, says "panel seen=true on NAME" once that
// screen's capture shows it, begins a screenshot and says "panels N" once its
// overlays are open.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

#include "core/globals.h"
#include "flow/flow_after.h"
#include "platform/screen_capture.h"
#include "screenshot/shot_model.h"
#include "ui/bar/bar_view.h"
#include "ui/bar/flow.h"
#include "ui/bar/flow_panel.h"
#include "ui/kit/toast.h"
#include "ui/screenshot/shot.h"
#include "ui/screenshot/shot_view.h"

namespace {

void say(const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

void after(int ms, std::function<void()> step) {
  QTimer::singleShot(ms, qApp, std::move(step));
}

// Asks `ready` every 100 ms until it holds or `ms` have passed, then goes on
// with `step`: a busy machine paints the overlays later than an idle one.
void until(int ms, std::function<bool()> ready, std::function<void()> step) {
  if (ms <= 0 || ready()) {
    step();
    return;
  }
  after(100, [ms, ready = std::move(ready), step = std::move(step)]() mutable {
    until(ms - 100, std::move(ready), std::move(step));
  });
}

QString yes(bool value);

// One line per screen, `format` filled with its number and whether its capture
// now is (`same`) or is not the one of `reference`.
QStringList screensAgainst(nork::Shot& shot, const QString& format,
                           const QList<nork::Shot::Capture>& reference, bool same) {
  const auto now = shot.captureScreens();
  QStringList lines;
  for (qsizetype i = 0; now && i < now->size() && i < reference.size(); ++i)
    lines << format.arg(i).arg(yes((now->at(i).image == reference.at(i).image) == same));
  return lines;
}

// Asks `lines` until every screen's says true or 15 s have passed, then says
// the last ones and goes on with `step`.
void untilEveryScreen(std::function<QStringList()> lines, std::function<void()> step) {
  auto last = std::make_shared<QStringList>();
  until(
      15000,
      [=] {
        *last = lines();
        return !last->isEmpty() && !last->join(' ').contains(QStringLiteral("=false"));
      },
      [=] {
        for (const QString& line : *last) say(line);
        step();
      });
}

QString yes(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc > 1 && QByteArray(argv[1]) == "window") {
    // One to pick, one a point too narrow, one just wide and tall enough.
    QWidget other, narrow, small;
    other.setGeometry(50, 60, 300, 200);
    narrow.setGeometry(400, 60, 40, 100);
    small.setGeometry(400, 200, 41, 41);
    for (QWidget* w : {&other, &narrow, &small}) w->show();
    after(300, [] { say("shown"); });
    return QApplication::exec();
  }
  using nork::Shot;
  Shot shot;
  if (argc > 1 && QByteArray(argv[1]) == "bar") {
    nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));
    // The screen before the program shows anything: what every picture must be.
    const std::optional<QList<Shot::Capture>> bare = shot.captureScreens();
    // A later start: no tour of the first one covers the bar.
    nork::FlowCfg cfg = nork::readFlowCfg().cfg;
    cfg.tour = true;
    nork::saveFlowCfg(cfg);
    nork::Flow flow(nork::mainLoopAfter(), nullptr,
                    nork::FlowNeeds{.openMain = [] {},
                                    .openSettings = [] {},
                                    .filed = [] {},
                                    .startTask = [](const QByteArray&) {},
                                    .whenFree = [](const std::function<void()>& then) { then(); },
                                    .tiles = {}});
    flow.makePanel();
    flow.setBarView(new nork::BarView(flow.bar(), flow.tiles()));
    flow.followState();
    flow.flash(QStringLiteral("Скопійовано — «Звіт»"), 600);
    const auto onScreen = [](QWidget* w) { return w && w->windowHandle() && w->windowHandle()->isVisible(); };
    const auto painted = [&] {
      const auto now = shot.captureScreens();
      return onScreen(flow.panel()) && onScreen(flow.tipPanel()) && now && bare && !now->isEmpty() &&
             now->first().image != bare->first().image;
    };
    static bool offWhileOpen = true;
    until(15000, painted, [&] {
      say(QStringLiteral("bar seen=%1").arg(yes(painted())));
      // From the key to the editor on the screen, in steps of 10 ms.
      static QElapsedTimer took;
      static QTimer opening;
      took.start();
      QObject::connect(&opening, &QTimer::timeout, [&] {
        for (QWidget* p : shot.panels())
          if (p->windowHandle() && p->windowHandle()->isExposed()) {
            opening.stop();
            say(QStringLiteral("opened ms=%1").arg(took.elapsed()));
            return;
          }
      });
      opening.start(10);
      shot.begin(false);
      // While the picture is taken: a change of the bar's state and a new toast.
      flow.bar().hover(true);
      flow.flash(QStringLiteral("Другий тост"), 0.3);
      QTimer watch;
      QObject::connect(&watch, &QTimer::timeout, [&] {
        offWhileOpen = offWhileOpen && !onScreen(flow.panel()) && !onScreen(flow.tipPanel());
      });
      watch.start(20);
      const auto opened = [&] { return !shot.panels().isEmpty(); };
      until(15000, opened, [&] {
        bool same = bare && !shot.models().isEmpty();
        for (const nork::ShotModel* m : shot.models()) {
          for (qsizetype i = 0; bare && i < bare->size(); ++i)
            if (bare->at(i).screen->geometry().size() * bare->at(i).scale == m->image.size())
              same = same && m->image == bare->at(i).image;
        }
        say(QStringLiteral("editor bare=%1").arg(yes(same)));
        // The new toast's time runs out under the overlays.
        after(3000, [&] {
          say(QStringLiteral("off while open=%1").arg(yes(offWhileOpen)));
          shot.endWith(QStringLiteral("cancel"));
          say(QStringLiteral("bar back=%1").arg(yes(onScreen(flow.panel()))));
          say(QStringLiteral("toast back=%1").arg(yes(onScreen(flow.tipPanel()))));
          say("done");
          QApplication::exit(0);
        });
      });
    });
    return QApplication::exec();
  }
  if (argc > 1 && QByteArray(argv[1]) == "keys") {
    shot.begin(false);
    QTimer poll;
    bool opened = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!opened && !shot.panels().isEmpty()) {
        opened = true;
        say("open");
      } else if (opened && shot.panels().isEmpty()) {
        say("closed");
        QApplication::exit(0);
      }
    });
    poll.start(50);
    return QApplication::exec();
  }
  if (argc > 1 && QByteArray(argv[1]) == "pick") {
    shot.begin(false);
    QTimer poll;
    bool opened = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      nork::ShotModel* m = shot.model();
      if (!opened && m) {
        opened = true;
        say("open");
      }
      // A click ends its gesture with the pick; the press alone makes a dot.
      nork::ShotView* view = m ? shot.viewOf(m) : nullptr;
      if (!m || !m->sel() || !view || !view->dragMode().isEmpty() || m->sel()->isEmpty()) return;
      const QRectF r = *m->sel();
      say(QStringLiteral("picked %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
      m->setSel(std::nullopt);
    });
    poll.start(30);
    return QApplication::exec();
  }
  if (argc > 1 && QByteArray(argv[1]) == "repaint") {
    // A floating panel of ours on the screen that does not begin at the
    // origin, and a screenshot begun while it shows.
    QScreen* right = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
      if (screen->geometry().x() > 0) right = screen;
    say(QStringLiteral("screens %1").arg(QGuiApplication::screens().size()));
    if (!right) {
      say("done");
      return 1;
    }
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel.setAutoFillBackground(true);
    QPalette red = panel.palette();
    red.setColor(QPalette::Window, Qt::red);
    panel.setPalette(red);
    const QRect place(right->geometry().topLeft() + QPoint(100, 100), QSize(80, 60));
    panel.setGeometry(place);
    panel.show();
    const auto redThere = [&] {
      const auto now = shot.captureScreens();
      for (qsizetype i = 0; now && i < now->size(); ++i)
        if (now->at(i).screen == right)
          return now->at(i).image.pixelColor(place.center() - right->geometry().topLeft()) == QColor(Qt::red);
      return false;
    };
    until(15000, redThere, [&] {
      say(QStringLiteral("panel seen=%1 on %2").arg(yes(redThere())).arg(right->name()));
      shot.begin(false);
      until(
          15000, [&] { return !shot.panels().isEmpty(); },
          [&] {
            say(QStringLiteral("panels %1").arg(shot.panels().size()));
            shot.endWith(QStringLiteral("cancel"));
            say("done");
            QApplication::exit(0);
          });
    });
    return QApplication::exec();
  }
  if (argc > 1 && QByteArray(argv[1]) == "live") {
    shot.start();
    after(300, [] { ::raise(SIGUSR1); });
    const auto pictureOf = [](qsizetype i) {
      return QImage(nork::liveShotFolder() + QStringLiteral("/nork-shot-live-%1.png").arg(i));
    };
    const auto taken = [&] {
      for (qsizetype i = 0; i < QGuiApplication::screens().size(); ++i)
        if (pictureOf(i).isNull()) return false;
      return true;
    };
    // The live check photographs the overlays a little after they show, later on a busy machine.
    until(20000, taken, [&] {
      say(QStringLiteral("panels %1").arg(shot.panels().size()));
      for (qsizetype i = 0; i < QGuiApplication::screens().size(); ++i) {
        const QImage picture = pictureOf(i);
        say(picture.isNull()
                ? QStringLiteral("live %1 missing").arg(i)
                : QStringLiteral("live %1 %2x%3").arg(i).arg(picture.width()).arg(picture.height()));
      }
      say("done");
      QApplication::exit(0);
    });
    return QApplication::exec();
  }

  // A window of the program's own, as its main window: on the screen like any
  // other program's, so in the picture, but never offered for picking.
  QWidget own;
  own.setGeometry(40, 40, 200, 150);
  own.show();
  // The bar, a floating panel of the program's, and its toast: never in the picture.
  nork::FlowPanel bar(QStringLiteral("Nork · панель"));
  bar.setAutoFillBackground(true);
  QPalette red = bar.palette();
  red.setColor(QPalette::Window, Qt::red);
  bar.setPalette(red);
  bar.setGeometry(300, 100, 60, 200);
  bar.showFront();
  nork::showToast(QStringLiteral("Скопійовано в буфер"), 600);
  const QPointer<QWidget> toast = nork::shownToast();
  // A panel the user collapsed before the screenshot stays collapsed after it.
  nork::FlowPanel help(QStringLiteral("Nork · клавіші"));
  help.setGeometry(300, 320, 80, 80);
  help.showFront();
  help.hide();
  const auto floating = [&](bool shown) {
    bar.setVisible(shown);
    if (toast) toast->setVisible(shown);
  };

  // The references wait for the screen: a busy machine paints the bar, and
  // repaints the other program's window where it was, later. With the bar
  // shown the screen is still for a while; once it is hidden its place shows
  // something else, and the screen is still again.
  std::optional<QList<Shot::Capture>> before, withOwn, previous;
  const QPoint barMiddle = bar.geometry().center();
  const auto same = [](const std::optional<QList<Shot::Capture>>& a,
                       const std::optional<QList<Shot::Capture>>& b) {
    if (!a || !b || a->isEmpty() || a->size() != b->size()) return false;
    for (qsizetype i = 0; i < a->size(); ++i)
      if (a->at(i).image != b->at(i).image) return false;
    return true;
  };
  int stillLooks = 0;
  QElapsedTimer shown;
  shown.start();
  const auto barShown = [&] {
    previous = std::exchange(withOwn, shot.captureScreens());
    stillLooks = same(withOwn, previous) ? stillLooks + 1 : 0;
    return shown.elapsed() >= 500 && stillLooks >= 3;
  };
  const auto barGoneAndStill = [&] {
    previous = std::exchange(before, shot.captureScreens());
    return same(before, previous) &&
           before->first().image.pixelColor(barMiddle) != withOwn->first().image.pixelColor(barMiddle);
  };
  until(15000, barShown, [&] {
    const QList<QRectF> windows = shot.windowsOf(QGuiApplication::primaryScreen());
    say(QStringLiteral("windows %1").arg(windows.size()));
    for (const QRectF& w : windows)
      say(QStringLiteral("window %1,%2 %3x%4").arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height()));
    floating(false);
    // The editors show the screens with the program's own window and without
    // the bar and its toast, which are hidden for the capture and back once the
    // overlays close.
    until(15000, barGoneAndStill, [&] {
      floating(true);
      say(QStringLiteral("floating seen=%1")
              .arg(yes(before && withOwn && !before->isEmpty() &&
                       before->first().image != withOwn->first().image)));
      if (!before || !withOwn) {
        say("capture failed");
        QApplication::exit(1);
        return;
      }
      for (const Shot::Capture& c : *before) {
        const QSize pixels = c.screen->geometry().size() * c.screen->devicePixelRatio();
        say(QStringLiteral("screen %1x%2 capture %3x%4")
                .arg(pixels.width())
                .arg(pixels.height())
                .arg(c.image.width())
                .arg(c.image.height()));
      }
      after(300, [&] {
        shot.begin(false);
        const auto opened = [&] { return shot.panels().size() == QGuiApplication::screens().size(); };
        until(15000, opened, [&] {
          say(QStringLiteral("panels %1").arg(shot.panels().size()));
          say(QStringLiteral("own shown=%1").arg(yes(own.isVisible())));
          // Off the screen, though still shown to their owners.
          say(QStringLiteral("bar hidden=%1").arg(yes(!bar.windowHandle()->isVisible())));
          say(QStringLiteral("toast hidden=%1").arg(yes(toast && !toast->windowHandle()->isVisible())));
          // The pointer's screen opens last: each editor is matched with its screen's capture.
          for (qsizetype i = 0; i < before->size(); ++i) {
            bool untouched = false;
            for (const nork::ShotModel* m : shot.models())
              untouched = untouched || m->image == before->at(i).image;
            say(QStringLiteral("editor %1 untouched=%2").arg(i).arg(yes(untouched)));
          }
          // The overlays cover every screen once they are painted; once closed,
          // the screens are as they were with the own window on them.
          untilEveryScreen(
              [&] { return screensAgainst(shot, QStringLiteral("covered %1=%2"), *before, false); },
              [&] {
                shot.endWith(QStringLiteral("cancel"));
                say(QStringLiteral("own back=%1").arg(yes(own.isVisible())));
                say(QStringLiteral("bar back=%1").arg(yes(bar.windowHandle()->isVisible())));
                say(QStringLiteral("toast back=%1").arg(yes(toast && toast->windowHandle()->isVisible())));
                say(QStringLiteral("collapsed stays=%1").arg(yes(!help.isVisible())));
                untilEveryScreen(
                    [&] { return screensAgainst(shot, QStringLiteral("closed %1 same=%2"), *withOwn, true); },
                    [] {
                      say("done");
                      QApplication::exit(0);
                    });
              });
        });
      });
    });
  });
  return QApplication::exec();
}
