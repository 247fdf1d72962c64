#pragma once

// The dictation capture and the trigger press being followed, owned in one
// place: the triggers, the session and the bar's tiles change it only through
// its operations, and each real change is announced once.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

#include "flow/dict_modes.h"

namespace nork {

class FlowCapture : public QObject {
  Q_OBJECT
 public:
  explicit FlowCapture(QObject* parent = nullptr);

  // A capture runs: the microphone is open.
  bool on() const { return on_; }
  // A finished capture is still being recognised.
  bool busy() const { return busy_; }
  // The running capture goes on without its trigger held.
  bool hands() const { return hands_; }
  // What the next or running capture is for (a dictMode name), and Return
  // after its text.
  const QString& dictMode() const { return dictMode_; }
  bool enter() const { return enter_; }
  // When the running capture began, and the program its text is for.
  const QDateTime& t0() const { return t0_; }
  const QString& app() const { return app_; }

  // The trigger press: held now, since when, the width of its chord, its
  // binding's key and trigger style, and whether its release does nothing.
  bool down() const { return down_; }
  const QDateTime& downAt() const { return downAt_; }
  int width() const { return width_; }
  const QString& baseKey() const { return baseKey_; }
  const QString& how() const { return how_; }
  bool skip() const { return skip_; }
  // The last short tap, kept for a second one; invalid: none.
  const QDateTime& lastTap() const { return lastTap_; }

  // A lone Control press beside the AI card: when it went down, and whether
  // nothing else was pressed with it.
  const std::optional<QDateTime>& ctrlTap() const { return ctrlTap_; }
  bool ctrlClean() const { return ctrlClean_; }

  // What the next capture is for.
  void choose(const QString& dictMode, bool enter);
  // A capture starts at `at`, hands-free or held as long as its trigger.
  void begin(bool handsFree, const QDateTime& at);
  // The program the running capture's text is for.
  void setApp(const QString& app);
  // A held capture goes on without its trigger.
  void goHandsFree();
  // The capture ends: finished, dropped or cancelled; it is hands-free no more.
  void end();
  // Recognition of a finished capture starts or is over.
  void setBusy(bool busy);

  // A trigger goes down at `at`, its chord `width` keys wide.
  void press(const QDateTime& at, int width, const QString& baseKey, const QString& how);
  // The press grew into a wider chord: its binding's settings from now on.
  void widen(int width, const QString& dictMode, bool enter);
  // The press's release will do nothing.
  void skipRelease();
  void release();
  // A short tap at `at`, kept for a second one; or forgotten.
  void tap(const QDateTime& at);
  void forgetTap();

  // Control alone went down at `at`; a press already followed keeps its time.
  void ctrlDown(const QDateTime& at);
  // Another key joined the Control press.
  void ctrlSpoilt();
  // Control is up again.
  void ctrlUp();

 Q_SIGNALS:
  void changed();

 private:
  // Stores `value`; true when it differs from what was there.
  template <typename T>
  bool put(T& field, T value);
  void announce(bool any);

  bool on_ = false;
  bool busy_ = false;
  bool hands_ = false;
  QString dictMode_{dictMode::plain};
  bool enter_ = false;
  QDateTime t0_ = QDateTime::currentDateTime();
  QString app_;
  bool down_ = false;
  QDateTime downAt_ = QDateTime::currentDateTime();
  int width_ = 0;
  QString baseKey_;
  QString how_ = QStringLiteral("hold");
  bool skip_ = false;
  QDateTime lastTap_;
  std::optional<QDateTime> ctrlTap_;
  bool ctrlClean_ = false;
};

}  // namespace nork
