// The X11 bar test's program: the bar controller on the xcb platform with its
// own home. Prints "bar <window id>" once the bar shows, and "edge <edge> <at>"
// each time the bar has snapped after a release of the mouse on it. With "card",
// it also shows the AI result card for the window in front, prints "focused
// <card window>" once the card has the keyboard, and "paste <text>" when the
// card hands its text over. With "video <stem>", it starts a video of the
// screen for that meeting and prints "video <file>" once a frame is in it.
// With "toast", it shows a notice, then the keys panel once the notice is
// mapped, and prints "toast <toast window> keys <keys panel window>".
// Runs until it is ended.
#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "app/desk_tools.h"
#include "core/globals.h"
#include "flow/screen_rec.h"
#include "platform/paste_desk.h"
#include "quiet_needs.h"
#include "ui/bar/flow.h"
#include "ui/bar/result_card.h"

namespace {

void say(const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));
  QApplication application(argc, argv);
  nork::DeskTools tools{nullptr, nork::test::quietDeskNeeds()};
  nork::Flow& flow = tools.flow();
  flow.start();
  QObject::connect(&flow.bar(), &nork::BarModel::changed, [&](nork::BarField f) {
    if (f == nork::BarField::at)
      say(QStringLiteral("edge %1 %2").arg(flow.bar().edge()).arg(flow.bar().at(), 0, 'f', 3));
  });
  // The test reads "bar" first and drops what comes before it.
  bool barSaid = false;
  QTimer::singleShot(300, [&] {
    say("bar " + QString::number(flow.panel()->winId()));
    barSaid = true;
  });
  if (QCoreApplication::arguments().contains(QStringLiteral("card"))) {
    flow.card().paste = [](const QString& text) { say("paste " + text); };
    QTimer::singleShot(300, [&] {
      flow.cardShow(QStringLiteral("Текст картки — «тест»"), QStringLiteral("Nork AI · Команда"), false,
                    nork::pasteDesk().front());
      auto* poll = new QTimer(&flow);
      QObject::connect(poll, &QTimer::timeout, [&flow, poll] {
        if (!flow.cardFocused()) return;
        poll->stop();
        say("focused " + QString::number(flow.card().panel->winId()));
      });
      poll->start(50);
    });
  }
  if (QCoreApplication::arguments().contains(QStringLiteral("toast"))) {
    QTimer::singleShot(300, [&] {
      flow.notice(
          QStringLiteral("Shift+Super+V зайнята іншою програмою — «Буфер Nork» не запустити клавішею"), 60);
      auto* poll = new QTimer(&flow);
      QObject::connect(poll, &QTimer::timeout, [&flow, poll] {
        if (!flow.tipPanel() || !flow.tipPanel()->windowHandle() ||
            !flow.tipPanel()->windowHandle()->isExposed())
          return;
        poll->stop();
        flow.showHelp();
        say(QStringLiteral("toast %1 keys %2")
                .arg(flow.tipPanel()->winId())
                .arg(flow.helpPanel() ? flow.helpPanel()->winId() : 0));
      });
      poll->start(50);
    });
  }
  if (const qsizetype video = QCoreApplication::arguments().indexOf(QStringLiteral("video")); video > 0) {
    const QString stem = QCoreApplication::arguments().value(video + 1);
    if (const auto failed = flow.screen().start(std::nullopt, false, stem, QString())) {
      say("failed " + *failed);
      return 1;
    }
    auto* poll = new QTimer(&flow);
    QObject::connect(poll, &QTimer::timeout, [&flow, &barSaid, poll] {
      // The first picture shows the video runs; later ones come as fast as
      // the encoder keeps up, which a loaded machine slows to a crawl.
      if (!barSaid || flow.screen().frames() < 1) return;
      poll->stop();
      say("video " + flow.screen().url);
    });
    poll->start(50);
  }
  return QApplication::exec();
}
