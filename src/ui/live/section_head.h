#pragma once

// The live sections of the running recording: a tab per section, the shown
// section's name field (stored at every keystroke) with "＋" for the next
// section, and the shown section's duration, which warns from 20 minutes on.

#include <QList>
#include <QWidget>

#include "ui/live/live_clock.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTimer;

namespace nork {

class LiveButton;
class Recorder;

// The duration line of a section, as it stands at one moment.
struct SectionPill {
  QString text;
  enum class Tone { plain, amber, alarm } tone = Tone::plain;
  double opacity = 1;  // of the fill; the alarm blinks between 0.45 and 1
  QString warning;     // empty below 20 minutes and for a closed section
};
SectionPill sectionPill(const Recorder& r, int n, double elapsed);

class SectionHead : public QWidget {
  Q_OBJECT
 public:
  explicit SectionHead(Recorder& r, LiveClock clock = systemClock(), QWidget* parent = nullptr);

  void refresh();
  // The duration line, also redrawn every second.
  void tickDuration();

  QList<LiveButton*> tabs() const { return tabs_; }
  QLineEdit* nameField() const { return name_; }
  LiveButton* nextButton() const { return next_; }
  QLabel* pill() const { return pill_; }
  QLabel* warning() const { return warning_; }

 private:
  Recorder& r_;
  LiveClock clock_;
  QWidget* tabRow_;
  QHBoxLayout* tabLayout_;
  QList<LiveButton*> tabs_;
  QLabel* title_;
  QLineEdit* name_;
  LiveButton* next_;
  QLabel* pill_;
  QLabel* warning_;
  QTimer* timer_;
};

}  // namespace nork
