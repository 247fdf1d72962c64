// The clipboard suite's programs on a real X display.
// "watch": the clipboard history as the application starts it; prints "ready",
// then "entry <kind> <first line of text>" for each new entry at the front,
// and "tick <ms>" whenever its main thread was held up for more than 200 ms.
// "copy <what> [args]": a program that puts something on the clipboard and
// keeps it there, printing "copied": "text <text>", "secret <text>",
// "files <path>...", "picture <w> <h>", "big <megabytes>".
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "clipboard/clip.h"
#include "core/globals.h"

namespace {

void say(const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

int watch() {
  nork::Clip& clip = nork::Clip::shared();
  clip.start();
  QString front;
  QObject::connect(&clip, &nork::Clip::changed, [&](nork::ClipField field) {
    if (field != nork::ClipField::db || clip.db().items.isEmpty()) return;
    const nork::ClipItem& first = clip.db().items.first();
    if (first.id + first.text.left(64) == front) return;
    front = first.id + first.text.left(64);
    say("entry " + first.kind + " " + first.text.section('\n', 0, 0).left(200));
  });
  // The main thread's pulse: a timer that fires late tells how long it waited.
  QElapsedTimer since;
  since.start();
  QTimer pulse;
  QObject::connect(&pulse, &QTimer::timeout, [&] {
    if (since.elapsed() > 200) say("tick " + QString::number(since.elapsed()));
    since.restart();
  });
  pulse.start(20);
  say("ready");
  return QGuiApplication::exec();
}

int copy(const QStringList& args) {
  auto* data = new QMimeData;
  const QString what = args.value(0);
  if (what == "text") {
    data->setText(args.value(1));
  } else if (what == "secret") {
    data->setText(args.value(1));
    data->setData("x-kde-passwordManagerHint", "secret");
  } else if (what == "files") {
    QList<QUrl> urls;
    for (const QString& path : args.mid(1)) urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
  } else if (what == "picture") {
    QImage image(args.value(1).toInt(), args.value(2).toInt(), QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    data->setImageData(image);
  } else if (what == "big") {
    data->setText(QString(args.value(1).toInt() << 20, u'x'));
  } else {
    return 2;
  }
  QGuiApplication::clipboard()->setMimeData(data);
  say("copied");
  return QGuiApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));
  QGuiApplication application(argc, argv);
  const QStringList args = QGuiApplication::arguments().mid(1);
  if (args.value(0) == "watch") return watch();
  if (args.value(0) == "copy") return copy(args.mid(1));
  return 2;
}
