#pragma once

// One dictation from its start to its text: the microphone runs from begin to
// finish; a capture too short or too quiet is dropped; otherwise its WAV is
// kept in the clips' folder and, off the main thread, recognised, cleaned and
// edited by its dictation mode; back on the main thread the text is pasted, shown in
// the AI card, revises the card or goes to the voice assistant, and one
// record goes into the history.

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "flow/bar_model.h"
#include "flow/flow_after.h"
#include "flow/flow_capture.h"
#include "flow/flow_cfg.h"
#include "flow/trigger_machine.h"
#include "platform/paste_desk.h"

namespace nork {

class WhisperSrv;

// Everything of a session outside itself. Main thread unless said otherwise.
class FlowSessionHost {
 public:
  virtual ~FlowSessionHost() = default;
  // The microphone: a message for the user when it cannot start; the samples
  // (16 000 Hz, mono) when it stops; the latest loudness.
  virtual std::optional<QString> micStart() = 0;
  virtual QList<float> micStop() = 0;
  virtual float micLevel() const = 0;
  // The program in front, where the text is meant to go, and its name.
  virtual std::optional<PasteWindow> front() const = 0;
  virtual QString nameOf(const PasteWindow& window) const { return window.bundle; }
  virtual void flash(const QString& text, double seconds) = 0;
  virtual void play(const QString& sound) = 0;
  // The AI result card.
  virtual bool cardShown() const = 0;
  virtual bool cardFocused() const = 0;
  virtual void cardOrderOut() = 0;
  virtual void cardShow(const QString& text, const QString& title, bool enter,
                        std::optional<PasteWindow> target) = 0;
  virtual void cardRevise(const QString& instruction) = 0;
  // The voice assistant.
  virtual void brevus(const QString& text) = 0;
  virtual void brevusStop() = 0;
  // A spoken quick task's recording.
  virtual void taskStart(const QByteArray& wav) = 0;
  // Types the text where the keyboard is, with Return after it when asked;
  // must not block.
  virtual void paste(const QString& text, bool enter) = 0;
  // The front program's selected text, or "". Called off the main thread;
  // may block for a while.
  virtual QString copySelection() = 0;
};

// Below this many seconds a capture is a slip of the key.
inline constexpr double flowMinSecs = 0.35;
// A capture whose loudest sample is no louder than this heard nothing.
inline constexpr float flowSilentPeak = 0.006f;

// The recognition prompt from the user's dictionary: of each entry the part
// after its last "→", trimmed; empty ones dropped; the first 80.
QString flowDictionaryPrompt(const QStringList& dictionary);
// A clip's length in seconds to one decimal, halves away from zero.
double flowSecs(qsizetype samples);
// "yyyyMMdd-HHmmss-" and four hex digits of a fresh UUID.
QString flowRecordingName(const QDateTime& at);

// What one kept capture hands to the work off the main thread.
struct FlowTake {
  QString name;
  qsizetype samples = 0;
  double secs = 0;  // samples / 16000, not rounded
  QString app;
  QString dictMode;
  bool card = false;  // the card is revised with the text
  bool enter = false;
  FlowCfg cfg;
  QByteArray wav;
  QString prompt;
};

// The work off the main thread: recognition, cleanup and the edit of the
// dictation mode. The record is complete but for the fields of the outcome.
struct FlowOutcome {
  QJsonObject record;
  QString text;  // empty when nothing came out
};
FlowOutcome flowProcess(const FlowTake& take, WhisperSrv& srv, FlowSessionHost& host);

class FlowSession : public QObject, public FlowDictation {
 public:
  FlowSession(const FlowCfg& cfg, BarModel& bar, FlowCapture& capture, std::shared_ptr<WhisperSrv> srv,
              FlowSessionHost& host, FlowAfter after = mainLoopAfter(), QObject* parent = nullptr);
  // Waits for the clips still being written.
  ~FlowSession() override;

  void begin(bool handsFree) override;
  void finish() override;
  void stopCapture() override;
  // The microphone could not go on after micStart: the user is told, and the
  // capture ends with what it heard.
  void micFailed(const QString& message);

  // The program that was in front when the capture began.
  const std::optional<PasteWindow>& target() const { return target_; }

 private:
  void level(int gen);
  void complete(const FlowTake& take, FlowOutcome outcome);

  const FlowCfg& cfg_;
  BarModel& bar_;
  FlowCapture& c_;
  std::shared_ptr<WhisperSrv> srv_;
  FlowSessionHost& host_;
  FlowAfter after_;
  std::optional<PasteWindow> target_;
  int gen_ = 0;  // one level timer per capture
  // Clips of task recordings on their way to disk: a quit does not cut them short.
  QList<QFuture<void>> writes_;
};

}  // namespace nork
