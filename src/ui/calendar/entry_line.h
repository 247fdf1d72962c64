#pragma once

// One calendar entry as a single clickable line: a recorded meeting, a task
// deadline, a planned meeting or a discussion item, each with its own icon,
// colours, tooltip and click. The month cells and the day heads of the hour
// grid draw their entries with it.

#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <optional>

#include "model/calendar_model.h"

namespace nork {

class Model;

// How one entry's line looks.
struct CalendarLineLook {
  QString symbol;  // a symbol name, or empty when `glyph` stands in its place
  QString glyph;   // a text icon
  QString text;
  QColor color;                // of the text and the icon
  std::optional<QColor> fill;  // none: a dashed navy outline instead
  bool struck = false;
  QString tip;
};

// `past` is true in the cells of days before today; it only matters to tasks.
CalendarLineLook calendarLineLook(const Model& m, const calendar::Entry& entry, bool past);

// What a click on an entry does: a meeting opens, a task's card opens, a
// discussion item's hub page opens in the viewer, and a plan goes to `pick`.
void actOnEntry(Model& m, const calendar::Entry& entry, const std::function<void(const PlanMeet&)>& pick);

class CalendarLine : public QAbstractButton {
 public:
  CalendarLine(Model& m, calendar::Entry entry, bool past, std::function<void(const PlanMeet&)> pick,
               QWidget* parent = nullptr);

  const calendar::Entry& entry() const { return entry_; }
  const CalendarLineLook& look() const { return look_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  calendar::Entry entry_;
  CalendarLineLook look_;
};

}  // namespace nork
