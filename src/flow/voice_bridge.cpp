#include "flow/voice_bridge.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>

#include "core/graphemes.h"
#include "flow/bar_model.h"
#include "flow/flow_log.h"
#include "flow/flow_paths.h"

namespace nork {

namespace {

bool running(const QProcess* proc) {
  return proc && proc->state() != QProcess::NotRunning;
}

}  // namespace

BrevusAnswer readBrevusAnswer(const QByteArray& out, bool exitedZero) {
  BrevusAnswer answer;
  QJsonParseError parse{};
  const QJsonDocument doc = QJsonDocument::fromJson(out, &parse);
  if (parse.error == QJsonParseError::NoError && doc.isObject()) {
    const QJsonObject object = doc.object();
    if (object.value(QStringLiteral("reply")).isString())
      answer.reply = object.value(QStringLiteral("reply")).toString();
    if (object.value(QStringLiteral("error")).isString()) {
      answer.error = object.value(QStringLiteral("error")).toString();
      return answer;
    }
  }
  // A run that was stopped or failed on its own says nothing more.
  if (exitedZero) answer.error = QStringLiteral("Бревус не відповів");
  return answer;
}

double brevusShowSeconds(const QString& reply) {
  return std::max(graphemeCount(reply) / 14.0, 4.0);
}

QString brevusSpeechProgram() {
  if (qEnvironmentVariableIsSet("NORK_TEST_SPEECH_PROGRAM"))
    return qEnvironmentVariable("NORK_TEST_SPEECH_PROGRAM");
  return QStringLiteral("/usr/bin/espeak-ng");
}

QStringList brevusSpeechArgs() {
  // A female Ukrainian voice at 200 words a minute, UTF-8 text from standard
  // input: a reply starting with "-" can never turn into an option.
  return {QStringLiteral("-v"), QStringLiteral("uk+f3"), QStringLiteral("-s"),     QStringLiteral("200"),
          QStringLiteral("-b"), QStringLiteral("1"),     QStringLiteral("--stdin")};
}

VoiceBridge::VoiceBridge(BarModel& bar, Flash flash, QObject* parent)
    : QObject(parent), bar_(bar), flash_(std::move(flash)) {}

VoiceBridge::~VoiceBridge() = default;

void VoiceBridge::ask(const QString& text) {
  if (!brevusHere()) {
    flash_(QStringLiteral("Бревуса на цьому комп'ютері немає"), 3);
    return;
  }
  stop();
  bar_.mode.set(QStringLiteral("busy"));
  flash_(QStringLiteral("Бревус думає…"), 120);

  auto* proc = new QProcess(this);
  proc->setProgram(python);
  proc->setArguments({brevusCLI(), QStringLiteral("ask")});
  proc->setWorkingDirectory(QDir::homePath());
  proc->setStandardErrorFile(QProcess::nullDevice());
  connect(proc, &QProcess::finished, this, [this, proc] { answered(proc); });
  connect(proc, &QProcess::errorOccurred, this, [this, proc](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) launchFailed(proc);
  });
  bvProc = proc;
  proc->start();
  if (bvProc != proc || !running(proc)) return;
  proc->write(text.toUtf8());
  proc->closeWriteChannel();
}

void VoiceBridge::answered(QProcess* proc) {
  proc->deleteLater();
  const QByteArray out = proc->readAllStandardOutput();
  if (bvProc != proc) return;  // stopped or replaced meanwhile
  bvProc = nullptr;
  bar_.mode.set(QStringLiteral("main"));
  const bool exitedZero = proc->exitStatus() == QProcess::NormalExit && proc->exitCode() == 0;
  const BrevusAnswer answer = readBrevusAnswer(out, exitedZero);
  if (!answer.reply.isEmpty()) {
    flash_(answer.reply, brevusShowSeconds(answer.reply));
    say(answer.reply);
  } else if (!answer.error.isEmpty()) {
    flash_(answer.error, 4);
  }
}

void VoiceBridge::launchFailed(QProcess* proc) {
  proc->deleteLater();
  if (bvProc != proc) return;
  bvProc = nullptr;
  bar_.mode.set(QStringLiteral("main"));
  flash_(QStringLiteral("Бревус не запустився"), 3);
}

void VoiceBridge::say(const QString& reply) {
  auto* proc = new QProcess(this);
  proc->setProgram(brevusSpeechProgram());
  proc->setArguments(brevusSpeechArgs());
  proc->setStandardOutputFile(QProcess::nullDevice());
  proc->setStandardErrorFile(QProcess::nullDevice());
  // Kept after it ends, until the next stop lets it go.
  connect(proc, &QProcess::finished, this, [this, proc] {
    if (bvSay != proc) proc->deleteLater();
  });
  bvSay = proc;
  proc->start();
  if (!running(proc)) {
    qCDebug(lcFlow) << "the assistant's answer is not spoken:" << proc->errorString();
    return;
  }
  proc->write(reply.toUtf8());
  proc->closeWriteChannel();
}

bool VoiceBridge::stop() {
  bool ran = false;
  for (QPointer<QProcess>* slot : {&bvProc, &bvSay}) {
    QProcess* proc = slot->data();
    *slot = nullptr;
    if (!proc) continue;
    if (running(proc)) {
      ran = true;
      // Its end comes back through `finished`, which lets the object go.
      proc->terminate();
    } else {
      proc->deleteLater();
    }
  }
  return ran;
}

bool VoiceBridge::active() const {
  return bvProc || running(bvSay);
}

}  // namespace nork
