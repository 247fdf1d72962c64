// The app tests' program whose main thread is held while a recording an
// earlier run left is mixed: it catches SIGTERM as the program does, makes
// the AI tool's work folder and says where, starts the recovery as the launch
// does, prints "mixing" once the mix is being written and then never returns
// to an event loop, so only the watcher can take a SIGTERM.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

#include "ai/ai_tool.h"
#include "app/quit_guard.h"
#include "core/globals.h"
#include "recorder/audio_finish.h"
#include "recorder/recording_names.h"

int main(int argc, char** argv) {
  nork::catchTerm();
  QCoreApplication app(argc, argv);
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));
  std::printf("ai folder %s\n", qPrintable(nork::aiWorkFolder()));
  const QFuture<QStringList> recovery = nork::AudioFinish::recoverLater();
  const QDir tmp(nork::recorderTmpDir());
  const QDeadlineTimer limit(120000);
  const auto mixing = [&] {
    const QStringList mixes = tmp.entryList({"*.mix.m4a"}, QDir::Files | QDir::Hidden);
    return !mixes.isEmpty() && QFileInfo(tmp.filePath(mixes.first())).size() > 0;
  };
  while (!mixing()) {
    if (limit.hasExpired() || recovery.isFinished()) {
      std::fputs("no mix began\n", stderr);
      return 1;
    }
    QThread::msleep(10);
  }
  std::fputs("mixing\n", stdout);
  std::fflush(stdout);
  for (;;) QThread::sleep(1);
}
