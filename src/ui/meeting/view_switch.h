#pragma once

// The three-segment switch of the meeting page: overview, transcript and task
// split, the last with the meeting's open issues. It writes the page's tab;
// on any other tab no segment is lit.

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include "model/meeting_tab.h"

class QPropertyAnimation;

namespace nork {

class Model;

class ViewSwitch : public QWidget {
 public:
  explicit ViewSwitch(Model& m, QWidget* parent = nullptr);

  struct Segment {
    QString title;
    MeetingTab tab;
  };
  // The segments as they read now, in order.
  QList<Segment> segments() const;
  // The third segment's title for `issues` open issues.
  static QString splitTitle(int issues);

  QList<QAbstractButton*> buttons() const { return buttons_; }
  // The lit segment, -1 when none.
  int lit() const;
  QWidget* highlight() const { return highlight_; }
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeHighlight(bool animate);

  Model& m_;
  QList<QAbstractButton*> buttons_;
  QWidget* highlight_;
  QPropertyAnimation* slide_;
  int shown_ = -1;
};

}  // namespace nork
