#pragma once

// The sidebar's record button: "Записати" while idle; while a recording runs,
// its time on red, counted every second, in the stop or the pause form. Every
// press is the recorder's toggle (while recording, it asks whether to stop).
// The recorder's error shows in red under it.

#include <QAbstractButton>
#include <QDateTime>
#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

namespace nork {

class Recorder;

// "Стоп  h:mm:ss" or "Пауза  h:mm:ss" of the whole seconds in `elapsed`.
QString recordTime(double elapsed, bool paused);

// The hint of the fixed recording key.
QString recordKeyHint();

class RecordFace : public QAbstractButton {
 public:
  explicit RecordFace(QWidget* parent);
  void set(bool recording, const QString& text);
  bool recording() const { return recording_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool recording_ = false;
};

class RecordButton : public QWidget {
 public:
  explicit RecordButton(Recorder& r, QWidget* parent = nullptr);

  // What the face reads now: "Записати" or the time text.
  QString faceText() const;
  RecordFace* face() const { return face_; }
  QLabel* error() const { return error_; }
  // The clock the time is read at; tests set their own.
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
  void refresh();

 private:
  Recorder& r_;
  RecordFace* face_;
  QLabel* error_;
  QTimer* tick_;
};

}  // namespace nork
