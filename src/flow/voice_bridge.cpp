#include "flow/voice_bridge.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "core/graphemes.h"
#include "core/log.h"
#include "flow/bar_model.h"
#include "flow/flow_paths.h"
#include "platform/program_run.h"

namespace nork {

namespace {

// The assistant answers in a short JSON record; anything far larger is not one.
constexpr qint64 answerCap = 1 << 20;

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
    flash_(QStringLiteral("Бревуса на цьому компʼютері немає"), 3);
    return;
  }
  stop();
  bar_.mode.set(barScreen::busy);
  flash_(QStringLiteral("Бревус думає…"), 120);

  ProgramRunSpec spec;
  spec.program = python;
  spec.arguments = {brevusCLI(), QStringLiteral("ask")};
  spec.workingDirectory = QDir::homePath();
  spec.input = text.toUtf8();
  spec.outputCap = answerCap;
  spec.errorKept = 0;
  auto* run = new ProgramRun(std::move(spec), this);
  bvProc = run;
  run->start([this, run](const Result<ProgramOutput>& result) { answered(run, result); });
}

void VoiceBridge::answered(ProgramRun* run, const Result<ProgramOutput>& result) {
  run->deleteLater();
  if (bvProc != run) return;  // stopped or replaced meanwhile
  bvProc = nullptr;
  bar_.mode.set(barScreen::main);
  if (!result) {
    qCDebug(lcFlow).noquote() << "the assistant:" << result.error();
    flash_(run->pid() > 0 ? QStringLiteral("Бревус не відповів") : QStringLiteral("Бревус не запустився"),
           run->pid() > 0 ? 4 : 3);
    return;
  }
  const BrevusAnswer answer = readBrevusAnswer(result->out, result->exitedZero());
  if (!answer.reply.isEmpty()) {
    flash_(answer.reply, brevusShowSeconds(answer.reply));
    say(answer.reply);
  } else if (!answer.error.isEmpty()) {
    flash_(answer.error, 4);
  }
}

void VoiceBridge::say(const QString& reply) {
  ProgramRunSpec spec;
  spec.program = brevusSpeechProgram();
  spec.arguments = brevusSpeechArgs();
  spec.input = reply.toUtf8();
  spec.outputCap = spec.errorCap = answerCap;
  spec.errorKept = 0;
  auto* run = new ProgramRun(std::move(spec), this);
  bvSay = run;
  // Kept after it ends, until the next stop lets it go.
  run->start([this, run](const Result<ProgramOutput>& result) {
    if (!result) qCDebug(lcFlow).noquote() << "the assistant's answer is not spoken:" << result.error();
    if (bvSay != run) run->deleteLater();
  });
}

bool VoiceBridge::stop() {
  bool ran = false;
  for (QPointer<ProgramRun>* slot : {&bvProc, &bvSay}) {
    ProgramRun* run = slot->data();
    *slot = nullptr;
    if (!run) continue;
    if (run->running()) {
      ran = true;
      // Its end comes back through its callback, which lets the object go.
      run->stop();
    } else {
      run->deleteLater();
    }
  }
  return ran;
}

bool VoiceBridge::active() const {
  return bvProc || (bvSay && bvSay->running());
}

}  // namespace nork
