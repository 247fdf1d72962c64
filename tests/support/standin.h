#pragma once
// Installs the nork-standin program as an outside program (AI tool, whisper) at a
// given path, scripts its answers and reads back how it was called.

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace nork::test {

struct StandInCall {
  QStringList argv;  // without argv[0]
  QString argv0;
  QByteArray stdinData;
  QString cwd;
  QMap<QString, QString> env;
  qint64 pid = 0;
  qint64 pgid = 0;      // its process group
  qint64 childPid = 0;  // the child a "child" step left, else 0

  // The argument that follows `option` ("-of" -> its value); empty if absent.
  QString after(const QString& option) const;
};

class StandIn {
 public:
  // Copies the stand-in to `path` (creating folders, mode 0755) with the given
  // steps and no recorded calls. A step is an object with any of: "stdout",
  // "stderr", "exit", "sleepMs", "readStdin" (default true), "crash",
  // "writeFiles": [{"path", "content"}] where "{argN}" and "{after:-of}" expand,
  // "ignoreTerm", "child" (a child left sleeping), "childIgnoresTerm" (that
  // child alone ignores SIGTERM), "stdoutBefore" (printed before the sleep)
  // and "gate" (the rest waits until the test opens the gate of that name).
  // Call n uses step n; the last step repeats. Fails the current test on error.
  static StandIn install(const QString& path, const QJsonArray& steps = {});

  // A step printing `out` and exiting with `exitCode`; add fields as needed.
  static QJsonObject step(const QString& out, int exitCode = 0);
  // `step` held until the gate of that name opens.
  static QJsonObject gated(const QString& gate, QJsonObject step);
  // A whisper-cli step: writes `text` as the transcript and one cue of it as
  // the subtitles, both beside its "-of" output base.
  static QJsonObject whisperStep(const QString& text);

  void setSteps(const QJsonArray& steps);
  QList<StandInCall> calls() const;  // in call order
  void clearCalls();                 // also restarts the step numbering, closes every gate
  // Lets every call held at the gate go on, and later ones pass at once.
  void openGate(const QString& gate) const;
  // Spins the caller's event loop until `count` calls have started.
  // Generous: on a busy machine a child or a bus message may take seconds.
  bool waitForCalls(int count, int timeoutMs = 30000) const;
  QString path() const { return path_; }

 private:
  explicit StandIn(const QString& path) : path_(path) {}
  QString path_;
};

}  // namespace nork::test
