// The recorder tests' program for a run that is killed: the real recorder on the
// sound server of the environment, with system audio, chunks of the length given
// as seconds per chunk minute. Prints "part <n>" as chunks begin and runs until
// it is killed.
#include <QCoreApplication>
#include <cstdio>

#include "core/globals.h"
#include "recorder/recorder.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);

  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));

  nork::RecorderSeams seams = nork::realRecorderSeams();
  seams.secondsPerMinute = argc > 1 ? QString(argv[1]).toInt() : 60;
  seams.play = [](const QString&) {};
  seams.badge = [](const QString&) {};
  nork::Recorder recorder(seams);
  recorder.forceSys = true;
  QObject::connect(&recorder, &nork::Recorder::changed, [&](nork::RecorderField field) {
    if (field != nork::RecorderField::part && field != nork::RecorderField::error) return;
    const QString line = field == nork::RecorderField::part ? QString("part %1").arg(recorder.part())
                                                            : "error " + recorder.error();
    std::fputs((line + '\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
  });
  recorder.start();
  return app.exec();
}
