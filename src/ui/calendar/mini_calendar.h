#pragma once

// The small month of the sidebar: the month the calendar shows, a dot under
// every day with a meeting, a planned meeting or an open task's deadline,
// month steps, and the way into the task board's calendar, from the title or
// from a day (which becomes the picked day). It stores nothing of its own.

#include <QAbstractButton>
#include <QDate>
#include <QList>
#include <QWidget>

class QGridLayout;

namespace nork {

class Model;

// One day of the small month: its number over a dot.
class MiniDay : public QAbstractButton {
 public:
  MiniDay(const QDate& day, QWidget* parent);

  QDate day() const { return day_; }
  bool today() const { return today_; }
  bool picked() const { return picked_; }
  bool marked() const { return marked_; }
  void setLook(bool today, bool picked, bool marked);

  QSize sizeHint() const override { return {20, 20}; }
  QSize minimumSizeHint() const override { return {10, 20}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QDate day_;
  bool today_ = false;
  bool picked_ = false;
  bool marked_ = false;
};

class MiniCalendar : public QWidget {
 public:
  explicit MiniCalendar(Model& m, QWidget* parent = nullptr);

  // The board is in front in its calendar mode.
  bool calOn() const;
  QString title() const;
  QAbstractButton* titleButton() const { return title_; }
  QAbstractButton* backButton() const { return back_; }
  QAbstractButton* forwardButton() const { return forward_; }
  // The day cells in order (blanks are no buttons).
  const QList<MiniDay*>& dayCells() const { return cells_; }
  // Leading blank cells before the first day.
  int blanks() const { return blanks_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  void rebuild(const QDate& month);
  void step(int months);
  void pick(const QDate& day);

  Model& m_;
  QAbstractButton* title_;
  QAbstractButton* back_;
  QAbstractButton* forward_;
  QGridLayout* grid_;
  QList<QWidget*> gridCells_;
  QList<MiniDay*> cells_;
  QDate shown_;
  int blanks_ = 0;
};

}  // namespace nork
