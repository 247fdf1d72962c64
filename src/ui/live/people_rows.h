#pragma once

// The rows that put people into the recording: who executes the latest task
// or gets the latest question, and who is speaking now, with the talk timer
// and the check every five minutes of one speaker.

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "ui/live/live_clock.h"

class QGridLayout;
class QLabel;
class QTimer;

namespace nork {

class LiveButton;
class Model;
class PanelKey;
class Recorder;

// The transcript the running recording will become: <folder>/<stem>.txt.
QString liveTranscript(const Recorder& r);

class AssignRow : public QWidget {
  Q_OBJECT
 public:
  AssignRow(Recorder& r, Model& m, QWidget* parent = nullptr);
  void refresh();

  QLabel* heading() const { return heading_; }
  // The participant buttons, then "＋ Інший", then "Пропустити".
  QList<LiveButton*> buttons() const { return buttons_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void other();
  Recorder& r_;
  Model& m_;
  QLabel* heading_;
  QWidget* flow_;
  QList<LiveButton*> buttons_;
  QStringList shownPeople_;
  std::optional<int> index_;
  bool task_ = true;
};

// What the speaker keys show at one moment.
struct SpeakerTalk {
  QString current;                // the name of the last speaker mark
  std::optional<QString> lastId;  // that mark's id
  double talk = 0;                // seconds since it
  int blocks = 0;                 // whole five-minute blocks of them
  bool asking = false;
  bool blink = false;
  QColor color;  // green, amber from 5 minutes, alarm from 20
};
SpeakerTalk speakerTalk(const Recorder& r, double elapsed, const QHash<QString, int>& ok);

class SpeakerButtons : public QWidget {
  Q_OBJECT
 public:
  SpeakerButtons(Recorder& r, Model& m, LiveClock clock = systemClock(), QWidget* parent = nullptr);
  void refresh();

  // Participants in order, then "Загальне", then "＋ Інший".
  QList<PanelKey*> keys() const { return keys_; }
  QWidget* check() const { return check_; }
  QLabel* checkText() const { return checkText_; }
  LiveButton* yes() const { return yes_; }

 private:
  void confirm();
  void addOther();
  Recorder& r_;
  Model& m_;
  LiveClock clock_;
  QGridLayout* grid_;
  QList<PanelKey*> keys_;
  QStringList shownPeople_;
  QWidget* check_;
  QLabel* checkText_;
  LiveButton* yes_;
  QTimer* timer_;
  QHash<QString, int> ok_;  // speaker mark id → five-minute blocks confirmed
};

}  // namespace nork
