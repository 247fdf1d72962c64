#pragma once

// The in-house voice assistant: a spoken question goes to its script on
// standard input, the JSON answer comes back as a toast and is read aloud.
// Only the processes started here are ever stopped, and a late answer of a run
// that was stopped or replaced is dropped.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/result.h"
#include "platform/program_run.h"

namespace nork {

class BarModel;

// What the assistant's output means: the reply to show and speak, else the
// error to show; both empty when nothing is shown.
struct BrevusAnswer {
  QString reply;
  QString error;
  bool operator==(const BrevusAnswer&) const = default;
};

// `exitedZero`: the script ended by itself with status 0.
BrevusAnswer readBrevusAnswer(const QByteArray& out, bool exitedZero);

// Seconds the reply stays on screen: one per 14 characters, at least 4.
double brevusShowSeconds(const QString& reply);

// The speech program: espeak-ng, or NORK_TEST_SPEECH_PROGRAM when set; the text
// goes on its standard input, never on the command line.
QString brevusSpeechProgram();
QStringList brevusSpeechArgs();

class VoiceBridge : public QObject {
  Q_OBJECT
 public:
  using Flash = std::function<void(const QString& text, double seconds)>;
  VoiceBridge(BarModel& bar, Flash flash, QObject* parent = nullptr);
  ~VoiceBridge() override;

  // Returns at once; the answer arrives later.
  void ask(const QString& text);
  // Terminates the question and the speech if they run; true when either ran.
  bool stop();
  // Thinking, or still speaking.
  bool active() const;

  // The interpreter that runs the script.
  QString python = QStringLiteral("/usr/bin/python3");
  QPointer<ProgramRun> bvProc;
  QPointer<ProgramRun> bvSay;

 private:
  void answered(ProgramRun* run, const Result<ProgramOutput>& result);
  void say(const QString& reply);

  BarModel& bar_;
  Flash flash_;
};

}  // namespace nork
