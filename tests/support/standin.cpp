/*
 * Scripts a fake program for tests and reads back its calls, with files beside the installed copy
 * as the only channel between the two processes. The copy takes a number from ".count", picks its
 * step from ".script.json", appends a record to ".calls.jsonl" and, if its step is gated, waits
 * for a ".gate-" file. Installing clears the old records before writing the steps, so the first
 * call gets the first step. File errors on the writing side are reported as test failures without
 * stopping the test.
 */
#include "standin.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace nork::test {

QString StandInCall::after(const QString& option) const {
  const qsizetype at = argv.indexOf(option);
  // The first match counts: with argv "-f a.wav -of out", "-of" is at 2 and gives "out". An option
  // in last place gives an empty string.
  return (at >= 0 && at + 1 < argv.size()) ? argv.at(at + 1) : QString();
}

StandIn StandIn::install(const QString& path, const QJsonArray& steps) {
  StandIn standIn(QFileInfo(path).absoluteFilePath());
  const QString target = standIn.path_;
  if (!QDir().mkpath(QFileInfo(target).absolutePath()))
    ADD_FAILURE() << "cannot create the folder for " << target.toStdString();

  // A copy rather than a link: the program finds its script next to its own path.
  // Copy then rename, so a program still running from an older copy is unaffected.
  const QString partial = target + QStringLiteral(".partial");
  // QFile::copy refuses to overwrite, so a leftover partial file would make the install fail.
  QFile::remove(partial);
  if (!QFile::copy(QStringLiteral(NORK_STANDIN_PATH), partial) ||
      !QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::ExeOther)) {
    ADD_FAILURE() << "cannot copy " << NORK_STANDIN_PATH << " to " << partial.toStdString();
  }
  // QFile::rename does not replace an existing file either. A running program keeps the removed
  // file's contents until it exits.
  QFile::remove(target);
  if (!QFile::rename(partial, target))
    ADD_FAILURE() << "cannot install the stand-in at " << target.toStdString();

  standIn.clearCalls();
  standIn.setSteps(steps);
  return standIn;
}

QJsonObject StandIn::step(const QString& out, int exitCode) {
  return QJsonObject{{QStringLiteral("stdout"), out}, {QStringLiteral("exit"), exitCode}};
}

QJsonObject StandIn::whisperStep(const QString& text) {
  QJsonObject out = step(QString());
  // The program fills in the braces at call time: "-of /tmp/a" yields /tmp/a.txt and /tmp/a.srt.
  // The content is expanded too, so "{arg0}" inside the text would be replaced.
  out[QStringLiteral("writeFiles")] =
      QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("{after:-of}.txt")},
                             {QStringLiteral("content"), text}},
                 QJsonObject{{QStringLiteral("path"), QStringLiteral("{after:-of}.srt")},
                             {QStringLiteral("content"), QStringLiteral("1\n00:00 --> 00:01\n") + text}}};
  return out;
}

QJsonObject StandIn::gated(const QString& gate, QJsonObject step) {
  step[QStringLiteral("gate")] = gate;
  return step;
}

void StandIn::openGate(const QString& gate) const {
  // Only the file's existence matters, so it stays empty; the gate remains open until
  // clearCalls().
  QFile open(path_ + QStringLiteral(".gate-") + gate);
  if (!open.open(QIODevice::WriteOnly)) ADD_FAILURE() << "cannot open the gate " << gate.toStdString();
}

// The script is read at each call's start and the numbering goes on: after two calls, the next one
// uses the third of the new steps.
void StandIn::setSteps(const QJsonArray& steps) {
  QFile script(path_ + QStringLiteral(".script.json"));
  if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    ADD_FAILURE() << "cannot write " << script.fileName().toStdString();
    return;
  }
  script.write(QJsonDocument(QJsonObject{{QStringLiteral("calls"), steps}}).toJson());
}

QList<StandInCall> StandIn::calls() const {
  QFile file(path_ + QStringLiteral(".calls.jsonl"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QList<QPair<int, StandInCall>> numbered;
  for (const QByteArray& line : file.readAll().split('\n')) {
    // A line still being written does not parse and is left for a later look.
    const QJsonObject record = QJsonDocument::fromJson(line).object();
    if (record.isEmpty()) continue;
    StandInCall call;
    for (const QJsonValue& arg : record.value(QStringLiteral("argv")).toArray())
      call.argv.append(arg.toString());
    call.argv0 = record.value(QStringLiteral("argv0")).toString();
    // Base64 keeps input bytes that are not valid UTF-8 intact.
    call.stdinData =
        QByteArray::fromBase64(record.value(QStringLiteral("stdinBase64")).toString().toLatin1());
    call.cwd = record.value(QStringLiteral("cwd")).toString();
    call.pid = record.value(QStringLiteral("pid")).toInteger();
    call.pgid = record.value(QStringLiteral("pgid")).toInteger();
    call.childPid = record.value(QStringLiteral("childPid")).toInteger();
    const QJsonObject env = record.value(QStringLiteral("env")).toObject();
    for (auto it = env.begin(); it != env.end(); ++it) call.env.insert(it.key(), it.value().toString());
    numbered.append({record.value(QStringLiteral("call")).toInt(), call});
  }
  // Lines are appended when stdin is done, which may differ from start order.
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  QList<StandInCall> result;
  for (const auto& entry : numbered) result.append(entry.second);
  return result;
}

void StandIn::clearCalls() {
  QFile::remove(path_ + QStringLiteral(".calls.jsonl"));
  // With no counter file the next call is number 0 again.
  QFile::remove(path_ + QStringLiteral(".count"));
  const QFileInfo self(path_);
  for (const QString& gate : self.dir().entryList({self.fileName() + QStringLiteral(".gate-*")}, QDir::Files))
    QFile::remove(self.dir().filePath(gate));
}

bool StandIn::waitForCalls(int count, int timeoutMs) const {
  // A call counts once its record is written, after its stdin is read but before any sleep or
  // gate, so a held call is already included. A timeout returns false and reports no failure
  // itself.
  return QTest::qWaitFor([this, count] { return calls().size() >= count; }, timeoutMs);
}

}  // namespace nork::test
