#pragma once

// The calendar screen: a toolbar (title, month/week/day switch, back,
// "Сьогодні", forward), the legend of entry kinds, and the month grid or the
// hour grid of a week or a day. Everything it shows is gathered from the model
// afresh; it keeps only the slot whose create form is open and the planned
// meeting whose sheet is open. Shown alone in the main area, or inside the
// task board with the board's tasks and meeting filter.

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/latest_read.h"
#include "model/calendar_model.h"
#include "ui/kit/next_turn.h"
#include "ui/kit/popover.h"

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace nork {

class Model;
class Pill;

// The sheet of one planned meeting: its title, day and time, note, and
// "Видалити" / "Закрити".
class CalendarPlanSheet : public QDialog {
 public:
  CalendarPlanSheet(Model& m, PlanMeet plan, QWidget* parent);

  // "14.03.2025, 10:00" for the day 2025-03-14 at 10:00.
  static QString dateLine(const PlanMeet& plan);
  const PlanMeet& plan() const { return plan_; }
  QAbstractButton* removeButton() const { return remove_; }
  QAbstractButton* closeButton() const { return close_; }
  QLabel* noteLabel() const { return note_; }

 private:
  PlanMeet plan_;
  QAbstractButton* remove_;
  QAbstractButton* close_;
  QLabel* note_ = nullptr;
};

class CalendarView : public QWidget {
 public:
  // `tasks` absent: every task of every meeting, read off the main thread.
  CalendarView(Model& m, std::optional<QList<ItemAt>> tasks, std::optional<QString> meet, bool embedded,
               QWidget* parent = nullptr);

  // The board hands over its rows and its meeting filter as they change.
  void setSource(std::optional<QList<ItemAt>> tasks, std::optional<QString> meet);

  // The scope switch: the rule of calendar::switchScope.
  void pickScope(const QString& scope);
  // Whether the create form of exactly this slot is open; closing clears it.
  bool creating(const QString& day, const std::optional<QString>& time) const;
  void stopCreating();
  // Opens the create form of a slot on its button; any other one closes.
  void openCreate(QWidget* anchor, const calendar::CreateRef& slot);
  const std::optional<calendar::CreateRef>& create() const { return create_; }
  Popover* createPopover() const { return popover_; }
  // Shows a planned meeting's sheet.
  void pickPlan(const PlanMeet& plan);
  const std::optional<PlanMeet>& pickedPlan() const { return picked_; }
  CalendarPlanSheet* planSheet() const { return sheet_; }

  // Brings the screen up to date now (changes otherwise gather until the event loop turns).
  void refresh();
  // The tasks of all meetings have been read (always true with the board's tasks).
  bool loaded() const { return loaded_; }

  QLabel* title() const { return title_; }
  const QList<Pill*>& scopes() const { return scopes_; }
  QAbstractButton* backButton() const { return back_; }
  QAbstractButton* todayButton() const { return today_; }
  QAbstractButton* forwardButton() const { return forward_; }
  // The month grid or the hour grid.
  QWidget* body() const { return body_; }
  QVBoxLayout* outer() const { return outer_; }

 private:
  void reload();
  calendar::Days entries() const;

  Model& m_;
  std::optional<QList<ItemAt>> tasks_;
  std::optional<QString> meet_;
  QList<ItemAt> all_;
  bool loaded_ = false;
  LatestRead<QList<ItemAt>> reading_;
  NextTurn soon_{this, [this] { refresh(); }};
  bool stale_ = false;
  std::optional<calendar::CreateRef> create_;
  QPointer<Popover> popover_;
  std::optional<PlanMeet> picked_;
  QPointer<CalendarPlanSheet> sheet_;

  QScrollArea* scroll_;
  QVBoxLayout* outer_;
  QLabel* title_;
  QList<Pill*> scopes_;
  QAbstractButton* back_;
  QAbstractButton* today_;
  QAbstractButton* forward_;
  QWidget* body_ = nullptr;
};

}  // namespace nork
