#pragma once

// What the month grid and the hour grid ask of the calendar screen that hosts
// them: open the create form of a slot on its button, show a planned meeting.

#include <QAbstractButton>
#include <QWidget>
#include <functional>

#include "model/calendar_model.h"

namespace nork {

struct CalendarHooks {
  std::function<void(QWidget* anchor, const calendar::CreateRef& slot)> create;
  std::function<void(const PlanMeet& plan)> pick;
};

// The navy "+" that opens the create form of a day.
QAbstractButton* calendarPlus(const QString& tip, QWidget* parent);

}  // namespace nork
